// The window loop's thrift: frames at a steady rate whatever the display does, and nothing drawn
// for a frame that would look like the last one.
#include "app/FramePacer.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

using app::FramePacer;
using app_tests::WholeGame;

namespace {

TEST(FramePacer, FramesComeAtTheRateAskedForAndALateOneStartsAfresh)
{
    FramePacer pacer(50.0); // 20 ms a frame
    EXPECT_DOUBLE_EQ(pacer.WaitBefore(0.0), 0.0) << "the first frame is due at once";
    struct Step
    {
        double frameAt;  // when the loop starts a frame
        double askedAt;  // when it asks how long to sleep
        double expected; // the sleep it is told
    };
    const Step steps[] = {
        {0.000, 0.005, 0.015},                        // a frame that took 5 ms sleeps the rest of its 20
        {0.021, 0.021, 0.019},                        // woken 1 ms late: the next is still due at 40 ms
        {0.040, 0.059, 0.001}, {0.060, 0.090, 0.000}, // a slow frame: the next is due at once
        {0.200, 0.200, 0.020},                        // long late: no rush to catch up, one interval from now
    };
    for (const Step& s : steps) {
        pacer.FrameStarted(s.frameAt);
        EXPECT_NEAR(pacer.WaitBefore(s.askedAt), s.expected, 1e-9) << "frame at " << s.frameAt;
    }
}

TEST(FramePacing, AStillScreenDrawsNothingNewAndAChangeIsDrawn)
{
    WholeGame game;
    game.OpenPackList();
    game.Run(2.0);
    auto renderer =
        engine::SdlRenderer::CreateOffscreen(game.Session().DisplayWidth(), game.Session().DisplayHeight());
    ASSERT_NE(renderer, nullptr);

    EXPECT_TRUE(game.Session().DrawIfChanged(*renderer)) << "the first frame is drawn";
    int drawn = 0;
    for (int frame = 0; frame < 120; ++frame) {
        game.Run(WholeGame::Frame);
        drawn += game.Session().DrawIfChanged(*renderer) ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0) << "two seconds of a still pack list";

    // Scrolling the list changes the frame.
    engine::Vector2 row = game.PixelCentre("SelectorInterface/List");
    game.Session().Scroll(row.x, row.y, -2.0f);
    game.Run(WholeGame::Frame);
    EXPECT_TRUE(game.Session().DrawIfChanged(*renderer));
    EXPECT_FALSE(game.Session().DrawIfChanged(*renderer));
    // So does a new window size, and an uncovered window is drawn again.
    game.Session().SetDisplaySize(600, 960);
    EXPECT_TRUE(game.Session().DrawIfChanged(*renderer));
    game.Session().Invalidate();
    EXPECT_TRUE(game.Session().DrawIfChanged(*renderer));
}

} // namespace
