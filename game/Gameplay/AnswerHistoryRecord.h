#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quillmere::Gameplay {

// The saved form of the answer history: per pack, each answered round with the answer picked
// last (A when true).
struct AnswerHistoryRecord
{
    struct Pick
    {
        std::string R_ID;
        bool A = true;

        template <class V> void MapFields(V& v)
        {
            v.Field("R_ID", R_ID);
            v.Field("A", A);
        }
    };

    struct Pack
    {
        std::string L_ID;
        std::vector<Pick> Picks;

        template <class V> void MapFields(V& v)
        {
            v.Field("L_ID", L_ID);
            v.Field("Picks", Picks);
        }
    };

    std::optional<std::vector<Pack>> Packs;

    template <class V> void MapFields(V& v) { v.Field("Packs", Packs); }
};

} // namespace Quillmere::Gameplay
