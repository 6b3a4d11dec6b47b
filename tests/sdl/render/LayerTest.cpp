// Frames started from a kept picture of earlier frames' first calls look exactly like frames
// drawn whole.
#include "engine/render/OverdrawCuller.h"
#include "tests/sdl/render/RenderFixture.h"

#include <fstream>

using namespace engine;
using namespace render_tests;

namespace {

class LayerTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        std::ofstream(Resource("Coin.svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle cx="5" cy="5" r="5" fill="#fc0"/></svg>)";
    }

    // A screen of panels, texts and icons. `moved` shifts one icon in the middle of the frame by
    // that many canvas units; `title` is the text of the first call after the background.
    static void DrawScreen(Renderer& target, float moved, const std::string& title)
    {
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
            frame.DrawImage("Coin", CanvasRect{60 + (i == 4 ? moved : 0.0f), y + 40, 96, 96});
            frame.DrawText({{"Row " + std::to_string(i) + " that wraps onto a second line of text",
                             std::nullopt, 100, ""}},
                           CanvasRect{180, y + 20, 820, 150}, body);
        }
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
    struct Step
    {
        const char* what;
        float moved;
        const char* title;
    };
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
        EXPECT_TRUE(Png(R()) == Png(*whole)) << "the frame differs from one drawn whole";
    }
    EXPECT_GE(R().Stats().layersKept, 2) << "pictures were kept";
    EXPECT_GE(R().Stats().layersReused, 4) << "and frames started from them";
}

TEST_F(LayerTest, aStillFrameIsOneCopyAndAResizeDropsThePicture)
{
    for (int i = 0; i < 3; ++i)
        DrawScreen(R(), 0, "Packs");
    R().ResetStats();
    DrawScreen(R(), 0, "Packs");
    EXPECT_EQ(R().Stats().drawCalls, 1) << "the whole frame is the kept picture";
    EXPECT_EQ(R().Stats().layersReused, 1);

    R().ResizeOffscreen(480, 960);
    R().ResetStats();
    DrawScreen(R(), 0, "Packs");
    EXPECT_EQ(R().Stats().layersReused, 0) << "a picture of another size is not used";
    auto whole = SdlRenderer::CreateOffscreen(480, 960);
    ASSERT_NE(whole, nullptr);
    DrawScreen(*whole, 0, "Packs");
    EXPECT_TRUE(Png(R()) == Png(*whole));
}

} // namespace
