#pragma once

#include "wire/StatsWire.h"

#include <cstdint>
#include <string>

namespace Quillmere::Web {

// One round's world votes as the statistics service reports them. Votes for B are derived by the
// receiver as votes_total - votes_A.
struct WebStatObj
{
    WebStatObj() = default;
    WebStatObj(std::string l_id, std::string r_id, int32_t total, int32_t a)
        : L_ID(std::move(l_id)), R_ID(std::move(r_id)), votes_total(total), votes_A(a)
    {
    }

    std::string L_ID;
    std::string R_ID;
    int32_t votes_total = 0;
    int32_t votes_A = 0;

    template <class V> void MapFields(V& v)
    {
        v.Field(wire::LibraryId, L_ID);
        v.Field(wire::RoundId, R_ID);
        v.Field(wire::VotesTotal, votes_total);
        v.Field(wire::VotesA, votes_A);
    }

    bool operator==(const WebStatObj&) const = default;
};

} // namespace Quillmere::Web
