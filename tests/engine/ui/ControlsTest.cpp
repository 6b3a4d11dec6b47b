#include "engine/ui/Controls.h"
#include "UiFixture.h"

namespace ui_tests {
namespace {

class ControlsTest : public UiTest
{
protected:
    engine::SceneObject& screen = Stretched(canvas.Object(), "Screen").Object();
    engine::Button& ok = *Placed(Stretched(screen, "Card").Object(), "Ok", {0.5f, 0.5f}, {200.0f, 100.0f})
                              .Object()
                              .AddComponent<engine::Button>();
};

TEST_F(ControlsTest, aScreenWiresItsControlsByPathForAsLongAsItLives)
{
    engine::Controls& controls = engine::Controls::Of(screen);
    EXPECT_EQ(&engine::Controls::Of(screen), &controls) << "one wiring per screen";
    int clicks = 0;
    EXPECT_EQ(controls.OnClick("Card/Ok", [&] { ++clicks; }), &ok);
    ASSERT_TRUE(ok.Press());
    EXPECT_EQ(clicks, 1);

    // A control outside the screen, wired by reference, stops with the screen's wiring.
    engine::Button& outside = *Placed(canvas.Object(), "Outside", {0.2f, 0.2f}, {100.0f, 100.0f})
                                   .Object()
                                   .AddComponent<engine::Button>();
    int outsideClicks = 0;
    controls.OnClick(outside, [&] { ++outsideClicks; });
    controls.Destroy();
    run.Step();
    ASSERT_TRUE(outside.Press());
    EXPECT_EQ(outsideClicks, 0);
}

// A lookup that misses is a fault of the layout: a debug build stops at once, naming the path and
// the screen; a release build logs the same as an error and goes on without the control.
TEST_F(ControlsTest, aControlThePathDoesNotReachFailsLoudly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Stretched(screen, "Plain");
    struct Case
    {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"Card/Cancel", "Controls: no object at 'Card/Cancel' below Canvas/Screen"},
        {"Plain", "Controls: the object at 'Plain' below Canvas/Screen has no engine::Button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::Controls& controls = engine::Controls::Of(screen);
#ifndef NDEBUG
        EXPECT_DEATH(controls.OnClick(c.path, [] {}), c.message);
#else
        EXPECT_EQ(controls.OnClick(c.path, [] {}), nullptr);
        EXPECT_EQ(run.Log().Count(engine::LogLevel::Error), 1);
        EXPECT_NE(run.Log().All().back().find(c.message), std::string::npos);
        run.Log().Clear();
#endif
    }
}

} // namespace
} // namespace ui_tests
