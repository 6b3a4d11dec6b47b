/*
 * Joins the answer history with the catalogue's present vote counts to produce lines per pack,
 * totals and a short list of minority answers. Of walks the packs and rounds once, collecting the
 * minority answers on the side, and sorts and trims those at the end. The lines point to the
 * database's own packs and rounds, so those have to outlive the figures.
 */
#include "game/Gameplay/ProfileFigures.h"

#include "game/Gameplay/AnswerHistory.h"
#include "game/Library/Database.h"

#include <algorithm>

namespace Quillmere::Gameplay {

ProfileFigures ProfileFigures::Of(const Library::Database& database, const AnswerHistory& history,
                                  size_t contrarianCount)
{
    ProfileFigures figures;
    std::vector<RoundLine> against;
    for (const auto& pack : database.Libraries()) {
        PackLine line;
        line.pack = pack.get();
        for (const auto& round : pack->Rounds()) {
            std::optional<bool> pick = history.Pick(pack->ID(), round->ID());
            if (!pick)
                continue;
            RoundLine r;
            r.pack = pack.get();
            r.round = round.get();
            r.pickedA = *pick;
            r.hasVotes = round->Votes_A() > 0 || round->Votes_B() > 0;
            const bool aLeads = round->Votes_A() >= round->Votes_B();
            // With 40 votes for A and 60 for B, aLeads is false, so a pick of B matches and a pick
            // of A does not. Without votes aLeads would be true, hence the hasVotes test.
            r.withMajority = r.hasVotes && aLeads == r.pickedA;
            r.pickShare = r.pickedA ? round->VotesPrecentage_A() : round->VotesPrecentage_B();
            if (r.hasVotes) {
                ++line.counted;
                if (r.withMajority)
                    ++line.withMajority;
                else
                    against.push_back(r);
            }
            // Rounds without votes are listed too, so Answered can be larger than Counted.
            line.rounds.push_back(r);
        }
        if (line.rounds.empty())
            continue;
        figures.m_Answered += static_cast<int32_t>(line.rounds.size());
        figures.m_Counted += line.counted;
        figures.m_WithMajority += line.withMajority;
        // The line is moved from here, so its totals have to be read before this.
        figures.m_Packs.push_back(std::move(line));
    }
    // A stable sort keeps equal shares in the order they were collected, which is the catalogue's.
    std::stable_sort(against.begin(), against.end(),
                     [](const RoundLine& a, const RoundLine& b) { return a.pickShare < b.pickShare; });
    if (against.size() > contrarianCount)
        against.resize(contrarianCount);
    figures.m_Contrarian = std::move(against);
    return figures;
}

int32_t ProfileFigures::MajorityPercent() const
{
    // Passes the rounds with and against the majority as if they were votes for two answers: 7 of
    // 10 goes in as 7 and 3.
    return Library::Rounds::Round::Percentage(m_WithMajority, m_Counted - m_WithMajority);
}

int32_t ProfileFigures::PackPercent(const PackLine& pack)
{
    return Library::Rounds::Round::Percentage(pack.withMajority, pack.counted - pack.withMajority);
}

} // namespace Quillmere::Gameplay
