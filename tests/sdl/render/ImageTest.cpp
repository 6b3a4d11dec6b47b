/*
 * Draws SVG and PNG images into an offscreen frame and reads single pixels back to check place,
 * scale, tint and the handling of bad files. Each drawing test writes its picture into the
 * resource folder, draws it by name without the extension between BeginFrame and EndFrame, and
 * then probes the output. The output has half the canvas's units, so a rectangle at 200 starts at
 * pixel 100. The last tests need no renderer: they check the size buckets of ImageLibrary and the
 * text work of SvgSizing directly.
 */
#include "engine/render/SvgSizing.h"
#include "engine/render/sdl/ImageLibrary.h"
#include "tests/sdl/render/RenderFixture.h"

#include <fstream>

using namespace engine;
using namespace render_tests;

namespace {

// A 20 × 10 red bar with a 2-unit white frame, as an icon editor writes it (prolog, comment).
const char* const WideIcon = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a test icon -->
<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
  <rect x="0" y="0" width="20" height="10" fill="#ffffff"/>
  <rect x="2" y="2" width="16" height="6" fill="#ff0000"/>
</svg>
)";

// A disc in a square view box, with no declared size.
const char* const Disc =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><circle cx="32" cy="32" r="30" fill="#00ff00"/></svg>)";

class ImageTest : public RenderTest
{
protected:
    // The stream closes on return, so the file is complete before a test draws it.
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream out(Resource(name), std::ios::binary);
        out << text;
    }
};

TEST_F(ImageTest, AnSvgIconDrawsInsideItsRectangleAndNowhereElse)
{
    Write("Wide.svg", WideIcon);
    R().BeginFrame(Black);
    R().DrawImage("Wide", CanvasRect{200, 200, 400, 200});
    R().EndFrame();
    // Output 100..300 × 100..200, ten pixels to the icon's unit: a white frame of 20 pixels, red inside.
    const PixelRect inside{100, 100, 200, 100};
    // All 20000 pixels must be lit: a seam or a soft edge that faded to black would lower the
    // count.
    EXPECT_EQ(Count(inside, [](const Pixel& p) { return p.r + p.g + p.b > 0; }), inside.w * inside.h);
    EXPECT_TRUE(Near(At(200, 150), 255, 0, 0)) << At(200, 150);
    EXPECT_TRUE(Near(At(103, 103), 255, 255, 255))
        << "the frame is drawn at the rectangle's scale: " << At(103, 103);
    // The frame ends at pixel 120. Probing three pixels to either side leaves room for smoothing,
    // yet fails if the icon is drawn small and then blown up into a wide blur.
    EXPECT_TRUE(Near(At(117, 150), 255, 255, 255)) << At(117, 150);
    EXPECT_TRUE(Near(At(123, 150), 255, 0, 0)) << At(123, 150);
    // These four probes lie just outside the edges. The right and bottom ones sit at 300 and 200
    // themselves, as the rectangle covers 100..299 and 100..199.
    EXPECT_EQ(At(99, 150), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(300, 150), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(200, 99), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(200, 200), (Pixel{0, 0, 0, 255}));
}

TEST_F(ImageTest, PreservingTheAspectCentresTheImageInItsRectangle)
{
    Write("Disc.svg", Disc);
    ImageStyle style;
    style.preserveAspect = true;
    R().BeginFrame(Black);
    R().DrawImage("Disc", CanvasRect{0, 0, 1080, 400}, style); // output 540 × 200: the disc is 200 across
    R().EndFrame();
    // The square spans 170..370 across. The disc's radius is 30 of the 32 units from centre to
    // edge, so it reaches from about 176 to 364: 180 is green, while 160 and 380 lie outside the
    // square.
    EXPECT_TRUE(Near(At(270, 100), 0, 255, 0)) << At(270, 100);
    EXPECT_EQ(At(160, 100), (Pixel{0, 0, 0, 255})) << "left of the centred square";
    EXPECT_EQ(At(380, 100), (Pixel{0, 0, 0, 255})) << "right of the centred square";
    EXPECT_TRUE(Near(At(180, 100), 0, 255, 0)) << "the disc spans the square: " << At(180, 100);
}

