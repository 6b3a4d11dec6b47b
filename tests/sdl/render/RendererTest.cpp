/*
 * Draws small frames offscreen and reads single pixels back to check fills, alpha, rounded
 * corners, clips, letterboxing and saved screenshots. Positions are given to the drawing calls in
 * canvas units and read back in output pixels, which at the default size are half as many. A frame
 * is read or saved after EndFrame. The canvas-to-pixel arithmetic is also tested alone, on
 * CanvasTransform objects that need no renderer.
 */
#include "tests/sdl/render/RenderFixture.h"

#include <SDL_image.h>

#include <filesystem>

using namespace engine;
using namespace render_tests;

namespace {

// Adds nothing to the fixture but a suite name for the TEST_F cases below.
class RendererTest : public RenderTest
{
};

TEST_F(RendererTest, AFilledRectangleHasItsColourInsideAndTheBackgroundAround)
{
    R().BeginFrame(Black);
    R().FillRect(CanvasRect{200, 400, 200, 100}, Red);
    R().EndFrame();
    // Canvas 200..400 × 400..500 is output 100..200 × 200..250.
    EXPECT_EQ(At(100, 200), (Pixel{255, 0, 0, 255}));
    // Right and bottom edges are exclusive: (199, 249) is the last pixel filled, while column 200
    // and row 250 are already background.
    EXPECT_EQ(At(199, 249), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(99, 220), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(200, 220), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(150, 250), (Pixel{0, 0, 0, 255}));
}

// The two alphas are multiplied before the blend: 0.5 × 0.5 = 0.25, and 0.25 × 255 is about 64 for
// white over black.
TEST_F(RendererTest, AlphaOfTheColourAndOfTheGroupMultiply)
{
    struct Case
    {
        float colourAlpha;
        float groupAlpha;
        int expected; // white over black
    };
    const Case cases[] = {
        {1.0f, 1.0f, 255}, {0.5f, 1.0f, 128}, {1.0f, 0.5f, 128}, {0.5f, 0.5f, 64}, {1.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        R().BeginFrame(Black);
        R().FillRect(CanvasRect{0, 0, 1080, 1920}, Rgba{1, 1, 1, c.colourAlpha}, c.groupAlpha);
        R().EndFrame();
        EXPECT_TRUE(Near(At(270, 480), c.expected, c.expected, c.expected))
            << "colour alpha " << c.colourAlpha << ", group alpha " << c.groupAlpha << ": " << At(270, 480);
    }
}

TEST_F(RendererTest, TranslucentRectanglesBlendOverWhatIsBelow)
{
    R().BeginFrame(Black);
    R().FillRect(CanvasRect{0, 0, 1080, 1920}, Red);
    R().FillRect(CanvasRect{0, 0, 1080, 1920}, Blue, 0.5f);
    R().EndFrame();
    // Half of the red below stays, 255 × 0.5, and the blue adds its own half; the tolerance of
    // Near absorbs the rounding.
    EXPECT_TRUE(Near(At(10, 10), 127, 0, 128)) << At(10, 10);
}

TEST_F(RendererTest, ARoundedRectangleLeavesItsCornersOutAndBlendsOnce)
{
    R().BeginFrame(Black);
    // The top left corner's arc is centred on output (150, 150). Pixel (101, 101) is about 69
    // pixels from it, beyond the radius of 50, and (120, 120) about 42, so inside. A pixel blended
    // twice would reach about 191, which the count of values above 130 would catch.
    R().FillRoundedRect(CanvasRect{200, 200, 400, 400}, 100, White, 0.5f);
    R().EndFrame();
    // Output rectangle 100..300, radius 50 pixels.
    EXPECT_EQ(At(101, 101), (Pixel{0, 0, 0, 255})) << "the corner is cut off";
    EXPECT_TRUE(Near(At(200, 200), 128, 128, 128)) << At(200, 200);
    EXPECT_TRUE(Near(At(200, 101), 128, 128, 128)) << "top band: " << At(200, 101);
    EXPECT_TRUE(Near(At(101, 200), 128, 128, 128)) << "left band: " << At(101, 200);
    EXPECT_TRUE(Near(At(120, 120), 128, 128, 128)) << "inside the corner's arc: " << At(120, 120);
    // No pixel is brighter than one blend: the bands and corners do not overlap.
    EXPECT_EQ(Count(PixelRect{100, 100, 200, 200}, [](const Pixel& p) { return p.r > 130; }), 0);
}

// With both clips pushed, only output 0..270 × 480..960 can be painted. The first pop brings back
// the left half at full height, and the second lifts the limit altogether, which the blue
// rectangle at output 500..540 shows.
TEST_F(RendererTest, ClippingCutsDrawingOffAndNestedClipsIntersect)
{
    R().BeginFrame(Black);
    R().PushClip(CanvasRect{0, 0, 540, 1920});   // the left half
    R().PushClip(CanvasRect{0, 960, 1080, 960}); // and the lower half
    R().FillRect(CanvasRect{0, 0, 1080, 1920}, Green);
    R().PopClip();
    R().FillRect(CanvasRect{0, 0, 1080, 200}, Red); // left half only, top band
    R().PopClip();
    R().FillRect(CanvasRect{1000, 1800, 80, 120}, Blue); // no clip left
    R().EndFrame();
    EXPECT_EQ(At(100, 600), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(400, 600), (Pixel{0, 0, 0, 255})) << "right of the first clip";
    EXPECT_EQ(At(100, 300), (Pixel{0, 0, 0, 255})) << "above the second clip";
    EXPECT_EQ(At(100, 50), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(400, 50), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(530, 950), (Pixel{0, 0, 255, 255}));
}

TEST_F(RendererTest, AClipOutsideTheCanvasDrawsNothing)
{
    R().BeginFrame(Black);
    // The clip starts at 2000, past the canvas width of 1080, so its intersection with the canvas
    // is empty. An empty clip has to block drawing and must not be taken for having no clip.
    R().PushClip(CanvasRect{2000, 0, 100, 100});
    R().FillRect(CanvasRect{0, 0, 1080, 1920}, Red);
    R().PopClip();
    R().EndFrame();
    EXPECT_EQ(Count(PixelRect{0, 0, 540, 960}, [](const Pixel& p) { return p.r != 0; }), 0);
}

// The canvas keeps its proportions at the smaller of the two scales and is centred. For 1080 ×
// 1080 the scale is 1080 / 1920 = 0.5625, so the width is 607.5, rounded to 608, and the bar on
// the left is 236 pixels.
TEST_F(RendererTest, TheCanvasIsLetterboxedIntoOutputsOfOtherProportions)
{
    struct Case
    {
        int width, height;
        PixelRect canvas;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},     // the reference proportions: no bars
        {700, 960, {80, 0, 540, 960}},    // wider: bars left and right
        {540, 1160, {0, 100, 540, 960}},  // taller: bars above and below
        {1080, 1080, {236, 0, 608, 1080}} // square
    };
    for (const Case& c : cases) {
        R().ResizeOffscreen(c.width, c.height);
        R().SetBarColor(Blue);
        R().BeginFrame(Grey);
        // Drawing past the canvas must not paint the bars.
        R().FillRect(CanvasRect{-500, -500, 3000, 3000}, Red, 0.5f);
        R().EndFrame();
        const PixelRect area = R().Transform().CanvasArea();
        EXPECT_EQ(area, c.canvas) << c.width << "x" << c.height;
        auto isBar = [](const Pixel& p) { return p == Pixel{0, 0, 255, 255}; };
        // Comparing with == checks both ways: the corner is bar colour when there are bars, and
        // must not be when the canvas fills the output.
        EXPECT_TRUE(isBar(At(0, 0)) == (c.canvas.x > 0 || c.canvas.y > 0)) << c.width << "x" << c.height;
        EXPECT_TRUE(isBar(At(c.width - 1, c.height - 1)) == (c.canvas.x > 0 || c.canvas.y > 0));
        // Red at half alpha over grey 64 gives about 160 for red and 32 for the other channels. It
        // also shows that the fill reaches the canvas's outermost pixels.
        EXPECT_TRUE(Near(At(area.x, area.y), 160, 32, 32)) << At(area.x, area.y);
        EXPECT_TRUE(Near(At(area.Right() - 1, area.Bottom() - 1), 160, 32, 32));
        if (c.canvas.x > 0) {
            EXPECT_TRUE(isBar(At(area.x - 1, c.height / 2)));
            EXPECT_TRUE(isBar(At(area.Right(), c.height / 2)));
        }
        if (c.canvas.y > 0) {
            EXPECT_TRUE(isBar(At(c.width / 2, area.y - 1)));
            EXPECT_TRUE(isBar(At(c.width / 2, area.Bottom())));
        }
    }
}

TEST(CanvasTransform, WindowPointsOnAHiDpiDisplayMapToTheCanvas)
{
    // A 540 × 960 point window drawn with 1080 × 1920 pixels.
    CanvasTransform t(1080, 1920, 1080, 1920, 540, 960);
    EXPECT_FLOAT_EQ(t.Scale(), 1.0f);
    EXPECT_FLOAT_EQ(t.PixelsPerPointX(), 2.0f);
    EXPECT_FLOAT_EQ(t.WindowToCanvasX(270), 540.0f);
    EXPECT_FLOAT_EQ(t.WindowToCanvasY(960), 1920.0f);
    // A letterboxed one: 700 points wide, the canvas starts 80 points in.
    CanvasTransform wide(1080, 1920, 1400, 1920, 700, 960);
    // 700 points cover 1400 pixels and the canvas takes 1080 of them, which leaves 160 pixels, or
    // 80 points, on either side. Point 350 is pixel 700, so canvas 700 - 160 = 540, and point 10
    // comes out at -140.
    EXPECT_FLOAT_EQ(wide.WindowToCanvasX(80), 0.0f);
    EXPECT_FLOAT_EQ(wide.WindowToCanvasX(350), 540.0f);
    EXPECT_LT(wide.WindowToCanvasX(10), 0.0f) << "a tap on the bar is outside the canvas";
}

// At a scale of about 0.308 the edges fall between pixels: 101.3 units are about 31.2 pixels. One
// rectangle's right edge and the next one's left must still round to the same pixel, or neighbours
// would show a gap or overlap.
TEST(CanvasTransform, NeighbouringRectanglesShareTheirEdge)
{
    CanvasTransform t(1080, 1920, 333, 592);
    float x = 0;
    int right = 0;
    for (float w : {101.3f, 57.7f, 213.1f, 99.9f}) {
        PixelRect px = t.ToPixels(CanvasRect{x, 0, w, 10});
        // The first rectangle has no neighbour to its left to compare with.
        if (x > 0) {
            EXPECT_EQ(px.x, right);
        }
        right = px.Right();
        x += w;
    }
}

TEST_F(RendererTest, ASavedPngReadsBackWithTheFramesPixels)
{
    R().BeginFrame(Grey);
    R().FillRect(CanvasRect{0, 0, 540, 960}, Red);
    R().FillRect(CanvasRect{540, 960, 540, 960}, Blue, 0.5f);
    R().EndFrame();
    const std::string file = Resource("shot.png");
    ASSERT_TRUE(R().SavePng(file));
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader chooses the surface's format, so it is converted to a known one before the
    // channels are taken out by shifts.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->w, 540);
    EXPECT_EQ(argb->h, 960);
    // One point in the opaque red, one in the blue blended over grey, and one on the bare
    // background.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{400, 700}, std::pair{400, 10}}) {
        // The pitch is in bytes and the index in 32-bit pixels, hence the division by 4.
        Uint32 v = static_cast<Uint32*>(argb->pixels)[y * (argb->pitch / 4) + x];
        Pixel filePixel{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)};
        EXPECT_EQ(filePixel, At(x, y)) << x << "," << y;
    }
    SDL_FreeSurface(argb);
}

