#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Quillmere::Gameplay {

// What a pass-and-play party's picks say once its rounds are played: how often each two players
// agreed, how often each sided with the world majority, and how the group as a whole split
// against the world. The world majority is counted as everywhere else in the game (at least as
// many votes, a tie going to A); a round without world votes has no majority and counts for
// nobody's agreement with the world.
class PartySummary
{
public:
    struct Round
    {
        int32_t votesA = 0;
        int32_t votesB = 0;
        std::vector<bool> picksA; // one per player, in the party's order
    };

    static PartySummary Of(size_t players, const std::vector<Round>& rounds);

    size_t Players() const { return m_Players; }
    int32_t Rounds() const { return m_Rounds; }
    // Rounds with world votes.
    int32_t Counted() const { return m_Counted; }
    // Rounds on which players i and j picked the same answer.
    int32_t Agreement(size_t i, size_t j) const;
    // Rounds on which player i picked the world majority's answer.
    int32_t WithWorld(size_t i) const;
    // The pairs (i < j) who agreed most, all of them when several tie.
    std::vector<std::pair<size_t, size_t>> ClosestPairs() const;
    // The players who sided least often with the world, all of them when several tie; none when
    // everyone sided with it equally often.
    std::vector<size_t> Contrarians() const;
    // Rounds on which more than half of the group picked the world majority's answer, and rounds
    // on which the group split evenly.
    int32_t GroupWithWorld() const { return m_GroupWithWorld; }
    int32_t GroupEven() const { return m_GroupEven; }

private:
    size_t m_Players = 0;
    int32_t m_Rounds = 0;
    int32_t m_Counted = 0;
    std::vector<int32_t> m_Agreement; // m_Players × m_Players
    std::vector<int32_t> m_WithWorld;
    int32_t m_GroupWithWorld = 0;
    int32_t m_GroupEven = 0;
};

} // namespace Quillmere::Gameplay