TEST_F(ImageTest, TintAndAlphaMultiplyTheImage)
{
    Write("Disc.svg", Disc);
    ImageStyle style;
    // The tint's alpha and the call's alpha multiply: 0.5 × 0.5 leaves a quarter of 255, about 64,
    // over black.
    style.tint = Rgba{1, 1, 1, 0.5f};
    R().BeginFrame(Black);
    R().DrawImage("Disc", CanvasRect{0, 0, 400, 400}, style, 0.5f);
    R().EndFrame();
    EXPECT_TRUE(Near(At(100, 100), 0, 64, 0)) << At(100, 100);
    // Now the colour is halved at full alpha, so the green comes out at about 128.
    style.tint = Rgba{0.5f, 0.5f, 0.5f, 1};
    R().BeginFrame(Black);
    R().DrawImage("Disc", CanvasRect{0, 0, 400, 400}, style);
    R().EndFrame();
    EXPECT_TRUE(Near(At(100, 100), 0, 128, 0)) << At(100, 100);
}

TEST_F(ImageTest, APngIsScaledToItsRectangle)
{
    // Make the picture with the renderer itself: left half red, right half blue, 64 × 32.
    auto painter = SdlRenderer::CreateOffscreen(64, 32);
    ASSERT_NE(painter, nullptr);
    // With the reference size equal to the output, one canvas unit is one pixel and the halves
    // meet exactly at column 32.
    painter->SetReferenceSize(64, 32);
    painter->BeginFrame(Red);
    painter->FillRect(CanvasRect{32, 0, 32, 32}, Blue);
    painter->EndFrame();
    ASSERT_TRUE(painter->SavePng(Resource("Halves.png")));

    R().BeginFrame(Black);
    R().DrawImage("Halves", CanvasRect{0, 0, 1000, 500});
    R().EndFrame();
    // The picture fills 500 × 250 output pixels, so the halves meet at 250. The probes stay well
    // away from that line, where scaling may mix the colours, and 505 lies past the right edge.
    EXPECT_TRUE(Near(At(100, 125), 255, 0, 0)) << At(100, 125);
    EXPECT_TRUE(Near(At(400, 125), 0, 0, 255)) << At(400, 125);
    EXPECT_EQ(At(505, 125), (Pixel{0, 0, 0, 255}));
}