TEST_F(RendererTest, SavingIntoAMissingFolderFailsWithAWarning)
{
    R().BeginFrame(Grey);
    R().EndFrame();
    EXPECT_FALSE(R().SavePng(Resource("no/such/folder/shot.png")));
    EXPECT_EQ(m_Log.CountContaining("Screenshot cannot be written"), 1);
}

// A screenshot that does not reach the disk whole is a failure, whichever step lost it: the file
// cannot be opened, or the disk is full when the bytes are written or flushed.
TEST_F(RendererTest, AScreenshotThatCannotBeWrittenWholeIsAFailureNeverASuccess)
{
    // Opening this device succeeds and writing to it fails for lack of space, so this case gets
    // past the open and fails only at a write or flush.
    ASSERT_TRUE(std::filesystem::exists("/dev/full")) << "the full-disk device of Linux";
    struct Case
    {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"a disk that is full", "/dev/full"},
        {"a folder in place of the file", Resource("")},
        {"a folder that does not exist", Resource("no/such/folder/shot.png")},
    };
    R().BeginFrame(Grey);
    R().FillRect(CanvasRect{0, 0, 540, 960}, Red);
    R().EndFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied for each case so that the count of 1 belongs to this path alone.
        m_Log.Clear();
        EXPECT_FALSE(R().SavePng(c.path));
        EXPECT_EQ(m_Log.CountContaining("Screenshot cannot be written: " + c.path), 1);
    }
}

TEST_F(RendererTest, AnUnbalancedPopClipIsReportedAndHarmless)
{
    R().BeginFrame(Black);
    R().PopClip();
    // The stray pop must not leave a clip behind: this fill still has to reach the middle of the
    // output.
    R().FillRect(CanvasRect{0, 0, 1080, 1920}, Red);
    R().EndFrame();
    EXPECT_EQ(m_Log.CountContaining("PopClip without a matching PushClip"), 1);
    EXPECT_EQ(At(270, 480), (Pixel{255, 0, 0, 255}));
}

} // namespace
