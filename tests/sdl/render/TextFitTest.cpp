// Shrink-to-fit text: a header sized so that no word breaks inside and its lines fit their box,
// in both languages, and a text that fits already keeps its size.
#include "engine/render/TextFit.h"
#include "tests/sdl/render/RenderFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::CanvasRect;
using engine::TextFit;
using engine::TextRun;
using engine::TextStyle;

class TextFitTest : public render_tests::RenderTest
{
protected:
    static std::vector<TextRun> Runs(const std::vector<std::string>& lines,
                                     float firstAndLastPercent = 66.15f)
    {
        std::vector<TextRun> runs;
        for (size_t i = 0; i < lines.size(); ++i) {
            TextRun run;
            run.text = lines[i] + (i + 1 < lines.size() ? "\n" : "");
            run.sizePercent =
                (i == 0 || i + 1 == lines.size()) && lines.size() > 2 ? firstAndLastPercent : 100.0f;
            runs.push_back(run);
        }
        return runs;
    }
    // The widest word at `size`, and the wrapped text's height.
    std::pair<float, float> Measure(const std::vector<TextRun>& runs, const CanvasRect& box, float size)
    {
        TextStyle style = Style(size);
        float widest = 0.0f;
        for (const TextRun& run : runs) {
            std::string word;
            for (char c : run.text + " ") {
                if (c == ' ' || c == '\n') {
                    if (!word.empty()) {
                        TextRun piece = run;
                        piece.text = word;
                        TextStyle one = style;
                        one.wrap = false;
                        widest = std::max(widest, R().MeasureText({piece}, box.w, one).w);
                    }
                    word.clear();
                } else {
                    word += c;
                }
            }
        }
        return {widest, R().MeasureText(runs, box.w, style).h};
    }
    static TextStyle Style(float size)
    {
        TextStyle style;
        style.fontSize = size;
        style.font = "DejaVu Sans Bold";
        style.wrap = true;
        return style;
    }
};

TEST_F(TextFitTest, AHeaderShrinksUntilItsLongestWordAndItsLinesFitTheBox)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a long Russian word", {"НАБОР", "\"СУПЕРСПОСОБНОСТИ\"", "-----------"}},
        {"another", {"НАБОР", "\"ПОВСЕДНЕВНОСТЬ\"", "-----------"}},
        {"a name of four words", {"PACK", "\"FRIENDS, FAMILY AND EVERYONE ELSE\"", "complete"}},
        {"a Russian name of three words", {"НАБОР", "\"НЕВОЗМОЖНЫЙ ВЫБОР ПРИКЛЮЧЕНИЙ\"", "пройден"}},
    };
    const CanvasRect box{0.0f, 0.0f, 912.0f, 260.0f}; // the preview's header
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto runs = Runs(c.lines);
        auto [widestBefore, heightBefore] = Measure(runs, box, 84.0f);
        ASSERT_TRUE(widestBefore > box.w || heightBefore > box.h) << "the case must not fit at full size";
        const float size = TextFit::FontSize(R(), runs, box, Style(84.0f));
        EXPECT_LT(size, 84.0f);
        EXPECT_GE(size, 84.0f * TextFit::SmallestScale);
        auto [widest, height] = Measure(runs, box, size);
        EXPECT_LE(widest, box.w) << "a word would break inside";
        EXPECT_LE(height, box.h) << "the lines overflow the box";
    }
}

TEST_F(TextFitTest, TextThatFitsKeepsItsSizeAndAnEmptyBoxChangesNothing)
{
    const CanvasRect box{0.0f, 0.0f, 912.0f, 260.0f};
    EXPECT_FLOAT_EQ(TextFit::FontSize(R(), Runs({"PACK", "\"FOOD\"", "complete"}), box, Style(84.0f)), 84.0f);
    EXPECT_FLOAT_EQ(TextFit::FontSize(R(), Runs({"НАБОР", "\"ЕДА\"", "пройден"}), box, Style(84.0f)), 84.0f);
    EXPECT_FLOAT_EQ(TextFit::FontSize(R(), Runs({"anything"}), {0.0f, 0.0f, 0.0f, 0.0f}, Style(84.0f)),
                    84.0f);
}

} // namespace