TEST_F(ImageTest, AMissingImageDrawsNothingAndIsReportedOnce)
{
    // The image is asked for in three frames, but the failure is remembered and logged once.
    for (int frame = 0; frame < 3; ++frame) {
        R().BeginFrame(Black);
        R().DrawImage("Icons/Nowhere", CanvasRect{0, 0, 400, 400});
        R().EndFrame();
    }
    EXPECT_EQ(At(100, 100), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(m_Log.CountContaining("Image not found: Icons/Nowhere"), 1);
}

TEST_F(ImageTest, AnUnreadableImageIsReportedOnce)
{
    Write("Broken.png", "this is not a picture");
    // The inner rect has a size, but the root element has neither a size nor a view box, and the
    // root is what counts.
    Write("Sizeless.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)");
    for (int frame = 0; frame < 2; ++frame) {
        R().BeginFrame(Black);
        R().DrawImage("Broken", CanvasRect{0, 0, 400, 400});
        R().DrawImage("Sizeless", CanvasRect{0, 0, 400, 400});
        R().EndFrame();
    }
    EXPECT_EQ(m_Log.CountContaining("Image cannot be read: Broken"), 1);
    EXPECT_EQ(m_Log.CountContaining("an SVG needs a size or a view box"), 1);
}

TEST(ImageLibrary, SizeBucketsCoverTheSizeWithinAFewPercent)
{
    // A bucket may never be smaller than the size asked for, or the image would have to be
    // enlarged. The slack is 7 percent rounded down, but at least one pixel: 1 for sizes up to 28,
    // 7 for 100 and 140 for 2000.
    for (int px = 1; px <= 2000; ++px) {
        int bucket = ImageLibrary::Bucket(px);
        ASSERT_GE(bucket, px);
        ASSERT_LE(bucket - px, std::max(1, px * 7 / 100)) << px;
    }
    EXPECT_EQ(ImageLibrary::Bucket(0), 0);
}

TEST(SvgSizing, TheDeclaredSizeComesFromWidthAndHeightOrTheViewBox)
{
    struct Case
    {
        const char* svg;
        std::optional<SvgSizing::Size> size;
    };
    // A side that is not declared follows from the view box's shape: width 128 with a box of 64 by
    // 32 gives height 64. Percentages count as undeclared, so the view box decides. A missing
    // size, another root element or a document cut off in the middle gives no size.
    const Case cases[] = {
        {R"(<svg width="20" height="10px" viewBox="0 0 2 1"/>)", SvgSizing::Size{20, 10}},
        {R"(<svg viewBox="0 0 64,32"/>)", SvgSizing::Size{64, 32}},
        {R"(<svg width="128" viewBox="0 0 64 32"/>)", SvgSizing::Size{128, 64}},
        {R"(<svg width="50%" height="50%" viewBox="0 0 8 8"/>)", SvgSizing::Size{8, 8}},
        {R"(<svg width="5" height="6"></svg>)", SvgSizing::Size{5, 6}},
        {R"(<svg/>)", std::nullopt},
        {R"(<html><svg width="5" height="5"/></html>)", std::nullopt},
        {R"(<svg width="5" height=)", std::nullopt},
    };
    for (const Case& c : cases) {
        auto size = SvgSizing::NaturalSize(c.svg);
        // This must stop the test on a mismatch, because the lines below read both values.
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.svg;
        if (size) {
            EXPECT_FLOAT_EQ(size->width, c.size->width) << c.svg;
            EXPECT_FLOAT_EQ(size->height, c.size->height) << c.svg;
        }
    }
}

TEST(SvgSizing, AResizedDocumentDeclaresTheNewSizeAndKeepsEverythingElse)
{
    auto resized = SvgSizing::Resized(WideIcon, 300, 150);
    ASSERT_TRUE(resized);
    // With preserveAspectRatio set to none the drawing stretches to the new size instead of being
    // centred with empty margins.
    EXPECT_NE(resized->find(R"(width="300" height="150" preserveAspectRatio="none")"), std::string::npos)
        << *resized;
    EXPECT_NE(resized->find(R"(viewBox="0 0 20 10")"), std::string::npos);
    // The search is cut down to the root tag, because the first rect also has width="20" and must
    // keep it.
    const std::size_t rootStart = resized->find("<svg");
    const std::string root = resized->substr(rootStart, resized->find('>', rootStart) - rootStart);
    EXPECT_EQ(root.find(R"(width="20")"), std::string::npos) << root;
    // Searching backwards from position 0 can match nowhere but at the start, so this checks that
    // the prolog still comes first.
    EXPECT_EQ(resized->rfind("<?xml", 0), 0u);
    EXPECT_NE(resized->find("<!-- a test icon -->"), std::string::npos);
    EXPECT_NE(resized->find(R"(<rect x="2" y="2")"), std::string::npos);

    // Without a view box the old size becomes one, so the drawing scales.
    auto noViewBox = SvgSizing::Resized(R"(<svg width='8' height='4'><rect/></svg>)", 16, 8);
    ASSERT_TRUE(noViewBox);
    EXPECT_NE(noViewBox->find("viewBox=\"0 0 8.000000 4.000000\""), std::string::npos) << *noViewBox;
    EXPECT_NE(noViewBox->find("<rect/></svg>"), std::string::npos);
    // No result comes back for a document without an svg root or for a width of zero.
    EXPECT_FALSE(SvgSizing::Resized("<p/>", 16, 8));
    EXPECT_FALSE(SvgSizing::Resized(WideIcon, 0, 8));
}

} // namespace
