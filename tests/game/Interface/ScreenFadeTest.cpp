// Fading screens on a stepped clock: the four conditions of a screen, its fades, the taps it lets
// through while it fades, and the title screen's two panels.
#include "engine/tween/Ease.h"
#include "engine/ui/UiInput.h"
#include "game/Interface/InterfaceBase.h"
#include "game/Interface/WelcomeInterface.h"
#include "tests/game/Interface/FadingScreens.h"

#include <gtest/gtest.h>

using engine::TapResult;
using Quillmere::Interface::InterfaceBase;
using Quillmere::Interface::WelcomeInterface;

namespace interface_tests {
namespace {

// Both directions of a fade carry this same pair of flags, so the tests tell fading in from fading
// out by the alpha. A fully shown screen is interactable as well, and a hidden one does not block.
bool FadingFlags(const Sample& s)
{
    return s.blocks && !s.interactable;
}

TEST(ScreenFade, showing_blocks_at_once_and_turns_interactable_when_the_fade_in_completes)
{
    FadingScreens s;
    auto& screen = s.AddScreen<InterfaceBase>("Screen", false);
    s.Frames(1);
    // Sample times count from here, so a fade begun straight after this call with the default
    // duration should end at 0.5.
    s.StartClock();
    screen.Show();
    EXPECT_TRUE(screen.Group()->BlocksInput()) << "blocking from the call on";
    EXPECT_FALSE(screen.Group()->Interactable());
    EXPECT_EQ(screen.Group()->Alpha(), 0.0f);

    s.RunUntil(0.25);
    // InOutSine gives (1 - cos(pi * t)) / 2; at 0.25 s of 0.5 s, t is 0.5 and the alpha 0.5.
    EXPECT_NEAR(s.Latest("Screen").alpha, 0.5f, 1e-5f) << "sine in-out is half-way at half the time";
    s.RunUntil(1.0);
    double shown = s.FirstTime("Screen", Shown);
    EXPECT_MOMENT(shown, 0.5);
    float previous = 0.0f;
    for (const Sample& sample : s.Samples("Screen")) {
        // Only the frames before completion are fading, so the loop stops at the first fully shown
        // sample.
        if (sample.time >= shown)
            break;
        EXPECT_TRUE(FadingFlags(sample)) << "fading in at " << sample.time;
        EXPECT_GE(sample.alpha, previous) << "the alpha only rises";
        previous = sample.alpha;
    }
    EXPECT_TRUE(Shown(s.Latest("Screen")));
}

TEST(ScreenFade, hiding_stops_interaction_at_once_and_blocking_when_the_fade_out_completes)
{
    FadingScreens s;
    auto& screen = s.AddScreen<InterfaceBase>("Screen", true);
    s.Frames(1);
    s.StartClock();
    screen.Hide();
    // Interaction ends before any alpha has changed, so a control cannot be used on a screen that
    // is already leaving.
    EXPECT_FALSE(screen.Group()->Interactable()) << "not interactable from the call on";
    EXPECT_TRUE(screen.Group()->BlocksInput());
    EXPECT_EQ(screen.Group()->Alpha(), 1.0f);

    s.RunUntil(1.0);
    // Blocking lasts until this moment, which keeps input from the screens beneath while this one
    // is still visible.
    double hidden = s.FirstTime("Screen", Hidden);
    EXPECT_MOMENT(hidden, 0.5);
    float previous = 1.0f;
    for (const Sample& sample : s.Samples("Screen")) {
        if (sample.time >= hidden)
            break;
        EXPECT_TRUE(FadingFlags(sample)) << "fading out at " << sample.time;
        EXPECT_LE(sample.alpha, previous) << "the alpha only falls";
        previous = sample.alpha;
    }
    EXPECT_TRUE(Hidden(s.Latest("Screen")));
}

// Every frame is checked and not just the last, because a Show that first reset the alpha or the
// flags would end correctly but flicker on the way.
TEST(ScreenFade, a_screen_already_in_the_condition_asked_for_runs_the_same_steps)
{
    FadingScreens s;
    auto& hidden = s.AddScreen<InterfaceBase>("Hidden", false);
    auto& shown = s.AddScreen<InterfaceBase>("Shown", true);
    s.Frames(1);
    s.StartClock();
    hidden.Hide();
    shown.Show();
    s.RunUntil(1.0);
    for (const Sample& sample : s.Samples("Hidden"))
        EXPECT_TRUE(Hidden(sample)) << sample.time;
    for (const Sample& sample : s.Samples("Shown"))
        EXPECT_TRUE(Shown(sample)) << sample.time;
}

TEST(ScreenFade, each_screen_fades_with_its_own_duration_and_ease)
{
    FadingScreens s;
    auto& screen = s.AddScreen<InterfaceBase>("Screen", false);
    EXPECT_FLOAT_EQ(screen.Duration(), 0.5f);
    EXPECT_EQ(screen.FadeEase(), engine::Ease::InOutSine);
    // Duration and ease are set before Show, so the fade it begins uses them.
    screen.SetDuration(1.0f);
    screen.SetEase(engine::Ease::Linear);
    s.Frames(1);
    s.StartClock();
    screen.Show();
    s.RunUntil(0.25);
    // Linear over 1 s gives exactly 0.25 here; the default sine ease would give about 0.15 at the
    // same point, so the value shows that the new ease is in use.
    EXPECT_FLOAT_EQ(s.Latest("Screen").alpha, 0.25f);
    s.RunUntil(1.5);
    EXPECT_MOMENT(s.FirstTime("Screen", Shown), 1.0);
}

// Reversing a fade half-way: the alpha turns where it is, and only the newer fade sets its flag at
// its end. Were the older one left running, it would finish first and set the opposite flag.
TEST(ScreenFade, a_fade_reversed_midway_turns_from_the_alpha_reached_and_ends_in_the_newer_condition)
{
    // Each case begins the opposite fade first and then asks for endShown, which here equals
    // startShown: the screen returns to where it began.
    struct Case
    {
        const char* name;
        bool startShown;
        bool endShown;
    };
    for (const Case& c :
         {Case{"hidden while fading in", false, false}, Case{"shown while fading out", true, true}}) {
        SCOPED_TRACE(c.name);
        FadingScreens s;
        auto& screen = s.AddScreen<InterfaceBase>("Screen", c.startShown);
        s.Frames(1);
        s.StartClock();
        c.startShown ? screen.Hide() : screen.Show();
        s.RunUntil(0.25);
        const float reached = s.Latest("Screen").alpha;
        // The range is wide on purpose: it only makes sure that the reversal happens well inside
        // the fade, near the expected 0.5.
        ASSERT_GT(reached, 0.3f);
        ASSERT_LT(reached, 0.7f);
        c.endShown ? screen.Show() : screen.Hide();
        s.Frames(1);
        EXPECT_NEAR(s.Latest("Screen").alpha, reached, 0.02f) << "no jump";
        // 0.55 lies after the first fade's end at 0.5 and before the second's at 0.75, the one
        // stretch where a leftover first fade would show itself.
        s.RunUntil(0.55);
        EXPECT_TRUE(FadingFlags(s.Latest("Screen"))) << "the first fade's end changes nothing";
        EXPECT_NE(s.Latest("Screen").alpha, c.endShown ? 1.0f : 0.0f);
        s.RunUntil(1.5);
        // The reversed fade takes its full duration although it has only half the alpha to cover:
        // 0.25 + 0.5 = 0.75.
        EXPECT_MOMENT(s.FirstTime("Screen", c.endShown ? Shown : Hidden), 0.75);
        EXPECT_TRUE(c.endShown ? Shown(s.Latest("Screen")) : Hidden(s.Latest("Screen")));
    }
}

// A screen opened over another: its controls take no taps until its fade-in completes, but
// nothing reaches the screen beneath from the moment it is shown; once it is hidden again, taps
// stop reaching its controls at once and reach the screen beneath only after the fade-out.
TEST(ScreenFade, taps_on_a_fading_screen_follow_its_condition)
{
    FadingScreens s;
    int beneathClicks = 0;
    int frontClicks = 0;
    // Front is added after Beneath and lies over it, and both have a button at the centre. The two
    // click counts tell which of them a tap reached.
    auto& beneath = s.AddScreen<InterfaceBase>("Beneath", true);
    auto& front = s.AddScreen<InterfaceBase>("Front", false);
    s.AddButton(beneath, beneathClicks);
    s.AddButton(front, frontClicks);
    const engine::Vector2 centre{540.0f, 960.0f};
    const engine::Vector2 corner{50.0f, 50.0f}; // off both buttons, on the screens
    // The tap is resolved at once against the scene as it stands, so it can be tried between
    // frames and directly after Show or Hide.
    auto tap = [&](engine::Vector2 at) { return engine::UiInput::Tap(s.run.Scene(), at).outcome; };
    s.Frames(1);
    s.StartClock();

    EXPECT_EQ(tap(centre), TapResult::Outcome::Clicked);
    EXPECT_EQ(beneathClicks, 1) << "a hidden screen lets taps through";

    front.Show();
    EXPECT_EQ(tap(centre), TapResult::Outcome::Blocked) << "blocked from the call on";
    s.RunUntil(0.25);
    EXPECT_EQ(tap(centre), TapResult::Outcome::Blocked);
    // The corner has no button, so a blocked tap there shows that the screen as a whole stops
    // input, not just its controls.
    EXPECT_EQ(tap(corner), TapResult::Outcome::Blocked);
    s.RunUntil(0.5 - Frame);
    EXPECT_EQ(tap(centre), TapResult::Outcome::Blocked) << "one frame before the fade-in ends";
    s.RunUntil(0.5);
    EXPECT_EQ(tap(centre), TapResult::Outcome::Clicked);
    EXPECT_EQ(frontClicks, 1);
    // The count of the screen beneath has not moved since the first tap, so none of the taps
    // during the fade got through.
    EXPECT_EQ(beneathClicks, 1);

    // Hide is called at 0.5, so the fade-out runs until 1.0 and the remaining taps are timed
    // around that end.
    front.Hide();
    EXPECT_EQ(tap(centre), TapResult::Outcome::Blocked) << "the controls stop at once";
    s.RunUntil(0.75);
    EXPECT_EQ(tap(centre), TapResult::Outcome::Blocked) << "and the screen still blocks";
    EXPECT_EQ(tap(corner), TapResult::Outcome::Blocked);
    s.RunUntil(1.0 - Frame);
    EXPECT_EQ(tap(centre), TapResult::Outcome::Blocked);
    // One frame past the end leaves room for the step on which the fade completes.
    s.RunUntil(1.0 + Frame);
    EXPECT_EQ(tap(centre), TapResult::Outcome::Clicked);
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(beneathClicks, 2);
}

TEST(ScreenFade, a_screen_without_a_group_does_nothing)
{
    // The component is added to a plain object and never given a group. Show and Hide have to cope
    // with that, and the second that follows gives a wrongly started fade time to run.
    testing_support::HeadlessRun run;
    InterfaceBase* screen = run.Scene().CreateObject("Bare").AddComponent<InterfaceBase>();
    screen->Show();
    screen->Hide();
    run.Advance(1.0);
    // An empty log means the missing group is accepted quietly, without a warning or an error.
    EXPECT_TRUE(run.Log().All().empty());
}

// Holds a title screen with its two panels, all hidden at first. The references are initialised
// through s, and members are built in the order they are declared, so s has to stay above them.
class TitleScreen : public ::testing::Test
{
protected:
    FadingScreens s;
    WelcomeInterface& welcome = s.AddScreen<WelcomeInterface>("Welcome", false);
    InterfaceBase& play = s.AddScreen<InterfaceBase>("Play", false);
    InterfaceBase& exit = s.AddScreen<InterfaceBase>("Exit", false);

