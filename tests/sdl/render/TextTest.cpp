/*
 * Draws and measures text through the renderer with real fonts, then judges the result by its
 * pixels and sizes. Drawing tests set a TextStyle, draw between BeginFrame and EndFrame, and
 * afterwards read the output back, counting pixels by colour or finding their extent. Canvas
 * coordinates are twice the output's here, so a canvas area of 1080 × 200 is read back as 540 ×
 * 100. Measuring tests need no frame and compare sizes with each other instead of with fixed
 * numbers, which would depend on the font.
 */
#include "engine/render/sdl/FontLibrary.h"
#include "tests/sdl/render/RenderFixture.h"

using namespace engine;
using namespace render_tests;

namespace {

class TextTest : public RenderTest
{
protected:
    // Demands a clear lead over blue and little green, so white, grey and dim edge pixels do not
    // count. A pixel cannot be both reddish and bluish, since each would have to exceed twice the
    // other.
    static bool Reddish(const Pixel& p) { return p.r > 100 && p.r > 2 * p.b + 20 && p.g < 60; }
    static bool Bluish(const Pixel& p) { return p.b > 100 && p.b > 2 * p.r + 20 && p.g < 60; }
    // The threshold ignores the faintest smoothed edges on a black background.
    static bool Lit(const Pixel& p) { return p.r + p.g + p.b > 60; }

    // The columns of a rectangle of output that hold lit pixels: first and last.
    std::pair<int, int> LitColumns(const PixelRect& area)
    {
        // Stays -1 when no column is lit, which callers have to check before using the range.
        int first = -1;
        int last = -1;
        for (int x = area.x; x < area.Right(); ++x)
            for (int y = area.y; y < area.Bottom(); ++y)
                if (Lit(At(x, y))) {
                    if (first < 0)
                        first = x;
                    last = x;
                    // One lit pixel settles a column; this leaves only the inner loop and goes on
                    // with the next column.
                    break;
                }
        return {first, last};
    }
};

TEST_F(TextTest, EachRunDrawsInItsOwnColourAndInOrder)
{
    TextStyle style;
    style.fontSize = 60;
    std::vector<TextRun> runs{{"Red words ", Red, 100, ""}, {"then blue", Blue, 100, ""}};
    R().BeginFrame(Black);
    R().DrawText(runs, CanvasRect{0, 0, 1080, 200}, style);
    R().EndFrame();
    const PixelRect area{0, 0, 540, 100};
    int red = Count(area, Reddish);
    int blue = Count(area, Bluish);
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 50);
    // Every red pixel lies left of every blue one.
    int lastRed = 0;
    // Both start at the extreme that any matching pixel replaces. Without coloured pixels the
    // comparison would pass by itself, which is why the counts are checked above.
    int firstBlue = 540;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 540; ++x) {
            if (Reddish(At(x, y)))
                lastRed = std::max(lastRed, x);
            if (Bluish(At(x, y)))
                firstBlue = std::min(firstBlue, x);
        }
    EXPECT_LT(lastRed, firstBlue);
}

TEST_F(TextTest, ARunWithoutColourTakesTheLabelsColourAndTheLabelsAlphaFadesEveryRun)
{
    TextStyle style;
    style.fontSize = 60;
    style.color = Blue;
    // No colour of its own, so the blue has to come from the style.
    std::vector<TextRun> runs{{"MMMM", std::nullopt, 100, ""}};
    R().BeginFrame(Black);
    R().DrawText(runs, CanvasRect{0, 0, 1080, 200}, style);
    R().EndFrame();
    EXPECT_GT(Count(PixelRect{0, 0, 540, 100}, Bluish), 100);

    // The added run has an opaque colour of its own, so an empty picture shows that the style's
    // alpha applies to it as well.
    runs.push_back({"MMMM", Red, 100, ""});
    style.color.a = 0.0f; // the label faded out
    // Starting a new frame clears the blue text of the first one, which would otherwise still
    // count as lit.
    R().BeginFrame(Black);
    R().DrawText(runs, CanvasRect{0, 0, 1080, 200}, style);
    R().EndFrame();
    EXPECT_EQ(Count(PixelRect{0, 0, 540, 100}, Lit), 0);
}

