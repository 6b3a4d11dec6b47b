/*
 * Checks how text runs are split into lines and where their segments are placed, with no real font
 * involved. A measurer with a fixed advance per character takes the font's place, so each expected
 * position can be worked out by hand. Most tests pass strings through the Build helper, which
 * makes each one a run of the same face, and then read the resulting lines. LineTexts reduces a
 * layout to plain strings for the tests that care only about the breaks.
 */
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::FontFace;
using engine::TextLayout;
using engine::TextMeasurer;

namespace {

// Every character (code point) advances a tenth of the face's size; an em of 100 is 10 pixels a
// character. Lines of a face are as high as its size.
class FixedAdvance : public TextMeasurer
{
public:
    int Width(const FontFace& face, std::string_view text) override
    {
        int chars = 0;
        // Counts only bytes that start a character; UTF-8 continuation bytes have the top bits 10.
        // The six Cyrillic letters of "привет" take 12 bytes but count as 6, which is 60 pixels at
        // size 100.
        for (unsigned char c : text)
            chars += (c & 0xC0) != 0x80 ? 1 : 0;
        return chars * face.pixelSize / 10;
    }
    // A face of size 100 gives 80, 100 and 100. The first value is the ascent, which the
    // shared-baseline test relies on.
    Metrics FaceMetrics(const FontFace& face) override
    {
        return Metrics{face.pixelSize * 8 / 10, face.pixelSize, face.pixelSize};
    }
};

// Joins the segments of each line, so the expected texts do not depend on how a line is divided
// among runs.
std::vector<std::string> LineTexts(const TextLayout& layout)
{
    std::vector<std::string> lines;
    for (const auto& line : layout.Lines()) {
        std::string text;
        for (const auto& segment : line.segments)
            text += segment.text;
        lines.push_back(text);
    }
    return lines;
}

// At the default size of 100 a character is 10 pixels wide, so a width of 60 holds six characters.
TextLayout Build(const std::vector<std::string>& texts, int width, bool wrap = true, int size = 100)
{
    std::vector<TextLayout::RunInput> runs;
    for (const auto& t : texts)
        runs.push_back({t, FontFace{"face", size}});
    FixedAdvance measurer;
    return TextLayout::Build(runs, width, wrap, measurer);
}

TEST(TextLayout, BreaksLinesAtSpacesNewLinesAndInsideOverlongWords)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> runs;
        int width;
        bool wrap;
        std::vector<std::string> lines;
    };
    // Worked examples: at 60, "hello" takes 50 but "hello world" needs 110, so it wraps, while a
    // width of exactly 110 still fits. At 40, "cdefghij" does not fill the rest of the line after
    // "ab" but starts a new one and is cut every four characters. At 35, "TEA" needs 30 and moves
    // down whole although each letter is its own run. An empty text has no lines, yet a final
    // break adds an empty one.
    const Case cases[] = {
        {"fits", {"hello world"}, 200, true, {"hello world"}},
        {"wraps at the space", {"hello world"}, 60, true, {"hello", "world"}},
        {"exactly full", {"hello world"}, 110, true, {"hello world"}},
        {"spaces at a wrapped start go", {"hello    world"}, 60, true, {"hello", "world"}},
        {"trailing spaces do not wrap", {"hello     "}, 50, true, {"hello"}},
        {"explicit breaks", {"a\nb"}, 200, true, {"a", "b"}},
        {"an empty line between", {"a\n\nb"}, 200, true, {"a", "", "b"}},
        {"a break at the end leaves an empty line", {"abc\n"}, 200, true, {"abc", ""}},
        {"CR LF is one break", {"a\r\nb"}, 200, true, {"a", "b"}},
        {"an overlong word is cut", {"aaaaaaaaaa"}, 40, true, {"aaaa", "aaaa", "aa"}},
        {"an overlong word after a short one", {"ab cdefghij"}, 40, true, {"ab", "cdef", "ghij"}},
        {"no wrapping", {"hello world again"}, 60, false, {"hello world again"}},
        {"no wrapping still breaks at new lines", {"hello\nworld"}, 10, false, {"hello", "world"}},
        {"words across runs", {"red ", "blue"}, 45, true, {"red", "blue"}},
        {"a word with one run per letter is one word", {"x ", "T", "E", "A"}, 35, true, {"x", "TEA"}},
        {"Cyrillic counts characters, not bytes", {"привет мир"}, 60, true, {"привет", "мир"}},
        {"a tab is a space", {"a\tb"}, 200, true, {"a b"}},
        {"empty", {""}, 100, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineTexts(Build(c.runs, c.width, c.wrap)), c.lines) << c.what;
}

TEST(TextLayout, SegmentsKeepTheirRunsAndPositions)
{
    // Offsets add up across runs: "ab " ends at 30, "cd" at 50 and " ef" at 80. Each space stays
    // in the run it was written in.
    TextLayout layout = Build({"ab ", "cd", " ef"}, 1000);
    ASSERT_EQ(layout.Lines().size(), 1u);
    const auto& segments = layout.Lines()[0].segments;
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].text, "ab ");
    EXPECT_EQ(segments[0].run, 0);
    EXPECT_EQ(segments[1].x, 30);
    EXPECT_EQ(segments[1].run, 1);
    EXPECT_EQ(segments[2].text, " ef");
    EXPECT_EQ(segments[2].x, 50);
    EXPECT_EQ(layout.Lines()[0].width, 80);
}

// The two spaces count, giving 3 × 10 = 30. Only spaces at the start of a line made by wrapping
// are dropped.
TEST(TextLayout, LeadingSpacesOfAParagraphAreKept)
{
    TextLayout layout = Build({"  x"}, 1000);
    ASSERT_EQ(layout.Lines().size(), 1u);
    EXPECT_EQ(layout.Lines()[0].width, 30);
}

TEST(TextLayout, RunsOfDifferentSizesShareTheBaselineAndTheTallestSetsTheLineHeight)
{
    // Built directly, as the helper gives every run the same size.
    std::vector<TextLayout::RunInput> runs{{"small ", FontFace{"face", 100}}, {"BIG", FontFace{"face", 200}}};
    FixedAdvance measurer;
    TextLayout layout = TextLayout::Build(runs, 1000, true, measurer);
    ASSERT_EQ(layout.Lines().size(), 1u);
    const auto& line = layout.Lines()[0];
    EXPECT_EQ(line.height, 200);
    ASSERT_EQ(line.segments.size(), 2u);
    // Ascents 80 and 160: the small run's top sits 80 pixels lower.
    EXPECT_EQ(line.segments[0].y, 80);
    EXPECT_EQ(line.segments[1].y, 0);
    EXPECT_EQ(layout.Height(), 200);
}

TEST(TextLayout, LinesStackDownwards)
{
    TextLayout layout = Build({"a\nb\nc"}, 100);
    ASSERT_EQ(layout.Lines().size(), 3u);
    EXPECT_EQ(layout.Lines()[1].y, 100);
    EXPECT_EQ(layout.Lines()[2].y, 200);
    EXPECT_EQ(layout.Height(), 300);
    // The width is that of the widest line, one character, not the 100 that was available.
    EXPECT_EQ(layout.Width(), 10);
}

} // namespace
