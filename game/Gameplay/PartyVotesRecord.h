#pragma once

#include "game/Gameplay/VotedRoundsRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace Quillmere::Gameplay {

// The saved form of the party votes: per player's name, the rounds voted on per pack, as the
// player's own voted rounds are kept.
struct PartyVotesRecord
{
    struct Player
    {
        std::string Name;
        std::vector<VotedRoundsRecord::Pack> Packs;

        template <class V> void MapFields(V& v)
        {
            v.Field("Name", Name);
            v.Field("Packs", Packs);
        }
    };

    std::optional<std::vector<Player>> Players;

    template <class V> void MapFields(V& v) { v.Field("Players", Players); }
};

} // namespace Quillmere::Gameplay
