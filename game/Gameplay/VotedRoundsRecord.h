#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quillmere::Gameplay {

// The saved form of the voted rounds: per pack, the IDs of the rounds voted on.
struct VotedRoundsRecord
{
    struct Pack
    {
        std::string L_ID;
        std::vector<std::string> R_IDs;

        template <class V> void MapFields(V& v)
        {
            v.Field("L_ID", L_ID);
            v.Field("R_IDs", R_IDs);
        }
    };

    std::optional<std::vector<Pack>> Packs;

    template <class V> void MapFields(V& v) { v.Field("Packs", Packs); }
};

} // namespace Quillmere::Gameplay