TEST_F(TextTest, CyrillicTextDrawsInEveryFontTheGameNames)
{
    // The empty name stands for the default font.
    for (const char* font : {"", "DejaVu Sans:bold", "PerfectDOSVGA437"}) {
        const std::string file = FontLibrary::ResolveFile(font);
        ASSERT_FALSE(file.empty()) << font;
        TTF_Font* ttf = TTF_OpenFont(file.c_str(), 24);
        ASSERT_NE(ttf, nullptr) << file;
        // Asked of the font directly, because a missing character is usually drawn as a box, which
        // would also light pixels. Ё and ё are included because they lie outside the continuous
        // range from А to я.
        for (Uint32 c : {0x0416u, 0x044Fu, 0x0401u, 0x0451u}) // Ж я Ё ё
            EXPECT_TRUE(TTF_GlyphIsProvided32(ttf, c)) << file << " lacks U+" << std::hex << c;
        TTF_CloseFont(ttf);

        TextStyle style;
        style.fontSize = 60;
        style.font = font;
        R().BeginFrame(Black);
        R().DrawText({{"Привет, мир", White, 100, ""}}, CanvasRect{0, 0, 1080, 200}, style);
        R().EndFrame();
        EXPECT_GT(Count(PixelRect{0, 0, 540, 100}, Lit), 100) << font;
    }
}

TEST_F(TextTest, FontNamesResolveThroughFontconfig)
{
    EXPECT_TRUE(FontLibrary::ResolveFile("").ends_with("/DejaVuSans.ttf")) << FontLibrary::ResolveFile("");
    EXPECT_TRUE(FontLibrary::ResolveFile("DejaVu Sans:bold").ends_with("/DejaVuSans-Bold.ttf"));
    // This name is served by a substitute font, so only a part of the file's path is checked.
    EXPECT_NE(FontLibrary::ResolveFile("PerfectDOSVGA437").find("unifont"), std::string::npos)
        << FontLibrary::ResolveFile("PerfectDOSVGA437");
    // A face that is not installed falls back to the default family, with one warning.
    EXPECT_EQ(FontLibrary::ResolveFile("No Such Family Anywhere"), FontLibrary::ResolveFile(""));
    // Asked a second time on purpose: the count below then shows that the warning is not repeated
    // for the same name.
    EXPECT_EQ(FontLibrary::ResolveFile("No Such Family Anywhere"), FontLibrary::ResolveFile(""));
    EXPECT_EQ(m_Log.CountContaining("Font not installed, using DejaVu Sans: No Such Family Anywhere"), 1);
}

TEST_F(TextTest, TheRetroFaceIsMonospaced)
{
    TextStyle style;
    style.fontSize = 40;
    style.font = "PerfectDOSVGA437";
    // Eight of the narrowest letters against eight of the widest: a proportional face would give
    // clearly different widths.
    float narrow = R().MeasureText({{"iiiiiiii", std::nullopt, 100, ""}}, 1080, style).w;
    float wide = R().MeasureText({{"WWWWWWWW", std::nullopt, 100, ""}}, 1080, style).w;
    // Two widths of zero would also be equal, so this rules out a measurement that failed.
    EXPECT_GT(narrow, 0.0f);
    EXPECT_FLOAT_EQ(narrow, wide);
}

TEST_F(TextTest, TextWrapsToTheRectangleAndBreaksAtNewLines)
{
    TextStyle style;
    style.fontSize = 50;
    const std::vector<TextRun> one{{"one", std::nullopt, 100, ""}};
    // The height of a single line serves as the unit for all the heights below.
    const float line = R().MeasureText(one, 1080, style).h;
    ASSERT_GT(line, 0.0f);
    const std::vector<TextRun> sentence{
        {"the quick brown fox jumps over the lazy dog", std::nullopt, 100, ""}};
    // 4000 is wide enough for the whole sentence on one line, while 300 forces at least three.
    CanvasRect wide = R().MeasureText(sentence, 4000, style);
    CanvasRect narrow = R().MeasureText(sentence, 300, style);
    EXPECT_FLOAT_EQ(wide.h, line);
    EXPECT_GE(narrow.h, 3 * line);
    EXPECT_LE(narrow.w, 300.0f);
    // Four lines: "one", "two", an empty one and "four". The empty line takes full height.
    EXPECT_FLOAT_EQ(R().MeasureText({{"one\ntwo\n\nfour", std::nullopt, 100, ""}}, 1080, style).h, 4 * line);
    style.wrap = false;
    // Without wrapping the sentence stays on one line and its measured width runs past the limit,
    // neither cut nor capped at 300.
    EXPECT_FLOAT_EQ(R().MeasureText(sentence, 300, style).h, line);
    EXPECT_GT(R().MeasureText(sentence, 300, style).w, 300.0f);
}

