// The revealed round reads at a glance: each panel's meter fills to its answer's real share, each
// panel names its answer by letter, and the chosen answer stays legible in its indicator while
// both answers are dimmed.
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Library/Rounds/Round.h"
#include "tests/app/GameplaySceneFixture.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

using app_tests::GameplayScene;

namespace {

// Both tests read the widgets straight from the scene, and the helpers below take a path that must
// exist and carry the component asked for, since the result is dereferenced unchecked.
class RevealedRound : public ::testing::Test
{
protected:
    // The upper anchor's y is a fraction of the track's height, so it compares directly with a
    // vote share at any canvas size: 0.12 stands for 12%.
    float MeterHeight(const std::string& path)
    {
        return scene.Object(path).GetComponent<engine::LayoutRect>()->AnchorMax().y;
    }
    float GroupAlpha(const std::string& path)
    {
        return scene.Object(path).GetComponent<engine::CanvasGroup>()->Alpha();
    }
    std::string Text(const std::string& path)
    {
        return scene.Object(path).GetComponent<engine::Label>()->Text();
    }

    // Must stay declared before the scene: members are built in this order, the scene needs the
    // server's address, and the reverse destruction keeps the server alive until the scene is
    // gone.
    testing_support::LoopbackServer server;
    GameplayScene scene{server.BaseUrl()};
};

TEST_F(RevealedRound, TheMetersFillToTheRealSharesAndTheLettersAndTheChoiceShow)
{
    struct Case
    {
        const char* split;
        int votesA, votesB;
        bool choseA;
        float meterA, meterB;
    };
    // One vote of eight is 12.5%, yet 0.12 and 0.88 are expected within 0.001, so the meters must
    // follow the whole percentages that add up to 100. The last row covers a side without votes.
    const Case cases[] = {
        {"88 : 12 for B", 1, 7, false, 0.12f, 0.88f},
        {"half and half", 5, 5, true, 0.5f, 0.5f},
        {"all for A", 4, 0, true, 1.0f, 0.0f},
    };
    Quillmere::Library::Library& pack = scene.Pack("L-first");
    Quillmere::Interface::GameplayInterface& screen = *scene.set.gameplay;
    screen.Show(&pack, false);
    scene.run.Advance(2.1);
    Quillmere::Library::Rounds::Round& round = *pack.Rounds().front();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split);
        // Votes and answer are written to the round first, because the reveal is started directly
        // on it and no button is pressed.
        round.SetVotes_A(c.votesA);
        round.SetVotes_B(c.votesB);
        round.SetIsAnswered(true);
        round.SetWasAnsweredA(c.choseA);
        screen.StaticticsShow(&round);
        scene.run.Advance(screen.DurationStats() * 0.5);
        EXPECT_FLOAT_EQ(MeterHeight("RightRect/RightMeterTrack/RightMeter"), 0.0f)
            << "still in the first phase";
        // Together with the half above, this makes 2.1 durations, past the fill that follows the
        // first phase. Answer A is read from the right panel and B from the left.
        scene.run.Advance(screen.DurationStats() * 1.6);
        EXPECT_NEAR(MeterHeight("RightRect/RightMeterTrack/RightMeter"), c.meterA, 1e-3);
        EXPECT_NEAR(MeterHeight("LeftRect/LeftMeterTrack/LeftMeter"), c.meterB, 1e-3);
        EXPECT_FLOAT_EQ(GroupAlpha("LeftRect/LeftTag"), 1.0f);
        EXPECT_FLOAT_EQ(GroupAlpha("RightRect/RightTag"), 1.0f);
        const auto* chosen = c.choseA ? round.Answer_A() : round.Answer_B();
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(Text(c.choseA ? "TopIndicator/Choice" : "BotIndicator/Choice"), chosen->Text());
        EXPECT_FLOAT_EQ(GroupAlpha(c.choseA ? "TopIndicator" : "BotIndicator"), 1.0f);

        // The next round's reversal empties the meters and hides the letters with the statistics.
        screen.StatisticsHide();
        // The same screen and round serve the next case, whose first check expects an empty meter,
        // so the reversal has to finish here.
        scene.run.Advance(screen.DurationStats() * 2.1);
        EXPECT_FLOAT_EQ(MeterHeight("RightRect/RightMeterTrack/RightMeter"), 0.0f);
        EXPECT_FLOAT_EQ(MeterHeight("LeftRect/LeftMeterTrack/LeftMeter"), 0.0f);
        EXPECT_FLOAT_EQ(GroupAlpha("LeftRect/LeftTag"), 0.0f);
    }
}

TEST_F(RevealedRound, TheMetersLieInsideTheirPanelsAndTheLettersNameThem)
{
    for (const char* side : {"Left", "Right"}) {
        SCOPED_TRACE(side);
        const std::string s = side;
        const engine::Rect panel = scene.Object(s + "Rect").GetComponent<engine::LayoutRect>()->CanvasRect();
        const engine::Rect track =
            scene.Object(s + "Rect/" + s + "MeterTrack").GetComponent<engine::LayoutRect>()->CanvasRect();
        // CanvasRect gives both rectangles in one space, and the strict comparisons demand a
        // margin on all four sides.
        EXPECT_GT(track.Min().x, panel.Min().x);
        EXPECT_LT(track.Max().x, panel.Max().x);
        EXPECT_GT(track.Min().y, panel.Min().y);
        EXPECT_LT(track.Max().y, panel.Max().y);
    }
    // The letters are the answers' own, as the cards show them.
    EXPECT_EQ(scene.Object("LeftRect/LeftTag/Caption").GetComponent<engine::Label>()->PlainText(),
              scene.Object("BotButton/Letter/Caption").GetComponent<engine::Label>()->PlainText());
    // The pairing is crossed as in the meters: the right panel belongs to the top button, the left
    // one to the bottom button.
    EXPECT_EQ(scene.Object("RightRect/RightTag/Caption").GetComponent<engine::Label>()->PlainText(),
              scene.Object("TopButton/Letter/Caption").GetComponent<engine::Label>()->PlainText());
}

} // namespace
