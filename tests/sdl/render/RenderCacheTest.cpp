/*
 * Draws whole frames on the offscreen renderer and compares its counters of rasterisations,
 * layouts and cache hits from one frame to a later one. The counters run on over frames, so a test
 * takes a value after a first frame and checks how far it has moved since. Most cases repeat one
 * fixed scene in which just the title colour and the icon size can vary, so a change in the counts
 * comes from that one difference.
 */
#include "tests/sdl/render/RenderFixture.h"

#include <fstream>

using namespace engine;
using namespace render_tests;

namespace {

class RenderCacheTest : public RenderTest
{
protected:
    void SetUp() override
    {
        // The base makes the renderer first; the icon file only has to exist before the first
        // DrawImage. The temporary stream closes, and so flushes, at the end of its statement.
        RenderTest::SetUp();
        std::ofstream(Resource("Coin.svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle cx="5" cy="5" r="5" fill="#fc0"/></svg>)";
    }

    // A screen's worth of panels, labels of several styles and icons.
    void DrawScene(const Rgba& labelColour = White, float iconSize = 96)
    {
        R().BeginFrame(Grey);
        R().FillRoundedRect(CanvasRect{40, 40, 1000, 300}, 32, Rgba{0.1f, 0.1f, 0.2f, 0.9f});
        TextStyle title;
        title.fontSize = 64;
        title.horizontal = HorizontalAlignment::Center;
        title.color = labelColour;
        R().DrawText({{"PACK ", Red, 100, "PerfectDOSVGA437"}, {"Города мира", std::nullopt, 80, ""}},
                     CanvasRect{40, 40, 1000, 300}, title);
        TextStyle body;
        body.fontSize = 40;
        for (int i = 0; i < 6; ++i) {
            R().DrawImage("Coin", CanvasRect{60, 400 + i * 200.0f, iconSize, iconSize});
            R().DrawText({{"Row " + std::to_string(i) + " with a long description that wraps onto more lines",
                           std::nullopt, 100, ""}},
                         CanvasRect{200, 400 + i * 200.0f, 800, 180}, body);
        }
        R().EndFrame();
    }
};

TEST_F(RenderCacheTest, ASteadyFrameRasterisesAndLaysOutNothing)
{
    DrawScene();
    const RenderStats first = R().Stats();
    EXPECT_GT(first.textRasterisations, 0);
    EXPECT_EQ(first.imageRasterisations, 1) << "one icon at one size";
    EXPECT_EQ(first.shapeRasterisations, 1)
        << "the panel's corner disc; offscreen, fills are blended into the output with no tile";

    DrawScene();
    const RenderStats second = R().Stats();
    EXPECT_EQ(second.Rasterisations(), first.Rasterisations());
    EXPECT_EQ(second.layouts, first.layouts);
    EXPECT_GT(second.textCacheHits, first.textCacheHits);
    // One hit for each of the six icons in the loop.
    EXPECT_EQ(second.imageCacheHits - first.imageCacheHits, 6);
}

TEST_F(RenderCacheTest, FadingReusesThePixelsAndANewColourIsRasterisedOnce)
{
    DrawScene(White);
    const long before = R().Stats().Rasterisations();
    // Only the alpha differs from the first scene, so it must be applied when the cached pixels
    // are drawn, not baked into them.
    DrawScene(Rgba{1, 1, 1, 0.5f});
    DrawScene(Rgba{1, 1, 1, 0.1f});
    EXPECT_EQ(R().Stats().Rasterisations(), before);
    DrawScene(Blue);
    const long recoloured = R().Stats().Rasterisations();
    EXPECT_GT(recoloured, before);
    DrawScene(Blue);
    EXPECT_EQ(R().Stats().Rasterisations(), recoloured);
}

TEST_F(RenderCacheTest, AnAnimatedIconSizeReusesItsSizeBucket)
{
    DrawScene(White, 96);
    const long before = R().Stats().imageRasterisations;
    // 96 canvas units are 48 pixels; 46..48 pixels share one bucket.
    DrawScene(White, 93);
    DrawScene(White, 94);
    EXPECT_EQ(R().Stats().imageRasterisations, before);
    // 200 units are 100 pixels, outside the bucket. Six icons of that size still add one
    // rasterisation between them.
    DrawScene(White, 200);
    EXPECT_EQ(R().Stats().imageRasterisations, before + 1);
}

TEST_F(RenderCacheTest, ChangedTextIsRasterisedOnceAndThenCached)
{
    TextStyle style;
    auto frame = [&](const std::string& text) {
        R().BeginFrame(Black);
        R().DrawText({{text, std::nullopt, 100, ""}}, CanvasRect{0, 0, 1080, 200}, style);
        R().EndFrame();
    };
    frame("Coins: 10");
    long before = R().Stats().textRasterisations;
    frame("Coins: 20");
    EXPECT_EQ(R().Stats().textRasterisations, before + 1);
    frame("Coins: 20");
    EXPECT_EQ(R().Stats().textRasterisations, before + 1);
}

TEST_F(RenderCacheTest, ClearingTheCachesRasterisesAgainAndDrawsTheSame)
{
    DrawScene();
    // Output (100, 230) is canvas (200, 460), on the left edge of the first row's label area.
    const Pixel sample = At(100, 230);
    const long before = R().Stats().Rasterisations();
    R().ClearCaches();
    DrawScene();
    // This holds only if clearing the caches leaves the counters running.
    EXPECT_GT(R().Stats().Rasterisations(), before);
    EXPECT_EQ(At(100, 230), sample);
}

} // namespace
