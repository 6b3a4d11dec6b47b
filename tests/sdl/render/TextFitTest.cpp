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

// Checks TextFit::FontSize against a separate measurement: Measure splits the text into words
// itself and asks the renderer for their size.
class TextFitTest : public render_tests::RenderTest
{
protected:
    // Makes one run per line. With more than two lines, the first and last are set smaller: three
    // lines get 66.15, 100 and 66.15 percent, while one or two lines stay at 100.
    static std::vector<TextRun> Runs(const std::vector<std::string>& lines,
                                     float firstAndLastPercent = 66.15f)
    {
        std::vector<TextRun> runs;
        for (size_t i = 0; i < lines.size(); ++i) {
            TextRun run;
            // The break belongs to the end of each run except the last, since a break after the
            // last line would add an empty line to the measured height.
            run.text = lines[i] + (i + 1 < lines.size() ? "\n" : "");
            run.sizePercent =
                (i == 0 || i + 1 == lines.size()) && lines.size() > 2 ? firstAndLastPercent : 100.0f;
            runs.push_back(run);
        }
        return runs;
    }
    // The header as the screens write it: the name's letters each in a run of their own.
    static std::vector<TextRun> PerLetter(const std::vector<std::string>& lines)
    {
        std::vector<TextRun> runs = Runs(lines);
        std::vector<TextRun> out;
        for (size_t i = 0; i < runs.size(); ++i) {
            // Only the second line, the name, is split; the others pass through whole.
            if (i != 1) {
                out.push_back(runs[i]);
                continue;
            }
            const std::string& text = runs[i].text;
            for (size_t at = 0; at < text.size();) {
                // The length of a UTF-8 character is read from its first byte, testing the highest
                // range first. A Cyrillic letter starts with 0xD0 or 0xD1 and takes two bytes, a
                // quotation mark takes one. Cutting between the bytes of a letter would leave
                // invalid text.
                size_t length = 1;
                const auto lead = static_cast<unsigned char>(text[at]);
                if (lead >= 0xF0)
                    length = 4;
                else if (lead >= 0xE0)
                    length = 3;
                else if (lead >= 0xC0)
                    length = 2;
                // Copying the run keeps its relative size for every letter. The line break at the
                // end becomes a run of its own.
                TextRun letter = runs[i];
                letter.text = text.substr(at, length);
                out.push_back(letter);
                at += length;
            }
        }
        return out;
    }
    // The widest word at `size` (a word may span runs), and the wrapped text's height.
    std::pair<float, float> Measure(const std::vector<TextRun>& runs, const CanvasRect& box, float size)
    {
        TextStyle style = Style(size);
        // Words are measured without wrapping. With it, a word too long for the box would be cut
        // into lines, and its width could never show that it does not fit.
        TextStyle one = style;
        one.wrap = false;
        float widest = 0.0f;
        // The pieces of the current word, each with its own run's size, measured together once the
        // word ends.
        std::vector<TextRun> word;
        // Ends the current word. Several separators in a row reach this with nothing gathered and
        // measure nothing.
        auto close = [&] {
            if (!word.empty())
                widest = std::max(widest, R().MeasureText(word, box.w, one).w);
            word.clear();
        };
        for (const TextRun& run : runs) {
            std::string piece;
            for (char c : run.text) {
                // Going byte by byte is sound in UTF-8, as the bytes for a space or a line break
                // do not occur inside a longer character.
                if (c == ' ' || c == '\n') {
                    if (!piece.empty()) {
                        TextRun part = run;
                        part.text = piece;
                        word.push_back(part);
                    }
                    piece.clear();
                    close();
                } else {
                    piece += c;
                }
            }
            // The end of a run does not end the word: the piece is kept and the next run may
            // continue it. This is how a name with a run per letter still counts as whole words.
            if (!piece.empty()) {
                TextRun part = run;
                part.text = piece;
                word.push_back(part);
            }
        }
        // The last word has no separator after it, so it is closed here.
        close();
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
    // Each name is tried whole and split by letter, because a fit that took each run for a word
    // would see only single letters and miss the long word.
    for (bool perLetter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (perLetter ? ", a run per letter as the headers colour it" : ""));
            auto runs = perLetter ? PerLetter(c.lines) : Runs(c.lines);
            auto [widestBefore, heightBefore] = Measure(runs, box, 84.0f);
            // Guards the case itself: if the text fitted at 84 already, the checks below would
            // prove nothing about shrinking.
            ASSERT_TRUE(widestBefore > box.w || heightBefore > box.h) << "the case must not fit at full size";
            const float size = TextFit::FontSize(R(), runs, box, Style(84.0f));
            EXPECT_LT(size, 84.0f);
            // Shrinking has a floor, so the result may not go below that fraction of the starting
            // size.
            EXPECT_GE(size, 84.0f * TextFit::SmallestScale);
            // Measures again at the size returned, with the same box and runs, to check both
            // limits independently.
            auto [widest, height] = Measure(runs, box, size);
            EXPECT_LE(widest, box.w) << "a word would break inside";
            EXPECT_LE(height, box.h) << "the lines overflow the box";
        }
    }
}

TEST_F(TextFitTest, TextThatFitsKeepsItsSizeAndAnEmptyBoxChangesNothing)
{
    const CanvasRect box{0.0f, 0.0f, 912.0f, 260.0f};
    EXPECT_FLOAT_EQ(TextFit::FontSize(R(), Runs({"PACK", "\"FOOD\"", "complete"}), box, Style(84.0f)), 84.0f);
    EXPECT_FLOAT_EQ(TextFit::FontSize(R(), Runs({"НАБОР", "\"ЕДА\"", "пройден"}), box, Style(84.0f)), 84.0f);
    // A box without width or height gives nothing to fit into, and the starting size comes back
    // instead of zero or the smallest size.
    EXPECT_FLOAT_EQ(TextFit::FontSize(R(), Runs({"anything"}), {0.0f, 0.0f, 0.0f, 0.0f}, Style(84.0f)),
                    84.0f);
}

} // namespace
