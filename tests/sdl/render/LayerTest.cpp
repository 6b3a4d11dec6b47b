// Frames started from a kept picture of earlier frames' first calls look exactly like frames
// drawn whole.
#include "engine/render/OverdrawCuller.h"
#include "tests/sdl/render/RenderFixture.h"

#include <fstream>

using namespace engine;
using namespace render_tests;

namespace {

// Each test draws a scene on the fixture's renderer, which carries state from frame to frame, and
// the same scene on a new renderer that has no earlier frames to draw from. Equal pictures show
// that the shortcuts change no pixel.
class LayerTest : public RenderTest
{
protected:
    void SetUp() override
    {
        // This override replaces the base's SetUp, which would not run unless called here.
        RenderTest::SetUp();
        std::ofstream(Resource("Coin.svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle cx="5" cy="5" r="5" fill="#fc0"/></svg>)";
    }

    // A screen of panels, texts and icons. `moved` shifts one icon in the middle of the frame by
    // that many canvas units; `title` is the text of the first call after the background.
    static void DrawScreen(Renderer& target, float moved, const std::string& title)
    {
        // The calls go through the culler rather than straight to the target, as does the start
        // and end of the frame.
        OverdrawCuller frame(target);
        frame.BeginFrame(Grey);
        TextStyle heading;
        heading.fontSize = 60;
        heading.color = White;
        frame.DrawText({{title, std::nullopt, 100, ""}}, CanvasRect{40, 40, 1000, 120}, heading);
        TextStyle body;
        body.fontSize = 36;
        body.color = Rgba{0.9f, 0.9f, 1.0f, 1.0f};
        for (int i = 0; i < 8; ++i) {
            const float y = 200 + i * 200.0f;
            frame.FillRoundedRect(CanvasRect{40, y, 1000, 180}, 28, Rgba{0.1f, 0.1f, 0.3f, 0.85f});
            // Row 4 holds the one icon that moves. The heading, four full rows and row 4's panel
            // come before it, 14 calls that stay the same however far it moves, so a picture of
            // them can be reused.
            frame.DrawImage("Coin", CanvasRect{60 + (i == 4 ? moved : 0.0f), y + 40, 96, 96});
            frame.DrawText({{"Row " + std::to_string(i) + " that wraps onto a second line of text",
                             std::nullopt, 100, ""}},
                           CanvasRect{180, y + 20, 820, 150}, body);
        }
        // The fill starts 20 units above the clip and runs past the bottom of the canvas, so the
        // clip has something to cut off.
        frame.PushClip(CanvasRect{0, 1800, 1080, 120});
        frame.FillRect(CanvasRect{0, 1780, 1080, 200}, Rgba{0.8f, 0.3f, 0.2f, 1.0f});
        frame.PopClip();
        frame.EndFrame();
    }

    std::string Png(SdlRenderer& renderer)
    {
        std::string png;
        EXPECT_TRUE(renderer.EncodeFrame(png));
        return png;
    }
};

TEST_F(LayerTest, framesFromAKeptPictureEqualFramesDrawnWhole)
{
    // The pictures alone: a frame drawn over the last one would take the small changes.
    R().SetRepaints(false);
    struct Step
    {
        const char* what;
        float moved;
        const char* title;
    };
    // The order matters, as each step meets the pictures left by those before it: a repeat lets a
    // picture be cut, and a later frame can start from it. The move from 12 to 12.4 is a fifth of
    // an output pixel, which must still show wherever it changes the smoothing.
    const Step steps[] = {
        {"first frame", 0, "Packs"},
        {"the same again: the picture is cut", 0, "Packs"},
        {"the same: drawn from the picture", 0, "Packs"},
        {"an icon in the middle moves", 6, "Packs"},
        {"it moves on: the calls before it come from a picture", 12, "Packs"},
        {"by less than a pixel", 12.4f, "Packs"},
        {"it moves back", 0, "Packs"},
        {"the first text changes", 0, "Shop"},
        {"and stays", 0, "Shop"},
        {"and stays still", 0, "Shop"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        DrawScreen(R(), step.moved, step.title);
        auto whole = SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_NE(whole, nullptr);
        DrawScreen(*whole, step.moved, step.title);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole PNG files.
        EXPECT_TRUE(Png(R()) == Png(*whole)) << "the frame differs from one drawn whole";
    }
    // Equal pictures alone would also pass if each frame were drawn whole, so the counters prove
    // that the shortcut was taken.
    EXPECT_GE(R().Stats().layersKept, 2) << "pictures were kept";
    EXPECT_GE(R().Stats().layersReused, 4) << "and frames started from them";
}

TEST_F(LayerTest, aStillFrameIsOneCopyAndAResizeDropsThePicture)
{
    R().SetRepaints(false);
    // The first frame is new, the second repeats it and lets the picture be cut, and the third is
    // drawn from that picture.
    for (int i = 0; i < 3; ++i)
        DrawScreen(R(), 0, "Packs");
    // Cleared here so that the counts below belong to the next frame alone.
    R().ResetStats();
    DrawScreen(R(), 0, "Packs");
    EXPECT_EQ(R().Stats().drawCalls, 1) << "the whole frame is the kept picture";
    EXPECT_EQ(R().Stats().layersReused, 1);

    // The kept picture is 540 pixels wide and would not fit an output of 480, so this frame has to
    // be drawn afresh.
    R().ResizeOffscreen(480, 960);
    R().ResetStats();
    DrawScreen(R(), 0, "Packs");
    EXPECT_EQ(R().Stats().layersReused, 0) << "a picture of another size is not used";
    auto whole = SdlRenderer::CreateOffscreen(480, 960);
    ASSERT_NE(whole, nullptr);
    DrawScreen(*whole, 0, "Packs");
    EXPECT_TRUE(Png(R()) == Png(*whole));
}

// What a frame drawn over the last one may change: an element moved, faded, changed under or over
// others, a clip, a text reaching outside its rectangle, the window layer.
struct Look
{
    // The defaults describe the resting scene; a step overrides the fields it wants changed.
    float iconX = 60;
    float iconAlpha = 1;
    float veilAlpha = 0.5f;
    // The translucent veil's own icon, under the card.
    float underX = 700;
    float clipY = 1500;
    std::string label = "Label";
    // At 0 the cover spans 0..480 and hides the fill at 40..440. At 300 it lets the part from 40
    // to 300 show.
    float coverX = 0;
    float cardAlpha = 1;
    // Moves the mark in the window layer, which is drawn after the rest of the frame.
    float cornerX = 10;
    // Adds one call, so the frame no longer matches the last one call for call.
    bool extra = false;
    // A mark under an image drawn from a picture of another size (75 pixels from one of 76).
    float markX = 640;
};

void DrawLook(Renderer& target, const Look& look)
{
    OverdrawCuller frame(target);
    frame.BeginFrame(Grey);
    TextStyle body;
    body.fontSize = 40;
    body.color = White;
    for (int i = 0; i < 6; ++i)
        frame.DrawText({{"Row " + std::to_string(i) + " of the list below", std::nullopt, 100, ""}},
                       CanvasRect{60, 100 + i * 120.0f, 900, 100}, body);
    frame.DrawImage("Coin", CanvasRect{look.underX, 300, 120, 120});
    // A fill under an opaque cover: left out while covered.
    frame.FillRect(CanvasRect{40, 900, 400, 200}, Rgba{0.2f, 0.7f, 0.3f, 1.0f});
    frame.FillRect(CanvasRect{look.coverX, 880, 480, 240}, Rgba{0.5f, 0.1f, 0.1f, 1.0f});
    // The veil covers the whole canvas, so a new alpha touches each pixel, while a change beneath
    // it shows through dimmed.
    frame.FillRect(CanvasRect{0, 0, 1080, 1920}, Rgba{0.0f, 0.0f, 0.0f, 1.0f}, look.veilAlpha);
    frame.FillRoundedRect(CanvasRect{90, 200, 900, 1200}, 56, Rgba{0.2f, 0.15f, 0.35f, 1.0f}, look.cardAlpha);
    // The icon fades with its card: a card at 0.7 and an icon at 1 give 0.7.
    frame.DrawImage("Coin", CanvasRect{look.iconX, 260, 200, 200}, {}, look.iconAlpha * look.cardAlpha);
    // Overlapping the icon's path: drawn over it.
    frame.FillRoundedRect(CanvasRect{300, 380, 500, 140}, 40, Rgba{0.9f, 0.8f, 0.2f, 0.8f}, look.cardAlpha);
    TextStyle title = body;
    title.fontSize = 72;
    title.horizontal = HorizontalAlignment::Center;
    title.vertical = VerticalAlignment::Middle;
    title.wrap = false;
    // A rectangle far narrower than the text: it reaches out of it on both sides.
    frame.DrawText({{look.label, std::nullopt, 100, ""}}, CanvasRect{500, 560, 80, 40}, title,
                   look.cardAlpha);
    // At 640 the mark ends at 680, clear of the image that starts at 700. At 730 it lies wholly
    // inside the image's rectangle, so repairing that patch means redrawing a part of the scaled
    // image.
    frame.FillRect(CanvasRect{look.markX, 760, 40, 40}, Rgba{0.9f, 0.3f, 0.6f, 1.0f});
    frame.DrawImage("Coin", CanvasRect{700, 700, 150, 150});
    frame.PushClip(CanvasRect{90, look.clipY, 900, 100});
    // The fill spans 1400..1800, so the strip is filled wherever the clip stands, and moving the
    // clip from 1500 to 1450 uncovers pixels above and gives some back below.
    frame.FillRect(CanvasRect{0, 1400, 1080, 400}, Rgba{0.3f, 0.6f, 0.9f, 1.0f}, look.cardAlpha);
    frame.PopClip();
    if (look.extra)
        frame.FillRect(CanvasRect{100, 1700, 300, 100}, Rgba{1.0f, 1.0f, 1.0f, 0.5f});
    frame.BeginWindowLayer();
    frame.FillRect(CanvasRect{look.cornerX, 900, 60, 40}, Rgba{0.9f, 0.9f, 0.9f, 1.0f});
    frame.EndWindowLayer();
    frame.EndFrame();
}

TEST_F(LayerTest, framesDrawnOverTheLastOneEqualFramesDrawnWhole)
{
    struct Step
    {
        const char* what;
        Look look;
        // Drawn over the last frame rather than whole or from a picture.
        bool repainted;
    };
    // Starts from the defaults, not from the step before. A step must therefore repeat the changes
    // that are to stay, such as clipY at 1450, or they would spring back and change more than its
    // name says.
    const auto with = [](auto change) {
        Look look;
        change(look);
        return look;
    };
    // Each step is compared with the frame left by the one before, so moving or removing one
    // alters what its neighbours test. Steps marked false have no frame to build on, change a
    // large part of the output or add a call.
    const Step steps[] = {
        {"first frame", {}, false},
        {"the same again: nothing to draw", {}, true},
        {"the icon moves over the card", with([](Look& l) { l.iconX = 90; }), true},
        {"on, under the translucent panel", with([](Look& l) { l.iconX = 260; }), true},
        {"by less than a pixel", with([](Look& l) { l.iconX = 260.4f; }), true},
        {"only its alpha changes", with([](Look& l) { l.iconX = 260, l.iconAlpha = 0.4f; }), true},
        {"a change under the veil and the card", with([](Look& l) { l.underX = 640; }), true},
        {"a text reaching out of its rectangle changes",
         with([](Look& l) { l.label = "A far longer label"; }), true},
        {"and back", {}, true},
        {"a clip moves", with([](Look& l) { l.clipY = 1450; }), true},
        {"a covered fill is uncovered", with([](Look& l) { l.clipY = 1450, l.coverX = 300; }), true},
        {"the window layer changes", with([](Look& l) { l.clipY = 1450, l.coverX = 300, l.cornerX = 200; }),
         true},
        {"a mark moves under part of a scaled image",
         with([](Look& l) { l.clipY = 1450, l.coverX = 300, l.cornerX = 200, l.markX = 730; }), true},
        {"the veil fades: every pixel changes", with([](Look& l) { l.veilAlpha = 0.6f; }), false},
        {"the card fades while its icon moves",
         with([](Look& l) { l.veilAlpha = 0.6f, l.cardAlpha = 0.7f, l.iconX = 100; }), false},
        {"the card stays at that alpha, its icon still moving",
         with([](Look& l) { l.veilAlpha = 0.6f, l.cardAlpha = 0.7f, l.iconX = 140; }), true},
        {"the card's fade ends", with([](Look& l) { l.veilAlpha = 0.6f, l.iconX = 140; }), false},
        {"a call more: drawn whole", with([](Look& l) { l.veilAlpha = 0.6f, l.iconX = 140, l.extra = true; }),
         false},
        {"still", with([](Look& l) { l.veilAlpha = 0.6f, l.iconX = 140, l.extra = true; }), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The counter keeps running over the steps, so the difference tells whether this one frame
        // was drawn over the last: 1 if it was, 0 if not.
        const long before = R().Stats().framesRepainted;
        DrawLook(R(), step.look);
        EXPECT_EQ(R().Stats().framesRepainted - before, step.repainted ? 1 : 0);
        auto whole = SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_NE(whole, nullptr);
        DrawLook(*whole, step.look);
        EXPECT_TRUE(Png(R()) == Png(*whole)) << "the frame differs from one drawn whole";
    }
}

TEST_F(LayerTest, aFrameBegunWithoutTheCullerIsNotDrawnOver)
{
    // Two equal frames leave the renderer with a record of what the output holds, which the plain
    // red frame then makes untrue.
    DrawLook(R(), {});
    DrawLook(R(), {});
    // Drawn by someone else: the output no longer holds the recorded frame.
    R().BeginFrame(Red);
    R().EndFrame();
    const long before = R().Stats().framesRepainted;
    DrawLook(R(), {});
    EXPECT_EQ(R().Stats().framesRepainted, before) << "drawn whole";
    auto whole = SdlRenderer::CreateOffscreen(540, 960);
    ASSERT_NE(whole, nullptr);
    DrawLook(*whole, {});
    // Had the frame been drawn over the red one as if nothing had changed, red would be left in
    // it.
    EXPECT_TRUE(Png(R()) == Png(*whole));

    // The frame just drawn would otherwise serve as the base for the next, equal one, which would
    // raise the counter.
    R().ClearCaches();
    DrawLook(R(), {});
    EXPECT_EQ(R().Stats().framesRepainted, before) << "dropped caches drop the record";
    // The frame after the clearing was recorded again, so the next one can be drawn over it; the
    // reset makes the counts below that frame's own.
    R().ResetStats();
    DrawLook(R(), {});
    EXPECT_EQ(R().Stats().framesRepainted, 1);
    EXPECT_EQ(R().Stats().drawCalls, 0) << "a still frame draws nothing over the frame the output holds";
}

} // namespace
