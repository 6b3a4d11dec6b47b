/*
 * Checks the coin counter's blink and the floating button's bobbing by moving a headless scene's
 * clock by hand and reading labels, alphas and positions in between. A counter test first settles
 * a balance with an unanimated update, then changes the coins and asks for an animated one, since
 * the difference shown comes from those two balances. Completion is read from the linked preview,
 * which drops its pack, or from a callback put on the animation. The button tests read absolute
 * positions at chosen times after a zero-length step has started the component.
 */
#include "tests/game/Interface/MenuFixture.h"

#include "engine/tween/Eases.h"
#include "game/Interface/FloatingButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace menu_tests {
namespace {

// A counter on its own, optionally linked to a preview that holds a pack, so that the preview's
// Restart (which lets the pack go) shows when the animation completed.
class CoinsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.Start({{"P1"}});
        scene.preview->Show(&scene.Pack(0));
        scene.run.Advance(0.6);
    }
    // Means completion only because SetUp has given the preview a pack; without that it would be
    // true from the start.
    bool PreviewRestarted() const { return scene.preview->GetLibrary() == nullptr; }

    MenuScene scene;
};

TEST_F(CoinsTest, ABlinkRunsSixStepsShowingTheChangeTwiceThenTheBalance)
{
    Settings::SetCoins(150);
    scene.coins->UpdateValue(false);
    Settings::SetCoins(0);
    scene.coins->SetEase(engine::Ease::Linear); // timeline positions equal clock times
    scene.coins->UpdateValue(true);
    EXPECT_EQ(scene.coins->OldValue(), 150);
    EXPECT_EQ(scene.coins->Value(), 0);

    // The old balance fades out in step 0 to 1, the change fades in and out twice up to step 5,
    // and the new balance fades in up to step 6. Here the old balance and the change both read
    // 150, so between rows 0.5 and 1.01 only the sign shows the swap.
    struct Row
    {
        double steps; // position on the timeline, in steps of 0.375 s
        const char* value;
        const char* sign;
        float alpha;
    };
    // Just inside each boundary, so that the frame that crosses it has run.
    const Row rows[] = {
        {0.0, "150", "+", 1.0f}, {0.5, "150", "+", 0.5f}, {1.01, "150", "-", 0.0f}, {2.0, "150", "-", 1.0f},
        {3.0, "150", "-", 0.0f}, {4.0, "150", "-", 1.0f}, {4.99, "150", "-", 0.0f}, {5.01, "0", "+", 0.0f},
        {5.5, "0", "+", 0.5f},   {6.0, "0", "+", 1.0f},
    };
    const double step = 1.5 / 4;
    double now = 0.0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        scene.run.Engine().Step(row.steps * step - now);
        now = row.steps * step;
        EXPECT_EQ(scene.coinsValue->Text(), row.value);
        EXPECT_EQ(scene.coinsSign->Text(), row.sign);
        // At 1.01 steps the alpha is about 0.01, not exactly 0, so the tolerance has to cover the
        // rows placed beside a boundary.
        EXPECT_NEAR(scene.coinsValue->Alpha(), row.alpha, 0.03f);
        EXPECT_FLOAT_EQ(scene.coinsSign->Alpha(), scene.coinsValue->Alpha()) << "both labels fade together";
        EXPECT_EQ(PreviewRestarted(), row.steps >= 6.0);
    }
    EXPECT_FALSE(scene.coins->Animation().IsActive());
}

TEST_F(CoinsTest, TheEaseBendsTheWholeTimelineAndTheDefaultsLastTwoAndAQuarterSeconds)
{
    Settings::SetCoins(150);
    scene.coins->UpdateValue(false);
    Settings::SetCoins(200);
    scene.coins->UpdateValue(true);
    EXPECT_DOUBLE_EQ(scene.coins->Animation().Duration(), 2.25);
    // Sine in-out reaches the middle of the timeline (3 steps: faded out) at half the time,
    // while the first step's change of text comes later than a quarter step's time.
    scene.run.Engine().Step(0.375);
    // At a sixth of the duration sine in-out has covered (1 - cos 30°) / 2, about 0.067 of the
    // timeline, which is 0.4 of the six steps, so the old balance is still fading out.
    EXPECT_EQ(scene.coinsValue->Text(), "150") << "one step of clock is less than one step of timeline";
    scene.run.Engine().Step(1.125 - 0.375);
    EXPECT_EQ(scene.coinsValue->Text(), "50");
    EXPECT_EQ(scene.coinsSign->Text(), "+");
    EXPECT_NEAR(scene.coinsValue->Alpha(), 0.0f, 1e-3f);
    scene.run.Engine().Step(2.24 - 1.125);
    EXPECT_FALSE(PreviewRestarted());
    scene.run.Engine().Step(0.02);
    EXPECT_TRUE(PreviewRestarted());
    EXPECT_EQ(scene.coinsValue->Text(), "200");
    EXPECT_FLOAT_EQ(scene.coinsValue->Alpha(), 1.0f);
}

