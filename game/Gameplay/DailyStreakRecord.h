#pragma once

#include <cstdint>

namespace Quillmere::Gameplay {

// The saved form of the daily streak. LastDay is the day number of the last daily round played.
struct DailyStreakRecord
{
    int64_t LastDay = 0;
    int32_t Streak = 0;
    int32_t Best = 0;

    template <class V> void MapFields(V& v)
    {
        v.Field("LastDay", LastDay);
        v.Field("Streak", Streak);
        v.Field("Best", Best);
    }
};

} // namespace Quillmere::Gameplay
