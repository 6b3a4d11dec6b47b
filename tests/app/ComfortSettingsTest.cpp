// The comfort settings as a player meets them: every row of the settings screen takes effect on
// the next frame, in the whole game, by tap and by keyboard.
#include "app/Palette.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/ui/Image.h"
#include "game/Common/SoundController.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Settings/Comfort.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

using app_tests::WholeGame;
using Quillmere::Settings::Comfort;

namespace {

// Plays a whole game and checks what the settings rows change in it: source volumes, the canvas
// text scale, the answer tints and the reveal lengths. A test opens the settings screen, presses a
// row and then runs a frame before it reads the result, since a press is expected to show on the
// next frame and not within the press itself. Sound is read at two places, the volumes of the
// controller's sources and the play records of the backend, so a level that stops halfway is
// noticed. The fixture owns the game, so each test starts from a new one.
class ComfortSettings : public ::testing::Test
{
protected:
    void OpenSettings()
    {
        game.Press("WelcomeInterface/Play/SettingsButton");
        game.RunUntil([&] { return game.Clickable("SettingsInterface/Back"); });
    }
    // The cast is unchecked, so it holds only while the game under test runs on the recording
    // backend.
    engine::RecordingAudioBackend& Audio()
    {
        return *static_cast<engine::RecordingAudioBackend*>(
            game.Session().Engine().Service<engine::AudioBackend>());
    }
    // Gives the first record whose clip name contains "Music" and that still plays, or null when
    // there is none, so callers have to test the result.
    const engine::RecordingAudioBackend::Record* Music()
    {
        for (const auto& play : Audio().Plays())
            if (play.clip.find("Music") != std::string::npos && play.playing)
                return &play;
        return nullptr;
    }

