// Pass-and-play: the roster of named players, the summary worked out from known picks, and a
// party's pass through a pack, whose votes post once per player and leave the player's own game
// as it was.
#include "game/Gameplay/Party.h"
#include "engine/save/SaveStore.h"
#include "game/Gameplay/PartyRoster.h"
#include "game/Gameplay/PartySummary.h"
#include "game/Gameplay/PartyVotes.h"
#include "game/Settings/Settings.h"
#include "tests/game/Interface/GameplayFixture.h"

#include <gtest/gtest.h>

using namespace gameplay_tests;
using Quillmere::Gameplay::Party;
using Quillmere::Gameplay::PartyRoster;
using Quillmere::Gameplay::PartySummary;
using Quillmere::Gameplay::PartyVotes;

namespace {

// Handed to the roster as its source of default names; the number starts at 1 while roster indexes
// start at 0.
std::string Default(int n)
{
    return "Player " + std::to_string(n);
}

TEST(PartyRoster, StartsWithTwoDefaultNamesAndKeepsBetweenTwoAndSix)
{
    // Two players plus four added make six, the upper limit. Removing index 1 frees "Player 2";
    // the next row would be the sixth, but "Player 6" is still in use, so the new player takes the
    // smallest free number, 2.
    PartyRoster roster(Default);
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Player 1", "Player 2"}));
    EXPECT_FALSE(roster.Remove(0)) << "two players at least";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(roster.Add());
    EXPECT_FALSE(roster.Add()) << "six players at most";
    EXPECT_EQ(roster.Count(), 6u);
    EXPECT_TRUE(roster.Remove(1));
    EXPECT_TRUE(roster.Add());
    EXPECT_EQ(roster.Names().back(), "Player 2") << "the row's number taken, the smallest number free";

    PartyRoster renamed(Default);
    renamed.BeginEdit(0);
    renamed.Type("Anna");
    // Called with the edit still open, so Add has to settle the typed name first. The new third
    // row becomes "Player 3" although "Player 1" is free again, because the row's own number is
    // tried before smaller ones.
    EXPECT_TRUE(renamed.Add()) << "adding ends the typing";
    EXPECT_EQ(renamed.Names(), (std::vector<std::string>{"Anna", "Player 2", "Player 3"}))
        << "the row's own number when it is free";
    // The roster has six players here, with indexes 0 to 5, so it is the index that is refused and
    // not the size of the roster.
    EXPECT_FALSE(roster.Remove(6));
}

TEST(PartyRoster, TypingNamesAPlayerByTheRules)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> typed; // "\b" erases a character
        std::string expected;
    };
    // The broken UTF-8 is split into two literals because \xC3a would be read as one longer hex
    // escape. The lone lead byte C3 is dropped and the "a" after it stays, giving "Anna". The
    // taken name shows that names are compared without regard to case, and "Maximilian-Alexa" is
    // exactly 16 characters.
    const std::vector<Case> cases = {
        {"typing replaces the default name", {"Anna"}, "Anna"},
        {"erasing first edits the name as it stands", {"\b", "0"}, "Player 0"},
        {"spaces at the ends go", {"  Ben ", " "}, "Ben"},
        {"an empty name keeps the one it had", {"x", "\b"}, "Player 1"},
        {"a taken name gets a number", {"player 2"}, "player 2 2"},
        {"Cyrillic letters count as one each", {"Аня", "\b"}, "Ан"},
        {"sixteen characters at most", {"Maximilian-Alexander"}, "Maximilian-Alexa"},
        {"control characters, markup brackets and broken UTF-8 are dropped",
         {"A\tn\x01n\xC3"
          "a",
          "\xFF", "<>"},
         "Anna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartyRoster roster(Default);
        EXPECT_FALSE(roster.Type("x")) << "nothing is typed before an edit starts";
        roster.BeginEdit(0);
        // Type answers true even when nothing of the text is kept, as with "<>": the result tells
        // whether an edit is open, not whether the name changed.
        for (const std::string& text : c.typed)
            EXPECT_TRUE(text == "\b" ? roster.Erase() : roster.Type(text));
        // The name is read after the edit ends, when trimming, the fallback for an empty name and
        // the number for a taken one must all have been applied.
        roster.EndEdit();
        EXPECT_FALSE(roster.Editing());
        EXPECT_EQ(roster.Names()[0], c.expected);
        // The other player keeps the name in each case, including the one where the first player
        // types that very name.
        EXPECT_EQ(roster.Names()[1], "Player 2");
    }
}