TEST_F(TextTest, ARelativeSizeScalesTheRun)
{
    TextStyle style;
    style.fontSize = 40;
    float normal = R().MeasureText({{"Size", std::nullopt, 100, ""}}, 1080, style).w;
    float doubled = R().MeasureText({{"Size", std::nullopt, 200, ""}}, 1080, style).w;
    // The ratio is only near 2, since glyph widths are rounded and fitted to pixels separately at
    // each size.
    EXPECT_NEAR(doubled / normal, 2.0f, 0.15f);
}

TEST_F(TextTest, AlignmentPlacesTheTextInItsRectangle)
{
    struct Case
    {
        HorizontalAlignment horizontal;
        VerticalAlignment vertical;
    };
    const Case cases[] = {{HorizontalAlignment::Left, VerticalAlignment::Top},
                          {HorizontalAlignment::Center, VerticalAlignment::Middle},
                          {HorizontalAlignment::Right, VerticalAlignment::Bottom}};
    // The text block sits in output 50..450 × 100..400.
    const CanvasRect box{100, 200, 800, 600};
    for (const Case& c : cases) {
        TextStyle style;
        style.fontSize = 60;
        style.horizontal = c.horizontal;
        style.vertical = c.vertical;
        R().BeginFrame(Black);
        R().DrawText({{"HHHH", White, 100, ""}}, box, style);
        R().EndFrame();
        // Searches the whole output, not just the box, so text placed outside it would be found
        // and fail the checks.
        auto [first, last] = LitColumns(PixelRect{0, 0, 540, 960});
        // Nothing drawn gives -1, and the row search below would then have no columns to go
        // through.
        ASSERT_GE(first, 0);
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < 960; ++y)
            for (int x = first; x <= last; ++x)
                if (Lit(At(x, y))) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        // The box spans output columns 50 to 449, so its centre is 250 and its last column is 449.
        // The small tolerances allow for the blank margin beside a letter.
        switch (c.horizontal) {
        case HorizontalAlignment::Left:
            EXPECT_NEAR(first, 50, 6);
            break;
        case HorizontalAlignment::Center:
            EXPECT_NEAR((first + last) / 2, 250, 3);
            break;
        case HorizontalAlignment::Right:
            EXPECT_NEAR(last, 449, 6);
            break;
        }
        // Rows 100 to 399 give a middle of 250. The top and bottom tolerances are wider because a
        // line has room above and below its capitals: H does not fill the line's height and has no
        // part under the baseline.
        switch (c.vertical) {
        case VerticalAlignment::Top:
            EXPECT_NEAR(top, 100, 12);
            break;
        case VerticalAlignment::Middle:
            EXPECT_NEAR((top + bottom) / 2, 250, 6);
            break;
        case VerticalAlignment::Bottom:
            EXPECT_NEAR(bottom, 399, 12);
            break;
        }
    }
}

TEST_F(TextTest, TextIsClippedOnlyByTheClipStack)
{
    TextStyle style;
    style.fontSize = 80;
    R().BeginFrame(Black);
    // A clip 200 canvas units wide ends at output column 100, although the text's own rectangle is
    // 1080 wide. It is popped before the frame ends, so that pushes and pops stay paired.
    R().PushClip(CanvasRect{0, 0, 200, 1920});
    R().DrawText({{"WWWWWWWW", White, 100, ""}}, CanvasRect{0, 0, 1080, 200}, style);
    R().PopClip();
    R().EndFrame();
    // The text must show inside the clip; otherwise an empty frame would pass the next check.
    EXPECT_GT(Count(PixelRect{0, 0, 100, 100}, Lit), 20);
    // Columns 100 to 539, everything right of the clip, must stay black.
    EXPECT_EQ(Count(PixelRect{100, 0, 440, 100}, Lit), 0);
}

} // namespace
