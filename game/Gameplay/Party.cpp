/*
 * Runs a game in which several players answer each round of one pack in turn. Each player passes
 * from HandOver to Turn through Continue, and Pick either hands over to the next player or, after
 * the last, reveals the round; Next then opens another round or the summary. Calls that don't fit
 * the current phase are ignored. Picks stay in memory until the reveal, where the votes are
 * counted, posted and saved together.
 */
#include "game/Gameplay/Party.h"

#include "engine/save/SaveData.h"
#include "game/Library/Library.h"
#include "game/Web/WebController.h"

#include <limits>

namespace Quillmere::Gameplay {

bool Party::Start(Library::Library* pack, std::vector<std::string> players)
{
    // Runs before the checks, so a refused start also ends the game in progress.
    Stop();
    if (!pack || pack->Rounds().empty() || players.size() < 2)
        return false;
    m_Pack = pack;
    m_Players = std::move(players);
    m_Phase = Phase::HandOver;
    return true;
}

void Party::Stop()
{
    // The loaded party votes are left alone, as they outlast a single game.
    m_Phase = Phase::Idle;
    m_Pack = nullptr;
    m_Players.clear();
    m_Round = 0;
    m_Player = 0;
    m_Picks.clear();
    m_Played.clear();
    m_Posted = 0;
}

Library::Rounds::Round* Party::CurrentRound() const
{
    if (!m_Pack || m_Round >= m_Pack->Rounds().size())
        return nullptr;
    return m_Pack->Rounds()[m_Round].get();
}

size_t Party::RoundCount() const
{
    return m_Pack ? m_Pack->Rounds().size() : 0;
}

void Party::Continue()
{
    if (m_Phase == Phase::HandOver)
        m_Phase = Phase::Turn;
}

void Party::Pick(bool a)
{
    if (m_Phase != Phase::Turn)
        return;
    m_Picks.push_back(a);
    if (m_Picks.size() < m_Players.size()) {
        // Picks are stored in player order, so their number is the index of the next player: after
        // two picks among three players, it is player 2, the last.
        m_Player = m_Picks.size();
        m_Phase = Phase::HandOver;
        return;
    }
    Reveal();
}

PartyVotes& Party::Votes()
{
    if (!m_VotesLoaded) {
        m_Votes.Load(engine::SaveData::Store());
        m_VotesLoaded = true;
    }
    return m_Votes;
}

void Party::Reveal()
{
    Library::Rounds::Round* round = CurrentRound();
    // Counts the votes of this round only.
    m_Posted = 0;
    if (round) {
        PartyVotes& votes = Votes();
        // The counts come from the service and the save, which may hold any number: a count at
        // the top of its range stays there.
        auto plusOne = [](int32_t count) {
            return count < std::numeric_limits<int32_t>::max() ? count + 1 : count;
        };
        for (size_t i = 0; i < m_Players.size(); ++i) {
            // A player who has voted on this round before adds nothing to the counts, but the pick
            // still goes into the played round below.
            if (votes.Contains(m_Players[i], m_Pack->ID(), round->ID()))
                continue;
            if (m_Picks[i])
                round->SetVotes_A(plusOne(round->Votes_A()));
            else
                round->SetVotes_B(plusOne(round->Votes_B()));
            votes.Add(m_Players[i], m_Pack->ID(), round->ID());
            Web::WebController::UpdateRound(m_Pack->ID(), round->ID(), m_Picks[i]);
            ++m_Posted;
        }
        if (m_Posted > 0) {
            votes.Save(engine::SaveData::Store());
            // The counts are the pack record's; its answers are saved as they stand.
            m_Pack->Save();
        }
        // Taken after the loop so that the counts include the new votes; the picks are copied
        // because Next clears them.
        m_Played.push_back({round->Votes_A(), round->Votes_B(), m_Picks});
    }
    m_Phase = Phase::Reveal;
}

void Party::Next()
{
    if (m_Phase != Phase::Reveal)
        return;
    // Pick tells whose turn it is by the size of this list, so it must be empty before a new round
    // begins.
    m_Picks.clear();
    m_Player = 0;
    if (LastRound()) {
        m_Phase = Phase::Summary;
        return;
    }
    ++m_Round;
    m_Phase = Phase::HandOver;
}

void Party::Finish()
{
    if (m_Phase == Phase::Idle)
        return;
    // Picks of a round not yet revealed are dropped uncounted; a revealed round is already in
    // m_Played and stays in the summary.
    m_Picks.clear();
    m_Player = 0;
    m_Phase = m_Played.empty() ? Phase::Idle : Phase::Summary;
    if (m_Phase == Phase::Idle)
        Stop();
}

} // namespace Quillmere::Gameplay