// Picks as a string per round, one letter per player.
PartySummary::Round R(int votesA, int votesB, const std::string& picks)
{
    // "AAB" becomes true, true, false, in player order. Any letter other than A counts as a pick
    // of B.
    PartySummary::Round round{votesA, votesB, {}};
    for (char c : picks)
        round.picksA.push_back(c == 'A');
    return round;
}

TEST(PartySummary, FromKnownPicks)
{
    using Pairs = std::vector<std::pair<size_t, size_t>>;
    struct Case
    {
        const char* name;
        size_t players;
        std::vector<PartySummary::Round> rounds;
        // Symmetric, and the diagonal holds the number of rounds, since a player agrees with
        // themselves each time.
        std::vector<std::vector<int>> agreement; // the whole matrix
        std::vector<int> withWorld;
        Pairs closest;
        std::vector<size_t> contrarians;
        int groupWithWorld, groupEven;
    };
    // In the first case the world says A, B, A, B. Player 0 picks A, B, A, A and matches 3 times,
    // player 1 matches 4 times and player 2 twice. Players 0 and 1 agree in the first three
    // rounds, the most of any pair. In the second case the 50:50 round counts as A for the world:
    // player 0 gets one match from it and player 1 one from 50:40.
    const std::vector<Case> cases = {
        {"three players, one pair closest, one contrarian",
         3,
         {R(70, 30, "AAB"), R(20, 80, "BBA"), R(60, 40, "AAA"), R(10, 90, "ABB")},
         {{4, 3, 1}, {3, 4, 2}, {1, 2, 4}},
         {3, 4, 2},
         {{0, 1}},
         {2},
         4,
         0},
        {"tied pairs are all named; everyone as often with the world means no contrarian",
         2,
         {R(50, 50, "AB"), R(50, 40, "BA")},
         {{2, 0}, {0, 2}},
         {1, 1},
         {{0, 1}},
         {},
         0,
         2},
        {"a round without world votes counts for agreement only",
         4,
         {R(0, 0, "AAAA"), R(9, 1, "ABAB"), R(1, 9, "BBAA")},
         {{3, 2, 2, 1}, {2, 3, 1, 2}, {2, 1, 3, 2}, {1, 2, 2, 3}},
         {2, 1, 1, 0},
         {{0, 1}, {0, 2}, {1, 3}, {2, 3}},
         {3},
         0,
         2},
        {"tied pairs around the one in the middle",
         3,
         {R(8, 2, "ABB"), R(8, 2, "AAB")},
         {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}},
         {2, 1, 0},
         {{0, 1}, {1, 2}},
         {2},
         1,
         0},
        {"no rounds played", 2, {}, {{0, 0}, {0, 0}}, {0, 0}, {{0, 1}}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Contrarians are those least often with the world, and there are none when everyone is
        // level. Closest pairs are those with the highest agreement, even if that is 0, so two
        // players with no rounds still form a pair.
        const PartySummary summary = PartySummary::Of(c.players, c.rounds);
        for (size_t i = 0; i < c.players; ++i) {
            for (size_t j = 0; j < c.players; ++j)
                EXPECT_EQ(summary.Agreement(i, j), c.agreement[i][j]) << i << "," << j;
            EXPECT_EQ(summary.WithWorld(i), c.withWorld[i]) << i;
        }
        EXPECT_EQ(summary.ClosestPairs(), c.closest);
        EXPECT_EQ(summary.Contrarians(), c.contrarians);
        EXPECT_EQ(summary.GroupWithWorld(), c.groupWithWorld);
        EXPECT_EQ(summary.GroupEven(), c.groupEven);
    }
    // Two contrarians tied below a third player.
    const PartySummary tied = PartySummary::Of(3, {R(8, 2, "ABB"), R(8, 2, "ABB")});
    EXPECT_EQ(tied.Contrarians(), (std::vector<size_t>{1, 2}));
    // Two players but one pick, so the round cannot be compared and must not count towards the
    // total.
    EXPECT_EQ(PartySummary::Of(2, {R(1, 1, "A")}).Rounds(), 0) << "a round missing a pick is left out";
}

