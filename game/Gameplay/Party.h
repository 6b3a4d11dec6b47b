#pragma once

#include "game/Gameplay/PartySummary.h"
#include "game/Gameplay/PartyVotes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Quillmere::Library {
class Library;
namespace Rounds {
class Round;
}
} // namespace Quillmere::Library

namespace Quillmere::Gameplay {

// One pass-and-play party through a pack: every round in the pack's order, each player in turn,
// with a hand-over before each turn so that nobody sees another's pick, then the reveal of who
// chose what beside the world split, and at the end the summary.
//
// A party leaves the player's own game alone: the pack's answers, the answer history and the
// coins are untouched, and no coins are paid. Each player's pick is one vote, posted once at the
// reveal and added to the counts shown; a round a player of that name has voted on before (the
// same party replaying a pack) is revealed on the counts as they are and posts nothing.
class Party
{
public:
    enum class Phase
    {
        Idle,     // no party
        HandOver, // the device goes to the next player; nothing of the round shows
        Turn,     // the player picks
        Reveal,   // who chose what, beside the world split
        Summary,  // the party is over
    };

    // Starts at the first round's first hand-over; needs a pack with rounds and two players or more.
    bool Start(Library::Library* pack, std::vector<std::string> players);
    // The player has the device: the hand-over gives way to the turn.
    void Continue();
    // The player whose turn it is picks (A when true). After the last player the round is revealed
    // and the votes are posted.
    void Pick(bool a);
    // From a reveal, on to the next round's first hand-over, or to the summary after the last.
    void Next();
    // Ends the party early: the summary of the rounds revealed so far, or no party without one.
    void Finish();
    // Forgets the party.
    void Stop();

    Phase CurrentPhase() const { return m_Phase; }
    Library::Library* Pack() const { return m_Pack; }
    const std::vector<std::string>& Players() const { return m_Players; }
    // The player whose turn it is (or comes next).
    size_t Player() const { return m_Player; }
    Library::Rounds::Round* CurrentRound() const;
    size_t RoundIndex() const { return m_Round; }
    size_t RoundCount() const;
    bool LastRound() const { return m_Round + 1 >= RoundCount(); }
    // The picks of the round being played, one per player who has picked so far.
    const std::vector<bool>& Picks() const { return m_Picks; }
    // The revealed rounds, with the world counts they were revealed on.
    const std::vector<PartySummary::Round>& Played() const { return m_Played; }
    PartySummary Summary() const { return PartySummary::Of(m_Players.size(), m_Played); }
    // How many votes the last reveal posted.
    size_t Posted() const { return m_Posted; }

private:
    void Reveal();
    PartyVotes& Votes();

    Phase m_Phase = Phase::Idle;
    Library::Library* m_Pack = nullptr;
    std::vector<std::string> m_Players;
    size_t m_Round = 0;
    size_t m_Player = 0;
    std::vector<bool> m_Picks;
    std::vector<PartySummary::Round> m_Played;
    size_t m_Posted = 0;
    PartyVotes m_Votes;
    bool m_VotesLoaded = false;
};

} // namespace Quillmere::Gameplay