TEST_F(CoinsTest, ASecondUpdateStopsTheFirstAndAnimatesTheLatestChange)
{
    scene.coins->SetPreview(nullptr);
    int completions = 0;
    Settings::SetCoins(150);
    scene.coins->UpdateValue(false);
    Settings::SetCoins(100);
    scene.coins->UpdateValue(true);
    // After 1.0 of 2.25 s the eased position is about 2.5 steps, where the change is half faded,
    // so the alpha kept below is neither 0 nor 1 and a reset to either would show.
    scene.run.Engine().Step(1.0);
    EXPECT_EQ(scene.coinsSign->Text(), "-");
    EXPECT_EQ(scene.coinsValue->Text(), "50");
    const float alphaWhenStopped = scene.coinsValue->Alpha();
    // Attached to the first animation while it runs; the second update starts another without this
    // callback, so any count would come from the first.
    scene.coins->Animation().Lock()->SetOnComplete([&] { ++completions; });

    Settings::SetCoins(130);
    scene.coins->UpdateValue(true);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(scene.coinsValue->Alpha(), alphaWhenStopped) << "stopped where it was";
    scene.run.Engine().Step(1.125);
    EXPECT_EQ(scene.coinsSign->Text(), "+");
    EXPECT_EQ(scene.coinsValue->Text(), "30") << "the difference of the two latest balances";
    scene.run.Engine().Step(1.2);
    EXPECT_EQ(scene.coinsValue->Text(), "130");
    EXPECT_EQ(completions, 0) << "the first animation never completes";
}

TEST_F(CoinsTest, WithoutAnimationOrChangeTheLabelsSettleAtOnce)
{
    Settings::SetCoins(70);
    scene.coins->UpdateValue(false);
    EXPECT_EQ(scene.coinsValue->Text(), "70");
    EXPECT_EQ(scene.coinsSign->Text(), "+");
    EXPECT_EQ(scene.coins->OldValue(), 0) << "the first update compares against 0";

    scene.coins->UpdateValue(true); // unchanged balance
    EXPECT_FALSE(scene.coins->Animation().IsActive());
    // Longer than the 2.25 s an animation takes, so one started by mistake would have reached the
    // preview.
    scene.run.Advance(3.0);
    EXPECT_FALSE(PreviewRestarted()) << "an unchanged balance never reaches the preview";

    // A running animation is left alone by an update without animation.
    Settings::SetCoins(20);
    scene.coins->UpdateValue(true);
    Settings::SetCoins(95);
    scene.coins->UpdateValue(false);
    // Read before the clock moves, because the animation still running may write the labels again.
    EXPECT_EQ(scene.coinsValue->Text(), "95");
    EXPECT_TRUE(scene.coins->Animation().IsActive());
}

TEST(FloatingButton, BobsBetweenItsTwoOffsetsAroundWhereItStarted)
{
    MenuScene scene;
    auto& rect = engine::LayoutRect::Create(scene.canvas->Object(), "Float");
    // With both anchors on one corner the numbers of the anchored position and the world position
    // agree, and the expectations below rely on that.
    rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.SetAnchoredPosition({300.0f, 100.0f});
    auto* floating = rect.Object().AddComponent<FloatingButton>();
    scene.run.Step(0.0);
    EXPECT_FLOAT_EQ(floating->PosInitial().y, 100.0f);
    EXPECT_FLOAT_EQ(rect.WorldPosition().y, 75.0f) << "placed at the start point at once";
    double now = 0.0;
    auto at = [&](double t) {
        scene.run.Advance(t - now);
        now = t;
        return rect.WorldPosition().y;
    };
    EXPECT_NEAR(at(1.25), 100.0f, 0.05f);
    EXPECT_NEAR(at(2.5), 125.0f, 0.05f);
    EXPECT_NEAR(at(5.0), 75.0f, 0.05f);
    EXPECT_NEAR(at(7.5), 125.0f, 0.01f) << "the backward repetition rises again";
    EXPECT_NEAR(at(10.0), 75.0f, 0.05f);
    EXPECT_FLOAT_EQ(rect.WorldPosition().x, 300.0f);
}

TEST(FloatingButton, ADelayPausesAtTheStartOfEachForwardRunAndTheEndOfEachBackwardOne)
{
    MenuScene scene;
    auto& rect = engine::LayoutRect::Create(scene.canvas->Object(), "Float");
    rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.SetAnchoredPosition({300.0f, 500.0f});
    auto* floating = rect.Object().AddComponent<FloatingButton>();
    floating->SetDelay(1.0f);
    floating->SetDuration(2.0f);
    scene.run.Step(0.0);
    double now = 0.0;
    auto at = [&](double t) {
        scene.run.Advance(t - now);
        now = t;
        return rect.WorldPosition().y;
    };
    // Forward: pause 0..1, up 1..2, down 2..3; backward: up 3..4, down 4..5, pause 5..6; forward
    // again: pause 6..7, up 7..8.
    EXPECT_NEAR(at(0.9), 475.0f, 0.05f);
    EXPECT_NEAR(at(2.0), 525.0f, 0.05f);
    EXPECT_NEAR(at(3.0), 475.0f, 0.05f);
    EXPECT_NEAR(at(4.0), 525.0f, 0.05f);
    EXPECT_NEAR(at(5.0), 475.0f, 0.05f);
    EXPECT_NEAR(at(6.5), 475.0f, 0.05f);
    EXPECT_NEAR(at(8.0), 525.0f, 0.05f);

    // Restarting goes back to the initial position recorded at start.
    rect.SetAnchoredPosition({300.0f, 900.0f});
    floating->AnimationStart();
    // 500 - 25 gives 475; starting from the moved position would give 875.
    EXPECT_NEAR(rect.WorldPosition().y, 475.0f, 0.05f);
}

} // namespace
} // namespace menu_tests
