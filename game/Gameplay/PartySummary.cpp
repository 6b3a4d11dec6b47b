/*
 * Turns the picks and world counts of played rounds into tallies in one pass, then answers
 * questions from them. Of does the counting; the other methods only read, addressing players by
 * their position in the party's order. A default-built summary has no players, so its figures are
 * zero and its lists empty.
 */
#include "game/Gameplay/PartySummary.h"

#include <algorithm>

namespace Quillmere::Gameplay {

PartySummary PartySummary::Of(size_t players, const std::vector<Round>& rounds)
{
    PartySummary summary;
    summary.m_Players = players;
    summary.m_Agreement.assign(players * players, 0);
    summary.m_WithWorld.assign(players, 0);
    for (const Round& round : rounds) {
        // A round that lacks a player's pick does not describe this party.
        if (round.picksA.size() != players)
            continue;
        ++summary.m_Rounds;
        // Both orders of a pair are counted, so the matrix is symmetric and its diagonal holds the
        // number of rounds.
        for (size_t i = 0; i < players; ++i)
            for (size_t j = 0; j < players; ++j)
                if (round.picksA[i] == round.picksA[j])
                    ++summary.m_Agreement[i * players + j];
        const size_t forA = static_cast<size_t>(std::count(round.picksA.begin(), round.picksA.end(), true));
        if (forA * 2 == players)
            ++summary.m_GroupEven;
        // Agreement between players and even splits need no world votes, so they are tallied
        // before this exit.
        if (round.votesA <= 0 && round.votesB <= 0)
            continue;
        ++summary.m_Counted;
        // With 30 votes for A, 70 for B and picks A, A, B, A, worldA is false, forA is 3 and
        // forWorld is 1. Only the third player gains a point, and the group does not, as 2 is not
        // above 4.
        const bool worldA = round.votesA >= round.votesB;
        for (size_t i = 0; i < players; ++i)
            if (round.picksA[i] == worldA)
                ++summary.m_WithWorld[i];
        const size_t forWorld = worldA ? forA : players - forA;
        if (forWorld * 2 > players)
            ++summary.m_GroupWithWorld;
    }
    return summary;
}

int32_t PartySummary::Agreement(size_t i, size_t j) const
{
    if (i >= m_Players || j >= m_Players)
        return 0;
    return m_Agreement[i * m_Players + j];
}

int32_t PartySummary::WithWorld(size_t i) const
{
    return i < m_Players ? m_WithWorld[i] : 0;
}

std::vector<std::pair<size_t, size_t>> PartySummary::ClosestPairs() const
{
    std::vector<std::pair<size_t, size_t>> pairs;
    // Starts below zero so that pairs who never agreed are still returned, tied at 0.
    int32_t best = -1;
    for (size_t i = 0; i < m_Players; ++i)
        for (size_t j = i + 1; j < m_Players; ++j) {
            const int32_t agreed = Agreement(i, j);
            if (agreed > best) {
                best = agreed;
                pairs.clear();
            }
            if (agreed == best)
                pairs.emplace_back(i, j);
        }
    return pairs;
}

std::vector<size_t> PartySummary::Contrarians() const
{
    if (m_WithWorld.empty())
        return {};
    const auto [low, high] = std::minmax_element(m_WithWorld.begin(), m_WithWorld.end());
    // Also covers a party without counted rounds, where each total is 0.
    if (*low == *high)
        return {};
    std::vector<size_t> players;
    for (size_t i = 0; i < m_Players; ++i)
        if (m_WithWorld[i] == *low)
            players.push_back(i);
    return players;
}

} // namespace Quillmere::Gameplay
