// Every screen at the largest text size, in both languages, drawn with the real fonts: each text
// stays inside its own box and inside the canvas, is not shrunk past the fitting floor, and no
// two texts of one screen run into each other. Frames are written to the build folder for a look.
#include "app/Palette.h"
#include "engine/render/SceneDrawer.h"
#include "engine/render/TextFit.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/Settings/Comfort.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using app_tests::WholeGame;

namespace {

// One text as it lies on the canvas, in canvas units with y running down from the top. The box is
// the measured extent of the words, not the label's rectangle, so roomy rectangles may cross as
// long as their words do not.
struct Ink
{
    std::string path;
    std::string screen; // the element under the canvas it belongs to
    engine::CanvasRect box;
};

// Climbs from the text towards the root and stops at the first match: the banner's own name, or
// the element whose parent carries the canvas. The banner is tested first on each step, so its
// texts are never counted with the screen that holds it. An object with no canvas above it gives
// an empty name.
std::string ScreenOf(engine::SceneObject& object)
{
    // The results banner opens over the gameplay screen as a screen of its own.
    for (engine::SceneObject* at = &object; at; at = at->Parent()) {
        if (at->Name() == "HeaderPreview")
            return "HeaderPreview";
        if (at->Parent() && at->Parent()->GetComponent<engine::Canvas>())
            return at->Name();
    }
    return {};
}

// Two boxes overlap only when they cut into each other by more than the slack on both axes. With a
// slack of 4, a box ending at x = 100 and one starting at 97 pass, since 101 is not below 100; one
// starting at 95 fails if their heights cross too.
bool Overlap(const engine::CanvasRect& a, const engine::CanvasRect& b, float slack)
{
    return a.x + slack < b.Right() && b.x + slack < a.Right() && a.y + slack < b.Bottom() &&
           b.y + slack < a.Bottom();
}

class LargeTextFit : public ::testing::TestWithParam<std::string>
{
protected:
    // The game already exists as a member when the size is set, so a frame is run after the change
    // and before a test starts.
    void SetUp() override
    {
        renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_NE(renderer, nullptr);
        Quillmere::Settings::Comfort::SetTextSize(150);
        game.Run(WholeGame::Frame);
    }

    // Draws the frame and checks the texts of every screen in front.
    void Check(const std::string& name)
    {
        SCOPED_TRACE(name);
        game.Session().Draw(*renderer);
        renderer->SavePng(std::string(DUALMIND_BINARY_DIR) + "/large-text-" + GetParam() + "-" + name +
                          ".png");
        std::vector<Ink> inks;
        for (engine::Canvas* canvas : engine::UiTree::Canvases(game.Scene())) {
            ASSERT_FLOAT_EQ(canvas->TextScale(), 1.5f);
            // The rectangles and the mapping read below are those of this layout, so it has to
            // come before the walk.
            engine::UiTree::Layout(*canvas);
            const float height = canvas->CurrentMapping().size.y;
            const float width = canvas->CurrentMapping().size.x;
            engine::UiTree::Walk(*canvas, [&](const engine::UiTree::Node& node) {
                const engine::Label* label = node.parts.label;
                // Texts that cannot be seen are left out, as they may share a place with a visible
                // one. The return ends only this node's visit, and the walk goes on.
                if (!label || !label->Enabled() || label->Text().empty() || node.alpha <= 0.01f ||
                    label->TextColor().a <= 0.01f)
                    return;
                // A clipped text lying wholly within its clip is still checked for fit and overlap
                // below.
                if (node.clipped) {
                    const engine::Rect& a = node.screenRect;
                    const engine::Rect& c = node.clipRect;
                    // A row partly or wholly scrolled out of its list is cut by the list's edge.
                    if (a.x < c.x || a.y < c.y || a.Max().x > c.Max().x || a.Max().y > c.Max().y)
                        return;
                }
                const std::string path = node.object->Path();
                // Turns a rectangle measured from the bottom edge into one measured from the top.
                // On a canvas 1920 high, a rectangle at y = 100 with height 80 gets y = 1920 - 180
                // = 1740.
                const engine::CanvasRect rect{node.canvasRect.x,
                                              height - (node.canvasRect.y + node.canvasRect.height),
                                              node.canvasRect.width, node.canvasRect.height};
                std::vector<engine::TextRun> runs;
                engine::TextStyle style = engine::SceneDrawer::LabelStyle(*label, canvas->TextScale(), runs);
                ASSERT_TRUE(style.shrinkToFit) << path << ": larger text must fit itself";
                // The size before fitting is kept for the floor check. The fitted size then
                // replaces it and shrinking is switched off, so that the measuring below takes
                // exactly that size.
                const float full = style.fontSize;
                style.fontSize = engine::TextFit::FontSize(*renderer, runs, rect, style);
                style.shrinkToFit = false;
                // The margin of one percent keeps a size that has landed on the floor from passing
                // through rounding. Were the floor half of a full size of 60, the fitted size
                // would have to exceed 30.3.
                EXPECT_GT(style.fontSize, full * engine::TextFit::SmallestScale * 1.01f)
                    << path << " '" << label->PlainText() << "' had to shrink to the floor";
                const engine::CanvasRect measured = renderer->MeasureText(runs, rect.w, style);
                EXPECT_LE(measured.w, rect.w + 2.0f) << path << " '" << label->PlainText() << "' is too wide";
                EXPECT_LE(measured.h, rect.h + 2.0f) << path << " '" << label->PlainText() << "' is too tall";
                // A clipped text is bounded by its clip, so only the others are held to the canvas
                // edges, with one unit allowed for rounding.
                if (!node.clipped) {
                    EXPECT_GE(rect.x, -1.0f) << path;
                    EXPECT_GE(rect.y, -1.0f) << path;
                    EXPECT_LE(rect.Right(), width + 1.0f) << path;
                    EXPECT_LE(rect.Bottom(), height + 1.0f) << path;
                }
                // Where the text's own box lies inside its rectangle.
                auto place = [](float start, float room, float size, int where) {
                    // Shares out the spare room by alignment. A text 300 wide centred in a
                    // rectangle at 100 that is 400 wide starts at 100 + 100 * 0.5 = 150.
                    return start + (room - size) * (where == 0 ? 0.0f : where == 1 ? 0.5f : 1.0f);
                };
                const int across = style.horizontal == engine::HorizontalAlignment::Left     ? 0
                                   : style.horizontal == engine::HorizontalAlignment::Center ? 1
                                                                                             : 2;
                const int down = style.vertical == engine::VerticalAlignment::Top      ? 0
                                 : style.vertical == engine::VerticalAlignment::Middle ? 1
                                                                                       : 2;
                inks.push_back({path,
                                ScreenOf(*node.object),
                                {place(rect.x, rect.w, measured.w, across),
                                 place(rect.y, rect.h, measured.h, down), measured.w, measured.h}});
            });
        }
        for (size_t i = 0; i < inks.size(); ++i) {
            // Starting at i + 1 compares each pair once and no text with itself.
            for (size_t j = i + 1; j < inks.size(); ++j) {
                // Screens may lie over one another, as the results do over the round, so only
                // texts of the same screen are compared.
                if (inks[i].screen == inks[j].screen) {
                    EXPECT_FALSE(Overlap(inks[i].box, inks[j].box, 4.0f))
                        << inks[i].path << " runs into " << inks[j].path;
                }
            }
        }
    }