    WholeGame game;
};

TEST_F(ComfortSettings, TheMusicAndEffectsLevelsScaleTheirOwnSourcesInTheMix)
{
    OpenSettings();
    // The full volumes are read before any press because later expectations are fractions of them;
    // the test then needs no knowledge of the scene's own mix.
    const float musicFull = SoundController::Instance()->MusicSource()->Volume();
    const float effectsFull = SoundController::Instance()->EfxSource()->Volume();
    // Each press takes off ten points: 100, 90, 80, 70.
    for (int i = 0; i < 3; ++i)
        game.Press("SettingsInterface/Rows/Music/Minus");
    game.Run(WholeGame::Frame);
    EXPECT_EQ(game.Text("SettingsInterface/Rows/Music/Level"), "70%");
    EXPECT_NEAR(SoundController::Instance()->MusicSource()->Volume(), musicFull * 0.7f, 1e-4f);
    // With no music playing this part is skipped, and the source volume above is the remaining
    // proof.
    if (const auto* music = Music()) {
        EXPECT_NEAR(music->volume, musicFull * 0.7f, 1e-4f) << "the music already playing follows at once";
    }
    EXPECT_NEAR(SoundController::Instance()->EfxSource()->Volume(), effectsFull, 1e-4f)
        << "the effects keep their level";

    // Five steps bring the effects from 100% to 50%, a different figure from the music's 70%, so
    // mixed-up levels would show.
    for (int i = 0; i < 5; ++i)
        game.Press("SettingsInterface/Rows/Effects/Minus");
    game.Run(WholeGame::Frame);
    // The count is taken before the press so that the assertion below proves back() is a new
    // sound; it also keeps back() from being called on an empty list.
    const size_t before = Audio().Plays().size();
    game.Press("SettingsInterface/Rows/Palette"); // any control clicks audibly
    game.Run(WholeGame::Frame);
    ASSERT_GT(Audio().Plays().size(), before);
    EXPECT_NEAR(Audio().Plays().back().volume, effectsFull * 0.5f, 1e-4f) << Audio().Plays().back().clip;
    EXPECT_NEAR(SoundController::Instance()->MusicSource()->Volume(), musicFull * 0.7f, 1e-4f);
}

TEST_F(ComfortSettings, TheTextSizeRowGrowsEveryTextOfTheCanvasOnTheNextFrame)
{
    OpenSettings();
    auto& canvas = game.Get<engine::Canvas>("Canvas");
    EXPECT_FLOAT_EQ(canvas.TextScale(), 1.0f);
    game.Press("SettingsInterface/Rows/TextSize");
    game.Run(WholeGame::Frame);
    EXPECT_FLOAT_EQ(canvas.TextScale(), 1.25f);
    EXPECT_EQ(game.Text("SettingsInterface/Rows/TextSize/TextSizeValue"), "125%");
    // Together with the first press this makes three, after which the scale is 1.0 again: the row
    // wraps around instead of stopping at its largest size.
    game.Press("SettingsInterface/Rows/TextSize");
    game.Press("SettingsInterface/Rows/TextSize");
    game.Run(WholeGame::Frame);
    EXPECT_FLOAT_EQ(canvas.TextScale(), 1.0f);
}

TEST_F(ComfortSettings, TheSafePaletteRecoloursTheAnswersAndTurnsBackExactly)
{
    OpenSettings();
    // The tints belong to the gameplay screen, which is not the one open here; the same two
    // components are read again after each press, so the recolouring has to reach screens in the
    // background.
    auto& cardA = game.Get<engine::Image>("GameplayInterface/TopButton");
    auto& panelB = game.Get<engine::Image>("GameplayInterface/LeftRect");
    // Asserted, because turning back exactly means nothing unless the ordinary colours were there
    // to begin with.
    ASSERT_EQ(cardA.Tint(), app::Palette::Coral);
    ASSERT_EQ(panelB.Tint(), app::Palette::Teal);
    game.Press("SettingsInterface/Rows/Palette");
    game.Run(WholeGame::Frame);
    EXPECT_EQ(cardA.Tint(), app::Palette::SafeA);
    EXPECT_EQ(panelB.Tint(), app::Palette::SafeB);
    EXPECT_TRUE(game.Object("SettingsInterface/Rows/Palette/Box/PaletteTick").Active());
    game.Press("SettingsInterface/Rows/Palette");
    game.Run(WholeGame::Frame);
    EXPECT_EQ(cardA.Tint(), app::Palette::Coral);
    EXPECT_EQ(panelB.Tint(), app::Palette::Teal);
}

TEST_F(ComfortSettings, ReducedMotionShortensTheRevealButNotTheScreenFades)
{
    OpenSettings();
    auto& gameplay = game.Get<Quillmere::Interface::GameplayInterface>("GameplayInterface");
    // Both lengths come from the running scene before the switch, so they serve as the base for
    // the shortened value and for the restored one.
    const float stats = gameplay.DurationStats();
    const float fade = gameplay.Duration();
    game.Press("SettingsInterface/Rows/Motion");
    game.Run(WholeGame::Frame);
    EXPECT_FLOAT_EQ(gameplay.DurationStats(), stats * Comfort::ReducedMotionFactor);
    EXPECT_FLOAT_EQ(gameplay.DurationStart(), 1.0f * Comfort::ReducedMotionFactor);
    EXPECT_FLOAT_EQ(gameplay.Duration(), fade) << "screen fades keep their fixed length";

    // In play: after an answer the buttons are back once both phases of the shorter reveal ran.
    game.Press("SettingsInterface/Back");
    game.OpenPackList();
    const std::string pack = game.UnlockedPacks().front()->ID();
    game.StartPack(pack);
    game.Press("GameplayInterface/TopButton");
    // The reveal has two phases of the reduced length each, hence the factor 2.0; the two extra
    // frames below leave room for stepping in whole frames.
    const double reveal = 2.0 * stats * Comfort::ReducedMotionFactor;
    game.Run(reveal + 2 * WholeGame::Frame);
    EXPECT_TRUE(game.Clickable("GameplayInterface/TopButton"));

    game.Press("GameplayInterface/BackButton");
    game.RunUntil([&] { return game.Alpha("SelectorInterface") >= 1.0f; });
    // Switched directly, since the settings screen is closed by now; a frame must still run before
    // the screen has its own length again.
    Comfort::ToggleReducedMotion();
    game.Run(WholeGame::Frame);
    EXPECT_FLOAT_EQ(gameplay.DurationStats(), stats) << "turned off, the scene's own length is back";
}

TEST_F(ComfortSettings, EveryComfortControlIsReachedAndPressedWithTheKeyboard)
{
    OpenSettings();
    std::vector<std::string> visited;
    // Twenty presses bound the walk, so a focus order that never reaches Effects/Plus ends the
    // loop and then fails on the missing rows. The parent is tested for null before its name is
    // compared, because Plus exists in the Music row too.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(game.Key("Tab")) << ::testing::PrintToString(visited);
        game.Run(WholeGame::Frame);
        engine::SceneObject* focused = game.Session().Focus().Focused(game.Scene());
        ASSERT_NE(focused, nullptr);
        visited.push_back(focused->Path());
        if (focused->Name() == "Plus" && focused->Parent() && focused->Parent()->Name() == "Effects")
            break;
    }
    auto reached = [&](const std::string& tail) {
        return std::any_of(visited.begin(), visited.end(),
                           [&](const std::string& path) { return path.ends_with(tail); });
    };
    for (const char* tail : {"Rows/TextSize", "Rows/Palette", "Rows/Motion", "Rows/Music/Minus",
                             "Rows/Music/Plus", "Rows/Effects/Minus", "Rows/Effects/Plus"})
        EXPECT_TRUE(reached(tail)) << tail;
    // The walk stopped on Effects/Plus, so one step back must land on the control before it.
    ASSERT_TRUE(game.Key("ShiftTab")); // Effects/Minus
    game.Run(WholeGame::Frame);
    ASSERT_TRUE(game.Key("Enter"));
    game.Run(WholeGame::Frame);
    // One press of Minus from 100 leaves 90, which also proves that the step back landed on Minus
    // and not on another control.
    EXPECT_EQ(Comfort::Values().EffectsVolume(), 90);
}

} // namespace