    void SetUp() override
    {
        // The panels are handed over before the first frame and before any test calls Show or
        // Toggle, which pass the change on to them.
        welcome.SetPlay(&play);
        welcome.SetExit(&exit);
        s.Frames(1);
        s.StartClock();
    }
    // Waits from the present moment for one default fade of 0.5 s plus two spare frames, so it can
    // be called after each step of a test. A longer fade would need a longer wait.
    void Settle() { s.RunUntil(s.Now() + 0.5 + 2 * Frame); }
};

TEST_F(TitleScreen, showing_it_fades_in_on_the_play_panel)
{
    EXPECT_TRUE(welcome.IsPlayActive());
    welcome.Show();
    // The title screen passes Show on to its play panel in the same call, so the panel blocks
    // before a frame has run.
    EXPECT_TRUE(play.Group()->BlocksInput()) << "the play panel is shown first";
    EXPECT_FALSE(exit.Group()->Interactable());
    Settle();
    EXPECT_TRUE(Shown(s.Latest("Welcome")));
    EXPECT_TRUE(Shown(s.Latest("Play")));
    EXPECT_TRUE(Hidden(s.Latest("Exit")));
}

TEST_F(TitleScreen, toggling_twice_comes_back_to_the_play_panel)
{
    welcome.Show();
    Settle();
    welcome.Toggle();
    // The active panel changes at the call and not when the fades end, so a further toggle during
    // a fade already sees the new choice.
    EXPECT_FALSE(welcome.IsPlayActive());
    Settle();
    EXPECT_TRUE(Shown(s.Latest("Exit")));
    EXPECT_TRUE(Hidden(s.Latest("Play")));
    welcome.Toggle();
    EXPECT_TRUE(welcome.IsPlayActive());
    Settle();
    EXPECT_TRUE(Shown(s.Latest("Play")));
    EXPECT_TRUE(Hidden(s.Latest("Exit")));
}

// A double tap on the toggle: the panels reverse their fades half-way and the play panel ends up
// shown and tappable.
TEST_F(TitleScreen, toggling_twice_within_one_fade_leaves_the_play_panel_usable)
{
    welcome.Show();
    Settle();
    welcome.Toggle();
    s.Frames(8);
    // This comes before the first toggle's fades are over, so both panels have to drop their
    // running fade and turn back.
    welcome.Toggle();
    Settle();
    EXPECT_TRUE(Shown(s.Latest("Play")));
    EXPECT_TRUE(Hidden(s.Latest("Exit")));
}

TEST_F(TitleScreen, hiding_it_on_the_exit_panel_brings_the_play_panel_back_for_the_next_show)
{
    welcome.Show();
    Settle();
    welcome.ShowExit();
    Settle();
    // Hiding also switches the panels back, so the next Show needs no knowledge of which panel was
    // left open.
    welcome.Hide();
    EXPECT_TRUE(welcome.IsPlayActive());
    Settle();
    EXPECT_TRUE(Hidden(s.Latest("Welcome")));
    EXPECT_TRUE(Shown(s.Latest("Play"))) << "inside the hidden title screen";
    EXPECT_TRUE(Hidden(s.Latest("Exit")));
    welcome.Show();
    Settle();
    EXPECT_TRUE(Shown(s.Latest("Welcome")));
    EXPECT_TRUE(Shown(s.Latest("Play")));
}

TEST_F(TitleScreen, exit_asks_the_application_to_quit)
{
    EXPECT_FALSE(s.run.Engine().QuitRequested());
    welcome.Exit();
    // Exit only raises a request on the engine; the process goes on running, which is what lets
    // the test read the flag.
    EXPECT_TRUE(s.run.Engine().QuitRequested());
}

} // namespace
} // namespace interface_tests
