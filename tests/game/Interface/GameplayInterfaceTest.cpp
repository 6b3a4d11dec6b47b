// The gameplay screen around the reveal: opening on a pack, the answer texts written by animation,
// the buttons locked while a sequence runs, leaving the screen, and the results banner with its
// header and sentence.
#include "game/Ads/Ads.h"
#include "game/RateApp/RateApp.h"
#include "tests/game/Interface/GameplayFixture.h"

using namespace gameplay_tests;
using engine::TapResult;
using Quillmere::Ads::Ads;

namespace {

class GameplayScreen : public GameplayTest
{
};

// After k steps of a text tween the label shows the new text's first k characters, then the old
// text from its k-th character on (ASCII here, so characters are bytes).
bool IsRevealStep(const std::string& shown, const std::string& from, const std::string& to)
{
    // The bound is the longer length, inclusive, so the finished text counts as a step. From "Have
    // a cat" to "Sea", k = 1 gives "Save a cat", k = 5 gives "Seaa cat" since substr stops at the
    // end of the new text, and k = 10 gives "Sea".
    for (size_t k = 0; k <= std::max(from.size(), to.size()); ++k)
        if (shown == to.substr(0, k) + (k < from.size() ? from.substr(k) : std::string()))
            return true;
    return false;
}

TEST_F(GameplayScreen, OpeningAPackWritesTheFirstRoundFromNothingAndLaterRoundsOverThePreviousText)
{
    Library& pack =
        Keep(MakePack("L-dogs", {{"Have a dog that can talk", "Have a cat"}, {"Sea", "Mountains"}}));
    topText->SetText("left over from the last pack");
    botText->SetText("left over");
    screen->Show(&pack, false);
    EXPECT_EQ(topText->Text(), "") << "emptied at once";
    EXPECT_EQ(botText->Text(), "");
    EXPECT_EQ(centerIcon->Picture(), "Icons/Packs/L-dogs");

    Seconds(0.25);
    // The two inequalities give the reveal check its weight, because the empty and the finished
    // text would pass it too.
    EXPECT_NE(topText->Text(), "");
    EXPECT_NE(topText->Text(), "Have a dog that can talk");
    EXPECT_TRUE(IsRevealStep(topText->Text(), "", "Have a dog that can talk")) << topText->Text();
    Seconds(0.75);
    EXPECT_EQ(topText->Text(), "Have a dog that can talk") << "written after m_DurationStart";
    EXPECT_EQ(botText->Text(), "Have a cat");
    EXPECT_FLOAT_EQ(topText->Alpha(), 1.0f);

    // Brings the time since Show to 2 s and one frame, just past the two phases in which the
    // buttons are locked.
    Seconds(1.0 + Frame);
    flow->GiveAnswer(true);
    Seconds(2.0 + Frame);
    flow->GiveAnswer(true); // the tap that moves on
    Seconds(0.5);
    // The old text is still the starting point: unlike Show, a new round does not empty the
    // labels.
    EXPECT_TRUE(IsRevealStep(topText->Text(), "Have a dog that can talk", "Sea")) << topText->Text();
    EXPECT_NE(topText->Text(), "Sea");
    EXPECT_LT(topIndicator->Alpha(), 1.0f) << "the lit indicator goes out with the new round";
    Seconds(0.5);
    EXPECT_EQ(topText->Text(), "Sea");
    EXPECT_EQ(botText->Text(), "Mountains");
    EXPECT_FLOAT_EQ(topIndicator->Alpha(), 0.0f);
}

TEST_F(GameplayScreen, NoTapReachesTheRoundFlowForTwoPhasesAfterARoundStartsOrAnAnswer)
{
    Library& pack = Keep(MakePack("L-lock", {{"Tea", "Coffee"}, {"Sea", "Mountains"}}));
    screen->Show(&pack, false);
    const Round* first = flow->CurrentRound();
    // The screen itself takes taps after its 0.5 s fade-in; the buttons stay off until 2D.
    for (int frame = 0; frame < 128; ++frame) {
        // Taps every fourth frame and in the last one: 128 frames make 2 s, so frame 127 is tapped
        // at 1.984 s, one frame before the buttons come on.
        if (frame % 4 == 0 || frame == 127) {
            for (engine::Button* b : {top, bot, skip, back}) {
                // Only a click is ruled out, since the reason differs: at first the screen itself
                // takes no taps, later just the buttons are off.
                EXPECT_NE(Tap(b).outcome, TapResult::Outcome::Clicked)
                    << b->Object().Name() << " at frame " << frame;
            }
        }
        run.Step(Frame);
    }
    EXPECT_EQ(flow->CurrentRound(), first);
    EXPECT_FALSE(first->IsAnswered());
    EXPECT_EQ(flow->CurrentLibrary(), &pack) << "back did not leave";
    EXPECT_EQ(Buttons(), std::vector<bool>(4, true)) << "on in the frame that reaches 2D";

    ASSERT_TRUE(Tap(top).Clicked());
    EXPECT_TRUE(first->IsAnswered());
    EXPECT_EQ(first->Votes_A(), 11);
    for (int frame = 0; frame < 128; ++frame) {
        if (frame % 4 == 0 || frame == 127) {
            for (engine::Button* b : {top, bot, skip, back}) {
                EXPECT_NE(Tap(b).outcome, TapResult::Outcome::Clicked)
                    << b->Object().Name() << " at frame " << frame;
            }
        }
        run.Step(Frame);
    }
    EXPECT_EQ(flow->CurrentRound(), first) << "the reveal is not cut short";
    EXPECT_EQ(first->Votes_A(), 11);
    // Taps the bottom button on purpose: had it counted as an answer, the B votes would have gone
    // from 10 to 11.
    ASSERT_TRUE(Tap(bot).Clicked());
    EXPECT_NE(flow->CurrentRound(), first);
    EXPECT_EQ(first->Votes_B(), 10) << "the tap after the reveal moves on without a vote";
    EXPECT_EQ(Buttons(), std::vector<bool>(4, false)) << "and locks the buttons again";
}

TEST_F(GameplayScreen, EachRoundPutOnScreenCountsForTheInterstitialAndTheRatePrompt)
{
    Library& pack = Keep(MakePack("L-count", {{}, {}, {}}));
    // The step count is static and outlives a screen, so it is set to a known value first.
    Ads::SetInterstitialSteps(0);
    screen->Show(&pack, false);
    EXPECT_EQ(Ads::InterstitialSteps(), 1);
    EXPECT_EQ(Quillmere::RateApp::RateApp::Instance()->CountCurrent(), 1);
    flow->SkipRound();
    flow->SkipRound();
    EXPECT_EQ(Ads::InterstitialSteps(), 3);
    EXPECT_EQ(Quillmere::RateApp::RateApp::Instance()->CountCurrent(), 3);
    EXPECT_TRUE((run.Log().CountContaining("Interstitial: 4 left before show") > 0));
}

TEST_F(GameplayScreen, LeavingPullsANearInterstitialBackHidesTheBannerAndFadesOut)
{
    struct Case
    {
        int before;
        int after;
    };
    // 4 stays 4 although 5 and 7 fall to 3, so this is not a plain cap at 3.
    for (Case c : {Case{7, 3}, Case{5, 3}, Case{4, 4}, Case{0, 0}}) {
        Ads::SetInterstitialSteps(c.before);
        screen->Hide();
        EXPECT_EQ(Ads::InterstitialSteps(), c.after) << "from " << c.before;
    }
    Seconds(0.5); // those fades out end before the screen opens
    Library& pack = Keep(MakePack("L-leave", {{}}));
    screen->Show(&pack, false);
    Seconds(0.5);
    ASSERT_TRUE(screenGroup->Interactable());
    // The Hide calls above may have logged the same line, so the log is emptied to count only this
    // one.
    run.Log().Clear();
    screen->Hide();
    EXPECT_TRUE((run.Log().CountContaining("Banner: Hide!") > 0));
    EXPECT_FALSE(screenGroup->Interactable()) << "off at once";
    // Still blocking during the fade keeps taps from falling through to the pack list behind.
    EXPECT_TRUE(screenGroup->BlocksInput());
    Seconds(0.5);
    EXPECT_FLOAT_EQ(screenGroup->Alpha(), 0.0f);
    EXPECT_FALSE(screenGroup->BlocksInput());
}

TEST_F(GameplayScreen, TheBannerBlocksAtOnceTakesTapsWhenShownAndKeepsThemWhileFadingOut)
{
    Library& pack = Keep(MakePack("L-banner", {}));
    screen->Show(&pack, false); // no rounds: straight to the results
    EXPECT_TRUE(resultsGroup->BlocksInput());
    EXPECT_FALSE(resultsGroup->Interactable());
    Seconds(0.25);
    EXPECT_GT(resultsGroup->Alpha(), 0.0f);
    EXPECT_LT(resultsGroup->Alpha(), 1.0f);
    EXPECT_NE(Tap(collect).outcome, TapResult::Outcome::Clicked) << "not while fading in";
    Seconds(0.25);
    EXPECT_FLOAT_EQ(resultsGroup->Alpha(), 1.0f);
    EXPECT_TRUE(resultsGroup->Interactable());

    screen->HideResults();
    Seconds(0.25);
    EXPECT_TRUE(resultsGroup->Interactable());
    EXPECT_TRUE(resultsGroup->BlocksInput());
    // Asks by hit test, since a real tap would call GiveReward through the fixture's connection.
    EXPECT_TRUE(engine::UiInput::HitTest(run.Scene(), Centre(*collect)).Clicked()) << "live while fading out";
    Seconds(0.25);
    EXPECT_FLOAT_EQ(resultsGroup->Alpha(), 0.0f);
    EXPECT_FALSE(resultsGroup->Interactable());
    EXPECT_FALSE(resultsGroup->BlocksInput());
}

// A pack of `total` rounds, all answered with A, `agree` of them on the side with more votes.
std::vector<RoundPlan> Answered(int total, int agree)
{
    // An agreeing round has 5 votes to 1 for A, the others 1 to 5, so with every answer A the
    // majority alone decides.
    std::vector<RoundPlan> plans;
    for (int i = 0; i < total; ++i)
        plans.push_back(i < agree ? RoundPlan{"a", "b", 5, 1, true, true}
                                  : RoundPlan{"a", "b", 1, 5, true, true});
    return plans;
}

TEST_F(GameplayScreen, TheResultsSentenceReportsAgreementFromHalfTheRoundsRoundedDown)
{
    struct Case
    {
        int total, agree;
        const char* sentence;
    };
    // The threshold is total / 2 in whole numbers: 7 gives 3, so 3 agreeing rounds side with the
    // majority and 2 do not. 1 gives 0, so even no agreement counts as siding. The other sentence
    // reports the rest, 7 - 2 = 5.
    const Case cases[] = {
        {10, 4, "Questions where you went against the majority: 6 of 10"},
        {10, 5, "Questions where you sided with the majority: 5 of 10"},
        {7, 3, "Questions where you sided with the majority: 3 of 7"},
        {7, 2, "Questions where you went against the majority: 5 of 7"},
        {1, 0, "Questions where you sided with the majority: 0 of 1"},
    };
    for (const Case& c : cases) {
        // Each case gets its own id, such as L-10-4, so packs saved one after another stay apart.
        Library& pack = Keep(MakePack("L-" + std::to_string(c.total) + "-" + std::to_string(c.agree),
                                      Answered(c.total, c.agree)));
        ASSERT_EQ(pack.RoundsAnsweredWithWorldOpinion(), c.agree);
        screen->ShowResults(&pack);
        EXPECT_EQ(description->Text(), c.sentence) << c.total << " rounds, " << c.agree << " agreeing";
    }
}

TEST_F(GameplayScreen, TheHeaderNamesThePackInThreeColouredLines)
{
    Library& pack = Keep(MakePack("L-dogs", Answered(1, 1), "Dogs"));
    screen->ShowResults(&pack);
    // The quotes sit inside the colour tags of the first and last letter, the title is put in
    // capitals, and the sub colour 0.5 becomes 80 hex, as 0.5 * 255 rounds to 128.
    EXPECT_EQ(header->Text(),
              "<size=66.15%><#FF0000>P</color><#FFFFFF>A</color><#FF0000>C</color><#FFFFFF>K</color></size>\n"
              "<#0000FF>\"D</color><#0000FF>O</color><#0000FF>G</color><#0000FF>S\"</color>\n"
              "<font=\"PerfectDOSVGA437\"><size=66.15%><#808080>complete</color></size></font>");

    Library& spaced = Keep(MakePack("L-big", Answered(1, 1), "Big Dog"));
    results->SetColSeqTitle({{0, 0, 1, 1}, {1, 0, 0, 1}});
    screen->ShowResults(&spaced);
    const std::string text = header->Text();
    // Cuts out what lies between the first and the last line break, so it relies on the header
    // having at least two.
    const std::string line2 = text.substr(text.find('\n') + 1, text.rfind('\n') - text.find('\n') - 1);
    // Six letters alternate blue and red; if the space used up a colour, the D would be blue.
    EXPECT_EQ(line2, "<#0000FF>\"B</color><#FF0000>I</color><#0000FF>G</color> "
                     "<#FF0000>D</color><#0000FF>O</color><#FF0000>G\"</color>")
        << "the space stays bare and does not advance the colours";
}

} // namespace
