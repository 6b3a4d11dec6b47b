// Navigation between the top-level screens on a stepped clock: who fades when, the gap between
// the screens left and the one arriving, overlapping moves, and the camera colour following.
#include "engine/ui/Camera.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/CameraInterface.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/PreviewInterface.h"
#include "game/Interface/RateAppInterface.h"
#include "game/Interface/SelectorInterface.h"
#include "game/Interface/SettingsInterface.h"
#include "game/Interface/WelcomeInterface.h"
#include "game/Library/Library.h"
#include "game/RateApp/RateApp.h"
#include "tests/game/Interface/FadingScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using engine::Color;
using Quillmere::Interface::CameraInterface;
using Quillmere::Interface::GameplayInterface;
using Quillmere::Interface::InterfaceBase;
using Quillmere::Interface::MenuInterface;
using Quillmere::Interface::PreviewInterface;
using Quillmere::Interface::SelectorInterface;
using Quillmere::Interface::SettingsInterface;
using Quillmere::Interface::WelcomeInterface;
using Quillmere::Library::Library;
using Quillmere::Library::Rounds::Round;
using Quillmere::Library::Rounds::RoundStatistics;

namespace interface_tests {
namespace {

// Full red against full blue: the red channel alone tells how far a change towards the title
// colour has come, 0 at the start and 1 at the end.
constexpr Color TitleColor{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color OtherColor{0.0f, 0.0f, 1.0f, 1.0f};
// The four screens that the moves swap. The preview and the title's two parts are left out because
// they follow other rules.
const std::vector<std::string> TopLevel = {"Gameplay", "Selector", "Settings", "Welcome"};

// Every screen navigation knows, the camera and the navigation itself, wired as the scene does.
// Unless told otherwise the navigation has started and its opening move is over: the title screen
// is shown and everything else hidden.
class Menu
{
public:
    // Declared first, because the initialisers of the members below add their screens and objects
    // to it.
    FadingScreens s;
    GameplayInterface& gameplay = s.AddScreen<GameplayInterface>("Gameplay", false);
    SelectorInterface& selector = s.AddScreen<SelectorInterface>("Selector", false);
    SettingsInterface& settings = s.AddScreen<SettingsInterface>("Settings", false);
    WelcomeInterface& welcome = s.AddScreen<WelcomeInterface>("Welcome", false);
    // Play and Exit are plain screens given to the title screen, which brings them in along with
    // itself.
    InterfaceBase& play = s.AddScreen<InterfaceBase>("Play", false);
    InterfaceBase& exit = s.AddScreen<InterfaceBase>("Exit", false);
    PreviewInterface& preview = s.AddScreen<PreviewInterface>("Preview", false);
    engine::Camera& camera = *s.run.Scene().CreateObject("Camera").AddComponent<engine::Camera>();
    CameraInterface& cameraColour = *camera.Object().AddComponent<CameraInterface>();
    MenuInterface& menu = *s.run.Scene().CreateObject("MenuInterface").AddComponent<MenuInterface>();

    // Pass false to observe the opening move itself; the screens are then wired but no frame has
    // run.
    explicit Menu(bool started = true)
    {
        welcome.SetPlay(&play);
        welcome.SetExit(&exit);
        cameraColour.SetCamera(&camera);
        cameraColour.SetWelcomeColor(TitleColor);
        cameraColour.SetGameplayColor(OtherColor);
        menu.SetGameplay(&gameplay);
        menu.SetSelector(&selector);
        menu.SetSettings(&settings);
        menu.SetWelcome(&welcome);
        menu.SetPreview(&preview);
        menu.SetCamera(&cameraColour);
        // Records the background colour along with the screens' samples. The lambda captures
        // `this`, so a Menu must not be moved after construction.
        s.Watch("Camera", [this] { return camera.BackgroundColor(); });
        if (started) {
            s.StartClock();
            // The opening move ends at 1.1 s, a 0.6 s wait and a 0.5 s fade, so 1.5 s leaves room
            // to spare.
            s.RunUntil(1.5);
        }
        // Starts the clock again, so the moments in a test count from its own first action and not
        // from the opening move.
        s.StartClock();
    }

    // Finds a screen by the name of its object and throws on an unknown name, so a typing error in
    // a test cannot pass silently.
    InterfaceBase& Screen(const std::string& name)
    {
        for (InterfaceBase* screen : std::initializer_list<InterfaceBase*>{&gameplay, &selector, &settings,
                                                                           &welcome, &play, &exit, &preview})
            if (screen->Object().Name() == name)
                return *screen;
        throw std::invalid_argument(name);
    }
    // The first moment the camera colour differs from the one before.
    double FirstColourChange() const
    {
        // Compares neighbours from the second sample on, so an empty or one-sample record gives
        // -1, the same answer as a colour that stayed put.
        const auto& colours = s.Colors("Camera");
        for (size_t i = 1; i < colours.size(); ++i)
            if (!(colours[i].second == colours[i - 1].second))
                return colours[i].first;
        return -1.0;
    }
    // The first moment the camera shows `colour` after `after` seconds.
    double FirstColour(Color colour, double after = 0.0) const
    {
        // Compares exactly, so a colour that is merely close does not count. `after` skips the
        // start of a record, where the camera may already show the colour asked for. Gives -1 if
        // it is not found.
        for (const auto& [time, c] : s.Colors("Camera"))
            if (time > after && c == colour)
                return time;
        return -1.0;
    }
    // The largest change of one channel from one frame to the next: a colour change that jumps
    // shows here.
    float LargestColourStep() const
    {
        // Takes the largest of the red, green and blue differences, not their sum: from red 0.50,
        // blue 0.50 to red 0.55, blue 0.45 counts as 0.05. Alpha is not compared.
        const auto& colours = s.Colors("Camera");
        float largest = 0.0f;
        for (size_t i = 1; i < colours.size(); ++i) {
            const Color& a = colours[i - 1].second;
            const Color& b = colours[i].second;
            largest = std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
        return largest;
    }
};

// With the default sine in-out fade of 0.5 s, one channel moves at most π/2 of its distance per
// half-second, that is about 0.05 of a full change per frame of 1/64 s.
constexpr float SmoothStep = 0.06f;

// The answered flag is put into the statistics before the round receives them, so the round has
// its state from the start.
std::unique_ptr<Round> MakeRound(const std::string& id, bool answered)
{
    auto round = std::make_unique<Round>(id);
    auto stats = std::make_shared<RoundStatistics>(id);
    stats->SetIsAnswered(answered);
    round->SetStatistics(stats);
    return round;
}

// A pack of two rounds, the first answered.
void FillPack(Library& pack)
{
    // The answered round comes first, so continuing and starting over lead to different rounds:
    // R-2 and R-1.
    pack.SetID("Pack");
    std::vector<std::unique_ptr<Round>> rounds;
    rounds.push_back(MakeRound("R-1", true));
    rounds.push_back(MakeRound("R-2", false));
    pack.SetRounds(std::move(rounds));
}

TEST(Navigation, on_start_it_hides_the_top_level_screens_and_brings_in_the_title_after_the_interval)
{
    // Not started, so that the opening move takes place under the test's own clock.
    Menu m(false);
    for (const char* name : {"Gameplay", "Selector", "Preview"})
        FadingScreens::SetCondition(m.Screen(name), true);
    // The opposite of the title colour; otherwise the opening move would change nothing on the
    // camera and its timing could not be seen.
    m.camera.SetBackgroundColor(OtherColor);

    // One frame is enough to take away interaction, while the screens go on blocking input during
    // their fade, so clicks cannot reach what lies beneath.
    m.s.Frames(1);
    for (const char* name : {"Gameplay", "Selector"}) {
        EXPECT_FALSE(m.s.Latest(name).interactable) << name << " is left in the first frame";
        EXPECT_TRUE(m.s.Latest(name).blocks) << name;
    }
    m.s.RunUntil(1.5);
    EXPECT_MOMENT(m.s.FirstTime("Gameplay", Hidden), 0.5);
    EXPECT_MOMENT(m.s.FirstTime("Selector", Hidden), 0.5);
    EXPECT_TRUE(Hidden(m.s.Latest("Settings"))) << "a hidden screen is hidden again";
    // Blocking input marks the start of the fade-in at 0.6 s; the half-second fade then ends at
    // 1.1 s. The camera keeps the same two moments.
    EXPECT_MOMENT(m.s.FirstTime("Welcome", [](const Sample& x) { return x.blocks; }), 0.6);
    EXPECT_MOMENT(m.s.FirstTime("Welcome", Shown), 1.1);
    EXPECT_TRUE(Shown(m.s.Latest("Play")));
    EXPECT_MOMENT(m.FirstColourChange(), 0.6);
    EXPECT_MOMENT(m.FirstColour(TitleColor), 1.1);
    // Looks at each recorded frame, since a preview that was hidden and shown again would look
    // right at the end. The assertion stops at the first bad frame.
    for (const Sample& sample : m.s.Samples("Preview"))
        ASSERT_TRUE(Shown(sample)) << "navigation never touches the preview, at " << sample.time;
}

// Each move: step 1 on the next frame hides the screens left, in the order of the table; step 2,
// 0.6 s later, shows the target and then turns the camera. Screens neither left nor shown, and the
// preview, are not touched.
TEST(Navigation, each_move_leaves_its_screens_at_once_and_brings_in_its_target_after_the_interval)
{
    // One row of the table: the call to make, the screens it has to hide, the screen it has to
    // show and the colour the camera ends on.
    struct Move
    {
        const char* name;
        std::function<void(MenuInterface&)> go;
        std::vector<std::string> leaving;
        std::string target;
        Color colour;
    };
    // Each row leaves the three top-level screens other than its target, and the title colour
    // belongs to ShowWelcome alone. ShowGameplay gets a null pack because just the screens and
    // their timing matter here.
    const std::vector<Move> moves = {
        {"ShowWelcome",
         [](MenuInterface& n) { n.ShowWelcome(); },
         {"Gameplay", "Selector", "Settings"},
         "Welcome",
         TitleColor},
        {"ShowSelector",
         [](MenuInterface& n) { n.ShowSelector(); },
         {"Gameplay", "Settings", "Welcome"},
         "Selector",
         OtherColor},
        {"ShowSettings",
         [](MenuInterface& n) { n.ShowSettings(); },
         {"Gameplay", "Selector", "Welcome"},
         "Settings",
         OtherColor},
        {"ShowGameplay",
         [](MenuInterface& n) { n.ShowGameplay(nullptr, false); },
         {"Selector", "Settings", "Welcome"},
         "Gameplay",
         OtherColor},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        // A new Menu for each move, so neither samples nor screen states carry over from the row
        // before.
        Menu m;
        // Shows every top-level screen except the target, so each screen to be left has a fade to
        // measure and the target has to come in from hidden.
        for (const std::string& name : TopLevel)
            FadingScreens::SetCondition(m.Screen(name), name != move.target);
        FadingScreens::SetCondition(m.preview, true);
        // Starts from the colour the move does not end on, so that there is a change to time.
        const Color from = move.colour == TitleColor ? OtherColor : TitleColor;
        m.camera.SetBackgroundColor(from);

        // The call only starts the timeline. Until a frame has run, the screens to be left still
        // take input and the target still does not, which the loop below checks with one
        // comparison.
        move.go(m.menu);
        for (const std::string& name : TopLevel)
            EXPECT_EQ(m.Screen(name).Group()->Interactable(), name != move.target)
                << name << ": nothing before a frame";

        m.s.Frames(1);
        // The first frame turns interaction off but leaves alpha at 1; the fade itself begins to
        // show on the frame after.
        for (const std::string& name : move.leaving) {
            EXPECT_FALSE(m.s.Latest(name).interactable) << name << " is left on the first frame";
            EXPECT_EQ(m.s.Latest(name).alpha, 1.0f) << name << " starts to fade on the next";
        }

        m.s.RunUntil(1.5);
        // Keeps the latest moment at which a leaving screen was gone, so the gap is measured
        // against the slowest of the three.
        double lastGone = 0.0;
        for (const std::string& name : move.leaving) {
            double gone = m.s.FirstTime(name, Hidden);
            EXPECT_MOMENT(gone, 0.5);
            lastGone = std::max(lastGone, gone);
        }
        double appears = m.s.FirstAlphaChange(move.target);
        EXPECT_MOMENT(m.s.FirstTime(move.target, [](const Sample& x) { return x.blocks; }), 0.6);
        EXPECT_MOMENT(appears, 0.6);
        // 0.6 s less 0.5 s is 0.1 s. Both moments are read from whole frames of 1/64 s, so the
        // difference may be off by two frames, about 0.03 s.
        EXPECT_NEAR(appears - lastGone, 0.1, 2 * Frame)
            << "the screens left are gone 0.1 s before the target shows";
        EXPECT_MOMENT(m.s.FirstTime(move.target, Shown), 1.1);
        for (const Sample& sample : m.s.Samples("Preview"))
            ASSERT_TRUE(Shown(sample)) << "the preview stays, at " << sample.time;

        EXPECT_MOMENT(m.FirstColourChange(), 0.6);
        EXPECT_MOMENT(m.FirstColour(move.colour), 1.1);
        EXPECT_EQ(m.camera.BackgroundColor(), move.colour);
        // A full change over 0.5 s takes 32 frames, about 0.031 a frame on average and about 0.049
        // at the steepest point of the sine, so a smooth change stays under 0.06 and a jump does
        // not.
        EXPECT_LT(m.LargestColourStep(), SmoothStep);
    }
}

TEST(Navigation, the_pack_list_asks_for_a_rating_and_clears_the_played_pack_before_its_timeline)
{
    Menu m;
    auto& prompt = m.s.AddScreen<Quillmere::Interface::RateAppInterface>("RatePrompt", false);
    auto* rate = m.s.run.Scene().CreateObject("RateApp").AddComponent<Quillmere::RateApp::RateApp>();
    // With a maximum of 0 the prompt is due on the first request, so a single ShowSelector is
    // enough to bring it up.
    rate->SetCountMax(0);
    rate->SetInterface(&prompt);
    auto* flow = m.gameplay.Object().AddComponent<Quillmere::Gameplay::Gameplay>();
    m.gameplay.SetGameplay(flow);
    Library pack;
    FillPack(pack);
    // Gives the flow a pack before the move; the assertion below makes sure there is something to
    // clear.
    flow->PreparePackage(&pack, true);
    ASSERT_EQ(flow->CurrentLibrary(), &pack);
    FadingScreens::SetCondition(m.gameplay, true);
    FadingScreens::SetCondition(m.welcome, false);

    m.menu.ShowSelector();
    // These three checks run before any frame, which separates what ShowSelector does during the
    // call from what its timeline does later.
    EXPECT_TRUE(prompt.Group()->BlocksInput()) << "the rate prompt starts fading in over everything at once";
    EXPECT_EQ(flow->CurrentLibrary(), nullptr) << "the round flow's pack is cleared at once";
    EXPECT_TRUE(m.gameplay.Group()->Interactable()) << "the gameplay screen is left on the next frame";
    m.s.Frames(1);
    EXPECT_FALSE(m.s.Latest("Gameplay").interactable);
    m.s.RunUntil(1.5);
    EXPECT_MOMENT(m.s.FirstTime("Gameplay", Hidden), 0.5);
    EXPECT_MOMENT(m.s.FirstTime("Selector", Shown), 1.1);
    EXPECT_TRUE(Shown(m.s.Latest("RatePrompt"))) << "no move hides the prompt";
}

TEST(Navigation, the_gameplay_move_hands_its_pack_over_only_in_step_two)
{
    // Both modes share the timing and differ in the round they open, so one body covers them.
    for (bool continuePackage : {true, false}) {
        SCOPED_TRACE(continuePackage ? "continue" : "from the start");
        Menu m;
        auto* flow = m.gameplay.Object().AddComponent<Quillmere::Gameplay::Gameplay>();
        m.gameplay.SetGameplay(flow);
        Library pack;
        FillPack(pack);

        m.menu.ShowGameplay(&pack, continuePackage);
        // Checks one frame on either side of 0.6 s, about 0.584 s and 0.616 s: no pack before, the
        // pack after. This ties the handover to the step that shows the target.
        m.s.RunUntil(0.6 - Frame);
        EXPECT_EQ(flow->CurrentLibrary(), nullptr);
        m.s.RunUntil(0.6 + Frame);
        EXPECT_EQ(flow->CurrentLibrary(), &pack);
        // Asserted, because the next line dereferences the round.
        ASSERT_NE(flow->CurrentRound(), nullptr);
        EXPECT_EQ(flow->CurrentRound()->ID(), continuePackage ? "R-2" : "R-1")
            << "continuing skips the answered round, starting over resets it";
    }
}

TEST(Navigation, the_preview_opens_at_once_over_the_current_screen)
{
    Menu m;
    Library pack;
    // The title screen is still showing from the Menu's opening move, so it is the screen beneath
    // that must stay.
    m.menu.ShowPreview(&pack);
    EXPECT_TRUE(m.preview.Group()->BlocksInput()) << "no timeline, no interval";
    m.s.RunUntil(1.0);
    EXPECT_MOMENT(m.s.FirstTime("Preview", Shown), 0.5);
    EXPECT_TRUE(Shown(m.s.Latest("Welcome"))) << "the screen beneath stays";
    // -1 is the answer for no change at all: opening the preview leaves the camera alone.
    EXPECT_EQ(m.FirstColourChange(), -1.0);
}

// The title, then the pack list a quarter of a second later: both timelines run all their steps,
// so both screens come in, and the camera turns back from the colour it had reached.
TEST(Navigation, a_move_started_inside_another_runs_alongside_it_and_the_camera_turns_where_it_is)
{
    Menu m;
    // Puts the gameplay screen in place of the title, so both moves have it to leave and the title
    // has to fade in.
    FadingScreens::SetCondition(m.welcome, false);
    FadingScreens::SetCondition(m.gameplay, true);
    m.camera.SetBackgroundColor(OtherColor);

    m.menu.ShowWelcome();
    m.s.RunUntil(0.25);
    // The second timeline starts at 0.25 s, so its fade-outs end at 0.75 s, its target starts at
    // 0.85 s and is fully shown at 1.35 s. The first timeline keeps its own moments of 0.6 s and
    // 1.1 s.
    m.menu.ShowSelector();
    m.s.RunUntil(2.0);

    // Left by both moves: the second fade-out goes on from the alpha the first had reached.
    EXPECT_MOMENT(m.s.FirstTime("Gameplay", Hidden), 0.75);
    EXPECT_MOMENT(m.s.FirstTime("Welcome", Shown), 1.1); // the first move still brings in its target
    EXPECT_MOMENT(m.s.FirstTime("Selector", Shown), 1.35);
    EXPECT_TRUE(Shown(m.s.Latest("Welcome")));
    EXPECT_TRUE(Shown(m.s.Latest("Selector")));

    // Towards the title colour from 0.6 s, back towards the other from 0.85 s.
    const auto& colours = m.s.Colors("Camera");
    // Red rises while the camera heads for the title colour and falls once it turns back, so the
    // sample with the most red marks the turn.
    auto turn = std::max_element(colours.begin(), colours.end(),
                                 [](const auto& a, const auto& b) { return a.second.r < b.second.r; });
    EXPECT_NEAR(turn->first, 0.85, 2 * Frame);
    // At 0.85 s the first change has run 0.25 s of its 0.5 s. The sine in-out curve is at one half
    // there, so red should be near 0.5.
    EXPECT_GT(turn->second.r, 0.3f) << "the first change was under way";
    EXPECT_LT(turn->second.r, 0.7f) << "and was stopped before its end";
    EXPECT_EQ(m.FirstColour(TitleColor), -1.0) << "never reached";
    // The camera shows this colour from the start until 0.6 s, so the search begins at 0.7 s, when
    // the change is under way, to find the return and not the beginning.
    EXPECT_MOMENT(m.FirstColour(OtherColor, 0.7), 1.35);
    EXPECT_LT(m.LargestColourStep(), SmoothStep) << "no jump where the second change takes over";
}

TEST(Navigation, the_title_asked_for_twice_comes_in_once_more_and_its_colour_goes_on_from_where_it_was)
{
    Menu m;
    FadingScreens::SetCondition(m.welcome, false);
    m.camera.SetBackgroundColor(OtherColor);

    m.menu.ShowWelcome();
    m.s.RunUntil(0.25);
    // The repeated call starts a second timeline beside the first. Its second step comes at 0.85
    // s, in the middle of the title's first fade-in.
    m.menu.ShowWelcome();
    m.s.RunUntil(2.0);

    EXPECT_TRUE(Shown(m.s.Latest("Welcome")));
    EXPECT_TRUE(Shown(m.s.Latest("Play")));
    // The first change would have ended at 1.1 s; the second starts from its colour at 0.85 s
    // and takes its own half second.
    EXPECT_MOMENT(m.FirstColour(TitleColor), 1.35);
    EXPECT_LT(m.LargestColourStep(), SmoothStep);
    // 1.35 s and not 1.1 s: the second fade-in takes over at 0.85 s and needs its own half second.
    EXPECT_MOMENT(m.s.FirstTime("Welcome", Shown), 1.35);
}

TEST(CameraColour, a_change_stops_the_one_in_progress_where_it_is)
{
    // Uses the camera component alone, without navigation, so the changes start at the call itself
    // and no interval has to be counted.
    testing_support::HeadlessRun run;
    auto& object = run.Scene().CreateObject("Camera");
    auto* camera = object.AddComponent<engine::Camera>();
    auto* colour = object.AddComponent<CameraInterface>();
    colour->SetCamera(camera);
    colour->SetWelcomeColor(TitleColor);
    colour->SetGameplayColor(OtherColor);
    // One second and a linear ease make progress equal to frames over 64, so the expected colours
    // can be worked out by hand.
    colour->SetDuration(1.0f);
    colour->SetEase(engine::Ease::Linear);
    camera->SetBackgroundColor(OtherColor);

    colour->ColorWelcome();
    // 32 frames of 1/64 s are half a second, half of the change. The fractions used here are exact
    // in binary, so the colours can be compared without a tolerance.
    for (int i = 0; i < 32; ++i)
        run.Step(Frame);
    EXPECT_EQ(camera->BackgroundColor(), (Color{0.5f, 0.0f, 0.5f, 1.0f})) << "half-way, linear, over 1 s";
    colour->ColorGameplay();
    // 16 frames are a quarter of the second change. From red 0.5 towards 0 that gives 0.375, and
    // from blue 0.5 towards 1 it gives 0.625; starting from the title colour, red would be 0.75.
    for (int i = 0; i < 16; ++i)
        run.Step(Frame);
    EXPECT_EQ(camera->BackgroundColor(), (Color{0.375f, 0.0f, 0.625f, 1.0f}))
        << "a quarter of the way from the colour reached, not from the title colour";
    // 48 frames of the second change are left, so 64 run past its end and also show that the
    // colour stays there.
    for (int i = 0; i < 64; ++i)
        run.Step(Frame);
    EXPECT_EQ(camera->BackgroundColor(), OtherColor);
}

TEST(CameraColour, without_a_camera_nothing_changes)
{
    testing_support::HeadlessRun run;
    // No SetCamera call here: both colour changes must cope with a missing camera.
    auto* colour = run.Scene().CreateObject("Colour").AddComponent<CameraInterface>();
    colour->ColorWelcome();
    colour->ColorGameplay();
    // Lets a second pass after the calls, so that a message logged by a later frame would be
    // caught as well as one logged at once.
    run.Advance(1.0);
    EXPECT_TRUE(run.Log().All().empty());
}

} // namespace
} // namespace interface_tests