    // GoogleTest sets the parameter before it constructs the fixture, which is why GetParam() can
    // be read in a member's initialiser.
    WholeGame game{WholeGame::Config{.language = GetParam()}};
    std::unique_ptr<engine::SdlRenderer> renderer;
};

// One pass through the game, in which each wait lets a transition end before the texts are
// measured. The order matters: a dialog or screen is closed again before the next one is opened
// from beneath it.
TEST_P(LargeTextFit, EveryScreenFitsItsTextsAtOneAndAHalfTimesTheSize)
{
    game.RunUntil([&] { return game.Clickable("WelcomeInterface/Play/PlayButton"); });
    Check("title");

    game.Press("WelcomeInterface/Play/ExitButton");
    game.RunUntil([&] { return game.Clickable("WelcomeInterface/Exit/CancelButton"); });
    Check("exit");
    game.Press("WelcomeInterface/Exit/CancelButton");

    game.Press("WelcomeInterface/Play/SettingsButton");
    game.RunUntil([&] { return game.Clickable("SettingsInterface/Back"); });
    Check("settings");
    game.Press("SettingsInterface/Back");

    game.OpenPackList();
    Check("packs");

    const std::string pack = game.UnlockedPacks().front()->ID();
    game.OpenPreview(pack);
    game.RunUntil([&] { return game.Clickable("PreviewInterface/Actions/Close"); });
    Check("preview");
    game.Press("PreviewInterface/Actions/Close");
    // The pack list has to be fully back before a pack is started from it.
    game.RunUntil([&] { return game.Alpha("SelectorInterface") >= 1.0f; });

    game.StartPack(pack);
    game.RunUntil([&] { return game.Clickable("GameplayInterface/TopButton"); });
    Check("round");
    game.Press("GameplayInterface/TopButton");
    // The first press reveals the round, and the button becoming clickable again marks the end of
    // that change.
    game.RunUntil([&] { return game.Clickable("GameplayInterface/TopButton"); });
    Check("revealed");
    game.Press("GameplayInterface/BackButton");
    game.RunUntil([&] { return game.Alpha("SelectorInterface") >= 1.0f; });

    game.FinishPack(pack);
    Check("results");
}

// The value serves both as the game's language and as part of the picture's name, so the two runs
// do not overwrite each other's frames.
INSTANTIATE_TEST_SUITE_P(BothLanguages, LargeTextFit, ::testing::Values("en", "ru"));

} // namespace
