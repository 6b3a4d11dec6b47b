// Every screen with the keyboard alone: Tab and the arrows move a visible focus ring over the
// controls a tap would press now, and Enter presses the focused one. And the window's size is
// remembered from one run to the next.
#include "app/WindowSizeMemory.h"
#include "engine/ads/TestAdsNetwork.h"
#include "tests/app/WholeGameFixture.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <fstream>

using app_tests::WholeGame;

namespace {

// Moves the focus with Tab until it rests on `path`; false when a whole round of the controls
// never reached it.
bool FocusOn(WholeGame& game, const std::string& path)
{
    SCOPED_TRACE(path);
    // For a path that does not exist the loop is never entered and the result is false.
    engine::SceneObject* target = game.Find(path);
    // Tab is pressed before the focus is compared, so a control that already has the focus is
    // found only after a full round. Sixty presses are the limit.
    for (int i = 0; i < 60 && target; ++i) {
        EXPECT_TRUE(game.Key("Tab"));
        if (game.Session().Focus().Focused(game.Scene()) == target)
            return true;
    }
    return false;
}

// The ring shows, and surrounds the focused control.
void ExpectRingAround(WholeGame& game, const std::string& path)
{
    // The ring is looked at after a frame has run, so that it has had the chance to follow the
    // last key press.
    game.Run(WholeGame::Frame);
    ASSERT_GT(game.Alpha("FocusRing/Top"), 0.0f) << "no ring over " << path;
    const engine::Rect ring = game.Get<engine::LayoutRect>("FocusRing").CanvasRect();
    const engine::Rect control = game.Get<engine::LayoutRect>(path).CanvasRect();
    // Strict comparisons on all four sides: a ring that merely coincides with an edge of the
    // control fails.
    EXPECT_LT(ring.Min().x, control.Min().x);
    EXPECT_LT(ring.Min().y, control.Min().y);
    EXPECT_GT(ring.Max().x, control.Max().x);
    EXPECT_GT(ring.Max().y, control.Max().y);
}

TEST(Keyboard, EveryScreenIsPlayedWithTabAndEnter)
{
    WholeGame game;
    game.RunUntil([&] { return game.Clickable("WelcomeInterface/Play/PlayButton"); });
    EXPECT_FLOAT_EQ(game.Alpha("FocusRing/Top"), 0.0f) << "no ring before the keyboard is used";

    ASSERT_TRUE(FocusOn(game, "WelcomeInterface/Play/PlayButton"));
    ExpectRingAround(game, "WelcomeInterface/Play/PlayButton");
    EXPECT_TRUE(game.Key("Enter"));
    game.Settle();
    // A pack row, reached with the arrows too.
    const std::string pack = game.UnlockedPacks().front()->ID();
    // The rows are named after the pack's id, and the wait lasts until the row can be tapped,
    // because focus goes only to controls that a tap would press.
    game.RunUntil([&] { return game.Clickable("Pack_" + pack); });
    ASSERT_TRUE(FocusOn(game, "Pack_" + pack));
    ExpectRingAround(game, "Pack_" + pack);
    EXPECT_TRUE(game.Key("Down"));
    EXPECT_TRUE(game.Key("Up"));
    // Down and then Up must cancel out, so the Enter that follows opens the pack the test chose.
    EXPECT_EQ(game.Session().Focus().Focused(game.Scene()), game.Find("Pack_" + pack));
    EXPECT_TRUE(game.Key("Enter"));
    game.RunUntil([&] { return game.Clickable("PreviewInterface/Actions/Start"); });

    // Start, then a round: the answers keep their keys, and the rest is reached by focus.
    ASSERT_TRUE(FocusOn(game, "PreviewInterface/Actions/Start"));
    EXPECT_TRUE(game.Key("Enter"));
    game.RunUntil([&] { return game.Clickable("GameplayInterface/TopButton"); });
    ASSERT_TRUE(FocusOn(game, "GameplayInterface/SkipButton"));
    EXPECT_TRUE(game.Key("Enter"));
    EXPECT_TRUE(game.RunUntil([&] { return game.Clickable("GameplayInterface/BotButton"); }));
    // The focus was last used on Skip, yet during a round the arrow answers instead of moving the
    // ring.
    EXPECT_TRUE(game.Key("Down")) << "Down still answers B";
}

TEST(Keyboard, SettingsTogglesContinueRestartAndDoubleAreReachable)
{
    WholeGame game;
    game.RunUntil([&] { return game.Clickable("WelcomeInterface/Play/PlayButton"); });
    ASSERT_TRUE(FocusOn(game, "WelcomeInterface/Play/SettingsButton"));
    EXPECT_TRUE(game.Key("Enter"));
    game.RunUntil([&] { return game.Clickable("SettingsInterface/Language"); });
    // The old text is kept and compared for change, so the check does not depend on which language
    // the game starts in. The sound switch below is tested the same way.
    const std::string before = game.Text("SettingsInterface/LanguageTextComp");
    ASSERT_TRUE(FocusOn(game, "SettingsInterface/Language"));
    EXPECT_TRUE(game.Key("Enter"));
    EXPECT_NE(game.Text("SettingsInterface/LanguageTextComp"), before) << "the language toggled";
    ASSERT_TRUE(FocusOn(game, "SettingsInterface/Sound"));
    const bool sound = Quillmere::Settings::Settings::AudioEnabled();
    EXPECT_TRUE(game.Key("Enter"));
    EXPECT_NE(Quillmere::Settings::Settings::AudioEnabled(), sound);

    // A second game with unplayed packs; the first one stays alive until the test ends.
    WholeGame fresh;
    const std::string pack = fresh.UnlockedPacks().front()->ID();
    fresh.OpenPackList();
    // Three answered rounds make the pack a started one before its preview opens, which is the
    // state in which Continue and Restart are offered.
    for (size_t i = 0; i < 3; ++i)
        fresh.Pack(pack).Rounds()[i]->SetIsAnswered(true);
    fresh.OpenPreview(pack);
    fresh.RunUntil([&] { return fresh.Clickable("PreviewInterface/Actions/Continue"); });
    // Continue and Restart are reached but not pressed, so the preview is still open and can be
    // closed below.
    EXPECT_TRUE(FocusOn(fresh, "PreviewInterface/Actions/Continue"));
    EXPECT_TRUE(FocusOn(fresh, "PreviewInterface/Actions/Restart"));
    fresh.Press("PreviewInterface/Actions/Close");
    // Waits until the preview has faded out completely before the pack is played to its end.
    fresh.RunUntil([&] { return fresh.Alpha("PreviewInterface") <= 0.0f; });
    fresh.FinishPack(pack);
    ASSERT_TRUE(FocusOn(fresh, "HeaderPreview/CollectAdsButton"));
    EXPECT_TRUE(fresh.Key("Enter"));
    fresh.Run(0.1);
    EXPECT_TRUE(fresh.Session().AdNetwork()->Overlay().FullScreen.has_value())
        << "Double shows its advertisement";
}

TEST(WindowSizeMemory, TheSizeComesBackAndAnythingOddIsIgnored)
{
    testing_support::TempFolder folder;
    app::WindowSizeMemory memory(folder.Path());
    EXPECT_FALSE(memory.Load().has_value()) << "nothing saved yet";
    ASSERT_TRUE(memory.Save({720, 1280}));
    auto size = memory.Load();
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 720);
    EXPECT_EQ(size->height, 1280);
    EXPECT_FALSE(memory.Save({10, 10})) << "no window is that small";

    // In order: an empty file, JSON cut short, an array in place of an object, a string in place
    // of a number, a width that is too small, and a width beyond the 32-bit range (99999999999
    // against 2147483647). Each must give no size.
    for (const char* text : {"", "{", "[720, 1280]", R"({"width": "720", "height": 1280})",
                             R"({"width": 20, "height": 1280})", R"({"width": 99999999999, "height": 1})"}) {
        SCOPED_TRACE(text);
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before Load reads it; truncation removes the previous case.
        std::ofstream(folder.File(app::WindowSizeMemory::FileName), std::ios::trunc) << text;
        EXPECT_FALSE(memory.Load().has_value());
    }
    EXPECT_FALSE(app::WindowSizeMemory("").Load().has_value()) << "no data folder, no memory";
}

} // namespace
