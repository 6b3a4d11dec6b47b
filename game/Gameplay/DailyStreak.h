#pragma once

#include "game/Gameplay/DailyStreakRecord.h"

#include <cstdint>

namespace engine {
class SaveStore;
}

namespace Quillmere::Gameplay {

// Consecutive days on which the daily round was played. Playing twice on one day counts once; a
// day without play ends the streak, and the next play starts a new one at 1.
class DailyStreak
{
public:
    static constexpr const char* Key = "Daily.Streak";

    // Reads the record; an absent or unreadable one (logged by the store) means no streak yet.
    void Load(engine::SaveStore& store);
    // Records a play of the daily round on `day` and saves the record at once.
    void Played(engine::SaveStore& store, int64_t day);
    // The streak as it stands on `day`: still alive when the last play was that day or the day
    // before, otherwise 0.
    int32_t Current(int64_t day) const;
    bool PlayedOn(int64_t day) const { return m_Record.Streak > 0 && m_Record.LastDay == day; }
    int32_t Best() const { return m_Record.Best; }

private:
    DailyStreakRecord m_Record;
};

} // namespace Quillmere::Gameplay