// Each player's turn goes from HandOver through Continue to Turn, and a pick leads to the next
// HandOver or, after the last player, to Reveal. Next then opens the following round or, after the
// last one, the Summary.
class PartyFlow : public GameplayTest
{
protected:
    std::vector<testing_support::LoopbackRequest> Votes()
    {
        // Lets pending work finish before counting, so a vote still on its way is not missed. The
        // count covers the whole test so far, not just the latest party.
        Settle();
        return server.RequestsTo(Quillmere::Web::WebController::UpdateRoundPath);
    }
    // Plays the whole pack: round by round, the picks of each player ("AB" for two players).
    void PlayAll(Party& party, const std::vector<std::string>& picks)
    {
        for (const std::string& round : picks) {
            for (char pick : round) {
                // A failed ASSERT in a helper leaves only the helper; the test that called it
                // carries on.
                ASSERT_EQ(party.CurrentPhase(), Party::Phase::HandOver);
                party.Continue();
                party.Pick(pick == 'A');
            }
            ASSERT_EQ(party.CurrentPhase(), Party::Phase::Reveal);
            party.Next();
        }
    }
};

TEST_F(PartyFlow, HandsOverBeforeEveryTurnAndRevealsOnlyOnceAllHavePicked)
{
    // The first round starts at 3 to 1, so one pick of A and two of B must show as 4 to 3 at the
    // reveal. The second round is there so that Next has somewhere to go.
    Library& pack = Keep(MakePack("L-party", {RoundPlan{"Tea", "Coffee", 3, 1}, RoundPlan{}}));
    Party party;
    ASSERT_TRUE(party.Start(&pack, {"Anna", "Ben", "Cleo"}));
    EXPECT_EQ(party.CurrentPhase(), Party::Phase::HandOver);
    // Picking during the hand-over is ignored: neither the picks nor the phase may change.
    party.Pick(true);
    EXPECT_TRUE(party.Picks().empty()) << "no pick before the player has the device";
    party.Continue();
    EXPECT_EQ(party.CurrentPhase(), Party::Phase::Turn);
    party.Pick(true);
    EXPECT_EQ(party.CurrentPhase(), Party::Phase::HandOver);
    EXPECT_EQ(party.Player(), 1u);
    EXPECT_EQ(Votes().size(), 0u) << "nothing is posted before the reveal";
    party.Continue();
    party.Pick(false);
    party.Continue();
    party.Pick(false);
    ASSERT_EQ(party.CurrentPhase(), Party::Phase::Reveal);
    EXPECT_EQ(party.Picks(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(pack.Rounds()[0]->Votes_A(), 4);
    EXPECT_EQ(pack.Rounds()[0]->Votes_B(), 3);
    EXPECT_EQ(Votes().size(), 3u) << "one vote per player";
    party.Next();
    EXPECT_EQ(party.CurrentPhase(), Party::Phase::HandOver);
    EXPECT_EQ(party.Player(), 0u) << "each round starts with the first player";
    // The second round has been opened but nobody has picked, so the summary counts just the one
    // that was revealed.
    party.Finish();
    EXPECT_EQ(party.CurrentPhase(), Party::Phase::Summary) << "ended early, on the round revealed";
    EXPECT_EQ(party.Summary().Rounds(), 1);
}

TEST_F(PartyFlow, AReplayBySamePartyPostsNothingAndTheOwnGameStaysAsItWas)
{
    // The middle round already carries the player's own answer, A. Both party players pick B
    // there, so a party that overwrote it would be noticed.
    std::vector<RoundPlan> plans(3);
    plans[1].answered = true;
    plans[1].answeredA = true;
    Library& pack = Keep(MakePack("L-party", plans));
    Quillmere::Settings::Settings::SetCoins(40);
    // Copied before the party starts, to show later that the saved record did change, through the
    // vote counts alone.
    const std::string ownRecord = *run.Store().LoadText(pack.SaveKey());

    Party party;
    ASSERT_TRUE(party.Start(&pack, {"Anna", "Ben"}));
    PlayAll(party, {"AB", "BB", "AA"});
    EXPECT_EQ(party.CurrentPhase(), Party::Phase::Summary);
    EXPECT_EQ(Votes().size(), 6u);
    // Both players chose B in this round, which takes its count from 10 to 12.
    EXPECT_EQ(pack.Rounds()[1]->Votes_B(), 12);

    // The party's votes are counts only: the pack's answers and the balance are the player's own.
    EXPECT_EQ(pack.RoundsNumberAnswered(), 1);
    EXPECT_TRUE(pack.Rounds()[1]->WasAnsweredA());
    EXPECT_EQ(Quillmere::Settings::Settings::Coins(), 40) << "party rounds pay no coins";
    EXPECT_NE(*run.Store().LoadText(pack.SaveKey()), ownRecord) << "the counts are saved";
    EXPECT_FALSE(run.Store().HasKey("Profile.Answers")) << "the party's picks are not the player's";

    // The same party again, and a party where one name is new: only the new player's votes post.
    Party again;
    ASSERT_TRUE(again.Start(&pack, {"Anna", "Ben"}));
    // The picks differ from the first time and still nothing posts: a vote is remembered by
    // player, pack and round, not by the side chosen.
    PlayAll(again, {"BA", "AA", "BB"});
    EXPECT_EQ(Votes().size(), 6u) << "a replay posts nothing";
    EXPECT_EQ(pack.Rounds()[1]->Votes_B(), 12) << "nor adds to the counts";
    Party mixed;
    ASSERT_TRUE(mixed.Start(&pack, {"Anna", "Dan"}));
    PlayAll(mixed, {"AA", "AA", "AA"});
    // Anna has voted on these rounds before, so only Dan's three votes join the earlier six.
    EXPECT_EQ(Votes().size(), 9u);

    // A new run of the game still knows who has voted.
    PartyVotes reread;
    // Read afresh from the store: Anna, Ben and Dan with three rounds each make 9. Cleo belongs to
    // another test and never voted here.
    reread.Load(run.Store());
    EXPECT_EQ(reread.Count(), 9u);
    EXPECT_TRUE(reread.Contains("Dan", "L-party", pack.Rounds()[2]->ID()));
    EXPECT_FALSE(reread.Contains("Cleo", "L-party", pack.Rounds()[2]->ID()));
}

TEST_F(PartyFlow, NeedsTwoPlayersAndAPackWithRounds)
{
    Library& pack = Keep(MakePack("L-party", {RoundPlan{}}));
    Library& empty = Keep(MakePack("L-empty", {}));
    Party party;
    // One player, a pack without rounds and a null pack are each refused with false, and the party
    // stays Idle. It has no summary to show either, so Finish must leave the phase alone.
    EXPECT_FALSE(party.Start(&pack, {"Anna"}));
    EXPECT_FALSE(party.Start(&empty, {"Anna", "Ben"}));
    EXPECT_FALSE(party.Start(nullptr, {"Anna", "Ben"}));
    EXPECT_EQ(party.CurrentPhase(), Party::Phase::Idle);
    party.Finish();
    EXPECT_EQ(party.CurrentPhase(), Party::Phase::Idle);
}

TEST(PartyVotes, AnUnreadableRecordIsKeptAsideAndCountsAsNoVote)
{
    // Needed for its log, which is read below; the votes themselves use a separate store in
    // memory.
    testing_support::HeadlessRun run;
    auto store = engine::SaveStore::OpenInMemory();
    // JSON cut off in the middle, as a partly written record would be.
    store->SaveText(PartyVotes::Key, "{\"Players\":[{\"Name\":");
    PartyVotes votes;
    votes.Load(*store);
    EXPECT_EQ(votes.Count(), 0u);
    EXPECT_EQ(run.Log().CountContaining(PartyVotes::UnreadableKey), 1);
    // The damaged text is copied unchanged to a second key, so it survives when new votes are
    // later saved under the usual one.
    EXPECT_EQ(store->LoadText(PartyVotes::UnreadableKey), "{\"Players\":[{\"Name\":");
}

} // namespace
