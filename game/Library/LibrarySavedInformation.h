#pragma once

#include "game/Library/Rounds/RoundStatistics.h"

#include <memory>
#include <optional>
#include <vector>

namespace Quillmere::Library {

// The saved state of one pack: its unlocked flag and the statistics records of its rounds, in
// round order at the time of saving. A record without the array counts as no record at all.
struct LibrarySavedInformation
{
    LibrarySavedInformation() = default;
    LibrarySavedInformation(bool unlocked, std::vector<std::shared_ptr<Rounds::RoundStatistics>> statistics)
        : Unlocked(unlocked), RoundStatistics(std::move(statistics))
    {
    }

    bool Unlocked = false;
    std::optional<std::vector<std::shared_ptr<Rounds::RoundStatistics>>> RoundStatistics;

    template <class V> void MapFields(V& v)
    {
        v.Field("Unlocked", Unlocked);
        v.Field("RoundStatistics", RoundStatistics);
    }
};

} // namespace Quillmere::Library
