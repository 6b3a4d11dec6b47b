#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quillmere::Library {
class Database;
class Library;
namespace Rounds {
class Round;
}
} // namespace Quillmere::Library

namespace Quillmere::Gameplay {

class AnswerHistory;

// How this player's answers compare with the world's, worked out from the answer history and the
// world counts the rounds hold now. A round sides with the majority as the results banner counts
// it: the pick has at least as many votes as the other answer, a tie going to A. A round with no
// votes at all has no majority yet: it is listed but left out of the figures.
class ProfileFigures
{
public:
    struct RoundLine
    {
        const Library::Library* pack = nullptr;
        const Library::Rounds::Round* round = nullptr;
        bool pickedA = true;
        bool hasVotes = false;
        bool withMajority = false;
        // The share of the world that picked the same answer, in percent.
        int32_t pickShare = 0;
    };

    struct PackLine
    {
        const Library::Library* pack = nullptr;
        std::vector<RoundLine> rounds; // in the pack's order
        int32_t counted = 0;           // rounds with world votes
        int32_t withMajority = 0;
    };

    // Packs in catalogue order, each with its answered rounds; packs without one are left out.
    // Answers to rounds that are no longer in the catalogue are left out too.
    static ProfileFigures Of(const Library::Database& database, const AnswerHistory& history,
                             size_t contrarianCount = 3);

    const std::vector<PackLine>& Packs() const { return m_Packs; }
    // The answers furthest from the world: against the majority, the smallest share first (ties
    // in catalogue order).
    const std::vector<RoundLine>& Contrarian() const { return m_Contrarian; }
    int32_t Answered() const { return m_Answered; }
    int32_t Counted() const { return m_Counted; }
    int32_t WithMajority() const { return m_WithMajority; }
    // The share of counted rounds that sided with the majority, rounded as the world shares are.
    int32_t MajorityPercent() const;
    static int32_t PackPercent(const PackLine& pack);

private:
    std::vector<PackLine> m_Packs;
    std::vector<RoundLine> m_Contrarian;
    int32_t m_Answered = 0;
    int32_t m_Counted = 0;
    int32_t m_WithMajority = 0;
};

} // namespace Quillmere::Gameplay
