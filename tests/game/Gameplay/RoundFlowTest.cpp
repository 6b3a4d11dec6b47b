// The round flow on the gameplay screen: which round comes next, what an answer records, saves
// and posts, how skipped rounds come back, and the reward paid once, from the pack list back to
// the pack list.
#include "engine/ads/TestAdsNetwork.h"
#include "engine/save/SaveStore.h"
#include "game/Ads/Ads.h"
#include "game/Library/LibrarySavedInformation.h"
#include "game/Settings/Settings.h"
#include "game/Settings/SettingsValues.h"
#include "tests/game/Interface/GameplayFixture.h"

#include <set>
#include <vector>

using namespace gameplay_tests;
using Quillmere::Library::LibrarySavedInformation;
using Quillmere::Settings::Settings;

namespace {

// Helpers shared by the flow tests: they look at the queue, the saved record and the posted votes
// from outside, so a test can tell a change in memory from one that was saved or sent.
class RoundFlow : public GameplayTest
{
protected:
    // The default argument lets TEST_F create the fixture without the advertisement network; the
    // derived fixture passes true.
    explicit RoundFlow(bool adsNetwork = false) : GameplayTest(adsNetwork) {}

    // Round n (from 1) of a pack.
    static Round* R(const Library& pack, int n) { return pack.Rounds().at(static_cast<size_t>(n - 1)).get(); }
    // The rounds still waiting, without the current one. A queue cannot be walked, so a copy is
    // emptied and the flow's own queue stays as it was.
    std::vector<Round*> Pool() const
    {
        std::vector<Round*> rounds;
        auto copy = flow->RoundsPool();
        for (; !copy.empty(); copy.pop())
            rounds.push_back(copy.front());
        return rounds;
    }
    // Reads the pack's record back from the store, not from memory. EXPECT is used because ASSERT
    // returns without a value and so cannot stand in a function that returns one.
    LibrarySavedInformation Saved(const Library& pack)
    {
        LibrarySavedInformation saved;
        EXPECT_TRUE(run.Store().Load(pack.SaveKey(), saved));
        return saved;
    }
    std::vector<bool> SavedAnswered(const Library& pack)
    {
        std::vector<bool> answered;
        // The record is held in a local for the length of the loop; looping straight over a member
        // of the temporary would leave the range dangling.
        const LibrarySavedInformation saved = Saved(pack);
        for (const auto& record : *saved.RoundStatistics)
            answered.push_back(record->IsAnswered());
        return answered;
    }
    // An answer, then the tap that moves on once the reveal has ended.
    void AnswerAndMoveOn(bool a)
    {
        flow->GiveAnswer(a);
        // One frame more than the two seconds, so the reveal is over when the second call comes.
        // That call only moves on; its argument is not counted as an answer.
        Seconds(2.0 + Frame);
        flow->GiveAnswer(a);
    }
    // Settles first so that posts still under way are included. The list covers the whole test so
    // far, which is why later checks expect the earlier votes as well.
    std::vector<testing_support::LoopbackRequest> Votes()
    {
        Settle();
        return server.RequestsTo(Quillmere::Web::WebController::UpdateRoundPath);
    }
};

TEST_F(RoundFlow, ContinuingQueuesTheUnansweredRoundsAndStartingResetsThePack)
{
    // Five rounds with default values, of which only the second is already answered.
    std::vector<RoundPlan> five(5);
    five[1].answered = true;
    Library& pack = Keep(MakePack("L-five", five));

    screen->Show(&pack, true);
    EXPECT_EQ(flow->CurrentRound(), R(pack, 1));
    // Round 1 has been taken from the queue as the current round, and round 2 is left out because
    // it is answered.
    EXPECT_EQ(Pool(), (std::vector<Round*>{R(pack, 3), R(pack, 4), R(pack, 5)}));
    EXPECT_EQ(SavedAnswered(pack), (std::vector<bool>{false, true, false, false, false}));

    // The same pack shown with false: the answer to round 2 is dropped and the round is queued
    // again.
    screen->Show(&pack, false);
    EXPECT_EQ(flow->CurrentRound(), R(pack, 1));
    EXPECT_EQ(Pool(), (std::vector<Round*>{R(pack, 2), R(pack, 3), R(pack, 4), R(pack, 5)}));
    EXPECT_EQ(SavedAnswered(pack), std::vector<bool>(5, false)) << "the reset is saved";
}

TEST_F(RoundFlow, ContinuingAFinishedPackStartsItAfresh)
{
    // Both rounds are planned as answered, so continuing finds nothing left to queue and has to
    // reset the pack as a fresh start does.
    Library& pack = Keep(MakePack("L-done", {{"a", "b", 1, 1, true, true}, {"c", "d", 1, 1, true, false}}));
    screen->Show(&pack, true);
    EXPECT_EQ(flow->CurrentRound(), R(pack, 1));
    EXPECT_FALSE(R(pack, 1)->IsAnswered());
    EXPECT_EQ(SavedAnswered(pack), std::vector<bool>(2, false));
    EXPECT_FALSE(resultsGroup->BlocksInput()) << "no results for a pack started afresh";
}

TEST_F(RoundFlow, SkippedRoundsComeBackInPackOrderAfterThePass)
{
    std::vector<RoundPlan> five(5);
    five[1].answered = true;
    Library& pack = Keep(MakePack("L-skip", five));
    screen->Show(&pack, true); // 1, 3, 4, 5
    AnswerAndMoveOn(true);
    ASSERT_EQ(flow->CurrentRound(), R(pack, 3));
    flow->SkipRound();
    ASSERT_EQ(flow->CurrentRound(), R(pack, 4));
    AnswerAndMoveOn(false);
    ASSERT_EQ(flow->CurrentRound(), R(pack, 5));
    AnswerAndMoveOn(true);
    // After round 5 the queue is empty and is filled again from the rounds still unanswered.
    // Rounds 1, 4 and 5 were answered now and round 2 before, which leaves round 3 alone.
    EXPECT_EQ(flow->CurrentRound(), R(pack, 3)) << "refilled with the skipped round";
    // The one round of the refill is already the current one, so nothing waits behind it.
    EXPECT_TRUE(Pool().empty());
    EXPECT_FALSE(R(pack, 3)->IsAnswered());
}

TEST_F(RoundFlow, AnAnswerIsCountedSavedPostedAndRevealedAndTheNextTapMovesOn)
{
    Library& pack = Keep(MakePack("L-vote", {{"Tea", "Coffee", 10, 10}, {"Sea", "Mountains", 3, 4}}));
    screen->Show(&pack, false);
    Seconds(2.0 + Frame);
    flow->GiveAnswer(true);

    Round& round = *R(pack, 1);
    EXPECT_EQ(round.Votes_A(), 11);
    EXPECT_EQ(round.Votes_B(), 10);
    EXPECT_TRUE(round.IsAnswered());
    EXPECT_TRUE(round.WasAnsweredA());
    const auto saved = Saved(pack).RoundStatistics->at(0);
    // Compares the stored statistics with those in memory while the reveal is still running, so
    // the save cannot be waiting for the tap that moves on.
    EXPECT_EQ(*saved, *round.Statistics()) << "saved at once";
    // The shares are taken after the player's own vote: 11 of 21 is 52.4, shown as 52, and 10 of
    // 21 is 47.6, shown as 48. The right text belongs to A, the left to B.
    EXPECT_EQ(rightStatText->Text(), "52%\n11 votes");
    EXPECT_EQ(leftStatText->Text(), "48%\n10 votes");

    auto votes = Votes();
    ASSERT_EQ(votes.size(), 1u);
    EXPECT_EQ(votes[0].method, "POST");
    EXPECT_EQ(votes[0].FormFields(),
              (std::vector<testing_support::LoopbackRequest::Pair>{
                  {"L_ID", "L-vote"}, {"R_ID", "L-vote-R1"}, {"was_Answered_A", "1"}}));

    Seconds(2.0 + Frame);
    // The other answer is given on purpose: were this tap taken as an answer, the counts or the
    // pick of round 1 would change.
    flow->GiveAnswer(false);
    EXPECT_EQ(flow->CurrentRound(), R(pack, 2));
    EXPECT_EQ(round.Votes_A(), 11);
    EXPECT_EQ(round.Votes_B(), 10);
    EXPECT_TRUE(round.WasAnsweredA());
    EXPECT_EQ(Votes().size(), 1u) << "moving on posts nothing";

    // On the new round the same call is an answer again, and its post carries 0 for B.
    flow->GiveAnswer(false);
    votes = Votes();
    ASSERT_EQ(votes.size(), 2u);
    EXPECT_EQ(votes[1].FormField("R_ID"), "L-vote-R2");
    EXPECT_EQ(votes[1].FormField("was_Answered_A"), "0");
}

TEST_F(RoundFlow, SkippingCyclesThroughTheRoundsWithoutEndAndSavesNothing)
{
    Library& pack = Keep(MakePack("L-cycle", {{}, {}, {}}));
    screen->Show(&pack, false);
    // Taken before the change below, as the record the store should still hold at the end.
    const auto before = Saved(pack);
    // A change made only in memory: any save from here on would write it.
    R(pack, 2)->SetVotes_A(99);
    std::vector<Round*> shown;
    // Seven skips over three rounds run through the pack twice and into a third pass, so the queue
    // has to be refilled more than once.
    for (int i = 0; i < 7; ++i) {
        shown.push_back(flow->CurrentRound());
        flow->SkipRound();
    }
    EXPECT_EQ(shown, (std::vector<Round*>{R(pack, 1), R(pack, 2), R(pack, 3), R(pack, 1), R(pack, 2),
                                          R(pack, 3), R(pack, 1)}));
    // Round 2 has 99 votes in memory by now; equality with the earlier record shows that no skip
    // wrote the pack.
    const auto after = Saved(pack);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(*after.RoundStatistics->at(i), *before.RoundStatistics->at(i)) << i;
    EXPECT_TRUE(Votes().empty());
    EXPECT_FALSE(resultsGroup->BlocksInput());
}

TEST_F(RoundFlow, APackWithoutRoundsShowsItsResultsAtOnce)
{
    // With no round to show there is no current round, and the results text has to cope with a
    // total of zero.
    Library& pack = Keep(MakePack("L-empty", {}));
    screen->Show(&pack, false);
    EXPECT_EQ(flow->CurrentRound(), nullptr);
    EXPECT_TRUE(resultsGroup->BlocksInput());
    EXPECT_EQ(description->Text(), "Questions where you sided with the majority: 0 of 0");
}

// The pass the player makes: from the pack list into the pack, every round answered by tapping,
// the reward collected on the banner, and back to the pack list.
TEST_F(RoundFlow, AWholePackIsPlayedFromThePackListToTheRewardAndBack)
{
    // The majorities are B (20 to 10), A (5 to 1) and A (5 to 3). The player's B on the third
    // makes it 5 to 4, still with A ahead, hence 2 of 3.
    Library& pack = Keep(
        MakePack("L-whole", {{"Tea", "Coffee", 10, 20}, {"Sea", "Mountains", 5, 1}, {"Cats", "Dogs", 5, 3}}));
    Settings::SetCoins(100);
    menu->ShowGameplay(&pack, false);
    Seconds(0.5);
    EXPECT_EQ(flow->CurrentLibrary(), nullptr) << "the screen opens at 0.6 s";
    // Together with the half second before, this makes 0.625 s, just past the opening at 0.6 s, so
    // the two checks enclose that moment.
    Seconds(0.125);
    EXPECT_EQ(flow->CurrentLibrary(), &pack);

    // B, A, B: with the majority twice.
    for (engine::Button* choice : {bot, top, bot}) {
        // Each round takes two taps on the same button: one to answer and, after the reveal, one
        // to move on. The last of the six opens the results.
        Seconds(2.0);
        ASSERT_TRUE(Tap(choice).Clicked()) << flow->CurrentRound()->ID();
        Seconds(2.0);
        ASSERT_TRUE(Tap(choice).Clicked()) << "the tap that moves on";
    }
    EXPECT_EQ(flow->CurrentRound(), R(pack, 3)) << "the last round stays beneath the banner";
    EXPECT_TRUE(resultsGroup->BlocksInput());
    EXPECT_EQ(description->Text(), "Questions where you sided with the majority: 2 of 3");
    EXPECT_NE(Tap(top).outcome, engine::TapResult::Outcome::Clicked) << "the banner covers the answers";
    // Time for the banner to fade in before its button is tapped.
    Seconds(0.5);

    ASSERT_TRUE(Tap(collect).Clicked());
    EXPECT_EQ(Settings::Coins(), 125);
    Quillmere::Settings::SettingsValues saved;
    ASSERT_TRUE(run.Store().Load(Settings::SaveKey, saved));
    EXPECT_EQ(saved.Coins(), 125) << "the balance is saved with the reward";
    EXPECT_EQ(flow->CurrentLibrary(), nullptr) << "navigation clears the pack at once";

    // The pack was cleared by the first collection, so a direct call finds nothing to pay for. The
    // tap that follows tries the same through the button.
    flow->GiveReward();
    EXPECT_EQ(Settings::Coins(), 125) << "a second collection pays nothing";
    EXPECT_EQ(Tap(collect).outcome, engine::TapResult::Outcome::Clicked) << "live while the banner fades out";
    EXPECT_EQ(Settings::Coins(), 125);

    // Long enough for the change of screens and the fades to end, so the alpha values can be
    // compared with exactly 1 and 0.
    Seconds(0.625 + 0.5);
    EXPECT_FLOAT_EQ(selectorGroup->Alpha(), 1.0f);
    EXPECT_TRUE(selectorGroup->Interactable());
    EXPECT_FLOAT_EQ(screenGroup->Alpha(), 0.0f);
    EXPECT_FALSE(screenGroup->BlocksInput());
    EXPECT_FLOAT_EQ(resultsGroup->Alpha(), 0.0f);
    EXPECT_FALSE(resultsGroup->BlocksInput());

    // The posts go out side by side, so the server may record them in any order.
    using Fields = std::vector<testing_support::LoopbackRequest::Pair>;
    // A multiset ignores the order but keeps duplicates; a plain set would hide a round posted
    // twice.
    std::multiset<Fields> votes;
    for (const auto& request : Votes())
        votes.insert(request.FormFields());
    EXPECT_EQ(votes, (std::multiset<Fields>{
                         {{"L_ID", "L-whole"}, {"R_ID", "L-whole-R1"}, {"was_Answered_A", "0"}},
                         {{"L_ID", "L-whole"}, {"R_ID", "L-whole-R2"}, {"was_Answered_A", "1"}},
                         {{"L_ID", "L-whole"}, {"R_ID", "L-whole-R3"}, {"was_Answered_A", "0"}},
                     }));
}

// Starting a pack again clears its answers but not the record of votes, and that record is what
// keeps the replay from counting or posting a second time.
TEST_F(RoundFlow, AReplayedPackRevealsTheCountsAsTheyAreAndPostsNothing)
{
    Library& pack = Keep(MakePack("L-again", {{"Tea", "Coffee", 10, 10}, {"Sea", "Mountains", 3, 4}}));
    screen->Show(&pack, false);
    // A on the first round makes it 11 to 10, and B on the second makes it 3 to 5. These are the
    // counts the replay must leave alone.
    AnswerAndMoveOn(true);
    AnswerAndMoveOn(false);
    ASSERT_EQ(Votes().size(), 2u) << "the first play posts once per round";
    EXPECT_EQ(R(pack, 1)->Votes_A(), 11);
    EXPECT_EQ(R(pack, 2)->Votes_B(), 5);

    // Played again from the start, this time with the other answers.
    screen->Show(&pack, false);
    Seconds(2.0 + Frame);
    flow->GiveAnswer(false);
    Round& first = *R(pack, 1);
    EXPECT_TRUE(first.IsAnswered());
    EXPECT_FALSE(first.WasAnsweredA()) << "the replay's answer is still the player's own";
    EXPECT_EQ(first.Votes_A(), 11);
    EXPECT_EQ(first.Votes_B(), 10) << "a vote counts once";
    // The replay's answer is saved too: the stored statistics hold the new pick beside the
    // unchanged counts.
    EXPECT_EQ(*Saved(pack).RoundStatistics->at(0), *first.Statistics());
    EXPECT_EQ(rightStatText->Text(), "52%\n11 votes") << "the reveal runs on the counts as they are";
    Seconds(2.0 + Frame);
    flow->GiveAnswer(false);
    AnswerAndMoveOn(true);
    EXPECT_EQ(R(pack, 2)->Votes_A(), 3);
    EXPECT_EQ(R(pack, 2)->Votes_B(), 5);
    EXPECT_EQ(Votes().size(), 2u) << "the replay posts nothing";

    EXPECT_TRUE(flow->Voted().Contains("L-again", "L-again-R2"));
    EXPECT_FALSE(flow->Voted().Contains("L-again-R2", "L-again")) << "pack and round are not mixed up";
}

TEST_F(RoundFlow, LeavingBeforeTheResultsPaysNothingAndNoAnswerReachesALeftPack)
{
    Library& pack = Keep(MakePack("L-leave", {{}}));
    screen->Show(&pack, false);
    Seconds(2.0 + Frame);
    ASSERT_TRUE(Tap(back).Clicked());
    EXPECT_EQ(flow->CurrentLibrary(), nullptr);
    // Read after leaving, so the comparison below covers just the four calls that follow. With no
    // current pack each of them must do nothing.
    const int coins = Settings::Coins();
    flow->GiveReward();
    flow->GiveRewardWithAds();
    flow->GiveAnswer(true);
    flow->SkipRound();
    EXPECT_EQ(Settings::Coins(), coins);
    EXPECT_FALSE(R(pack, 1)->IsAnswered());
    EXPECT_TRUE(Votes().empty());
}

// A balance restored from a save may stand anywhere: a reward on top of it stops at the largest
// balance there is instead of wrapping round to a debt.
TEST_F(RoundFlow, ARewardOnABalanceNearTheTopStopsAtTheTop)
{
    struct Case
    {
        int32_t balance;
        int32_t reward;
        int32_t expected;
    };
    // The first case would pass the top by 999990 and is held there; the third lands on it
    // exactly, with nothing cut off. The last shows that a balance below zero is paid in the usual
    // way: -30 and 25 make -5.
    const Case cases[] = {
        {INT32_MAX - 10, 1000000, INT32_MAX},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MAX - 25, 25, INT32_MAX},
        {-30, 25, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        auto made = MakePack("L-top", {{"Tea", "Coffee", 1, 2}});
        made->SetReward(Quillmere::Library::Reward(c.reward, c.reward));
        Library& pack = Keep(std::move(made));
        screen->Show(&pack, false);
        flow->GiveAnswer(true);
        Seconds(2.0 + Frame);
        flow->GiveAnswer(true);
        Seconds(0.5);
        // Set right before the payment, so that the reward is added to exactly this balance. The
        // results have to be up by then, since leaving before them pays nothing.
        Settings::SetCoins(c.balance);
        flow->GiveReward();
        EXPECT_EQ(Settings::Coins(), c.expected);
        // Lets the return to the pack list finish before the next case shows its own pack.
        Seconds(2.0);
    }
}

// With the built-in test network: rewarded advertisements load and count down on the game clock.
class RewardedRoundFlow : public RoundFlow
{
protected:
    RewardedRoundFlow() : RoundFlow(true)
    {
        Seconds(1.0); // initialised and loaded
    }
    // A one-round pack played to its results banner.
    Library& ToResults()
    {
        // Keep holds on to the pack, so the reference returned here stays valid for the test.
        Library& pack = Keep(MakePack("L-ads", {{"Tea", "Coffee", 1, 2}}));
        screen->Show(&pack, false);
        flow->GiveAnswer(true);
        Seconds(2.0 + Frame);
        flow->GiveAnswer(true);
        Seconds(0.5);
        EXPECT_TRUE(resultsGroup->Interactable());
        return pack;
    }
};

TEST_F(RewardedRoundFlow, AWatchedAdvertisementPaysTheLargerRewardOnce)
{
    ASSERT_TRUE(ads->Ready());
    ASSERT_EQ(Quillmere::Ads::Ads::Instance(), ads);
    ToResults();
    // From zero, the balance afterwards is the reward itself.
    Settings::SetCoins(0);
    ASSERT_TRUE(Tap(collectAds).Clicked());
    auto* network = run.Engine().Service<engine::TestAdsNetwork>();
    ASSERT_TRUE(network->Overlay().FullScreen.has_value()) << "the advertisement is on screen";
    // The reward falls between 4 and 5.5 seconds after the tap: nothing is paid at the first
    // check, and 50 at the second, against 25 for the plain collection.
    Seconds(4.0);
    EXPECT_EQ(Settings::Coins(), 0) << "nothing before the reward is earned";
    Seconds(1.5);
    EXPECT_EQ(Settings::Coins(), 50);
    EXPECT_EQ(flow->CurrentLibrary(), nullptr) << "back to the pack list";
    flow->GiveRewardWithAds();
    EXPECT_EQ(Settings::Coins(), 50);
}

TEST_F(RewardedRoundFlow, AnAdvertisementEarnedAfterLeavingForThePackListPaysNothing)
{
    ToResults();
    Settings::SetCoins(0);
    // Starts the advertisement and leaves a second later; the five seconds after that carry it
    // past the point where the reward is earned.
    flow->TryRewardWithAds();
    Seconds(1.0);
    ASSERT_TRUE(Tap(back).Clicked());
    Seconds(5.0);
    const auto overlay = run.Engine().Service<engine::TestAdsNetwork>()->Overlay();
    ASSERT_TRUE(overlay.FullScreen.has_value());
    // Without this check the zero balance could just as well mean that the advertisement had not
    // got far enough to pay.
    EXPECT_TRUE(overlay.FullScreen->RewardEarned) << "the reward was earned, and reported, after leaving";
    EXPECT_EQ(Settings::Coins(), 0);
}

TEST_F(RoundFlow, WithoutAReadyAdvertisementTheBannerStaysAndNothingIsPaid)
{
    Library& pack = Keep(MakePack("L-noads", {{}}));
    screen->Show(&pack, false);
    // The two calls follow each other with no time between them, and the banner is still expected
    // to be up half a second later.
    flow->GiveAnswer(true);
    flow->GiveAnswer(true);
    Seconds(0.5);
    const int coins = Settings::Coins();
    ASSERT_TRUE(Tap(collectAds).Clicked());
    // Longer than the 5.5 seconds within which a watched advertisement pays, so a late payment
    // would be noticed.
    Seconds(6.0);
    EXPECT_EQ(Settings::Coins(), coins);
    // The pack is still the current one and the banner still takes input, so a failed attempt does
    // not send the player away.
    EXPECT_EQ(flow->CurrentLibrary(), &pack);
    EXPECT_FLOAT_EQ(resultsGroup->Alpha(), 1.0f);
    EXPECT_TRUE(resultsGroup->Interactable());
}

} // namespace
