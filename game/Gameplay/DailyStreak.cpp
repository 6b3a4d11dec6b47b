/*
 * Keeps one small record of the last day played, the running streak and the best one. Load must
 * run before Played, which would otherwise start from zero and save over the stored record.
 */
#include "game/Gameplay/DailyStreak.h"

#include "engine/save/SaveStore.h"

#include <algorithm>
#include <limits>

namespace Quillmere::Gameplay {

void DailyStreak::Load(engine::SaveStore& store)
{
    DailyStreakRecord record;
    if (store.HasKey(Key) && store.Load(Key, record) && record.Streak >= 0 && record.Best >= 0)
        m_Record = record;
    else
        m_Record = {};
}

void DailyStreak::Played(engine::SaveStore& store, int64_t day)
{
    // A clock set back must not rewrite the streak.
    if (m_Record.Streak > 0 && day <= m_Record.LastDay)
        return;
    // With a streak of 3 last played on day 10, day 11 makes it 4 and day 13 makes it 1.
    const bool continues = m_Record.Streak > 0 && m_Record.LastDay == day - 1;
    if (!continues)
        m_Record.Streak = 1;
    else if (m_Record.Streak < std::numeric_limits<int32_t>::max())
        m_Record.Streak += 1;
    m_Record.LastDay = day;
    m_Record.Best = std::max(m_Record.Best, m_Record.Streak);
    store.Save(Key, m_Record);
}

int32_t DailyStreak::Current(int64_t day) const
{
    if (m_Record.Streak <= 0)
        return 0;
    // Yesterday's streak still shows because today's round can yet extend it. Last played on day
    // 10, it reads 0 on day 12, and also on day 9.
    return (m_Record.LastDay == day || m_Record.LastDay == day - 1) ? m_Record.Streak : 0;
}

} // namespace Quillmere::Gameplay
