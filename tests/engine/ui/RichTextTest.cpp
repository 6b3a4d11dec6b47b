/*
 * Checks that label markup is split into styled runs, and that whatever is not a well-formed tag
 * stays visible as text. Parse gives the runs with colour, size factor and font, PlainText the
 * text without its tags, VisibleLength the number of shown characters, and Tokenize the pieces of
 * the source string. The expected runs are built by two small helpers and compared as whole
 * values, so a wrong style fails a test as surely as a wrong text.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
// Readable failure messages.
void PrintTo(const RichText::Run& run, std::ostream* os)
{
    *os << "{\"" << run.text << "\" color=";
    // The colour is optional, and a run without one prints as none instead of reading an empty
    // value.
    if (run.color)
        *os << run.color->r << "," << run.color->g << "," << run.color->b;
    else
        *os << "none";
    *os << " size=" << run.size << " font=\"" << run.font << "\"}";
}
} // namespace engine

namespace {

using engine::Color;
using engine::RichText;
using TextRun = RichText::Run;

// A run outside any tag: no colour, a size factor of 1 and no font name.
TextRun Plain(std::string text)
{
    return TextRun{std::move(text), std::nullopt, 1.0f, ""};
}
TextRun Colored(std::string text, Color c, float size = 1.0f, std::string font = "")
{
    return TextRun{std::move(text), c, size, std::move(font)};
}

const Color Red{1.0f, 0.0f, 0.0f, 1.0f};
const Color Blue{0.0f, 0.0f, 1.0f, 1.0f};

TEST(RichText, parses_well_formed_tags_into_styled_runs)
{
    EXPECT_EQ(RichText::Parse("plain"), std::vector<TextRun>{Plain("plain")});
    // Tags are consumed and only split the text, so three runs remain, and the closer returns to
    // the unstyled state.
    EXPECT_EQ(RichText::Parse("a<#FF0000>b</color>c"),
              (std::vector<TextRun>{Plain("a"), Colored("b", Red), Plain("c")}));
    // The percentage becomes a factor, 50% giving 0.5.
    EXPECT_EQ(RichText::Parse("<size=50%>small</size>"),
              (std::vector<TextRun>{TextRun{"small", std::nullopt, 0.5f, ""}}));
    EXPECT_EQ(RichText::Parse("<font=\"Retro\">x</font>"),
              (std::vector<TextRun>{TextRun{"x", std::nullopt, 1.0f, "Retro"}}));
    EXPECT_EQ(RichText::Parse("<#ff0000>lower-case digits</color>"),
              (std::vector<TextRun>{Colored("lower-case digits", Red)}));
}

TEST(RichText, nested_tags_combine_and_the_innermost_of_a_kind_wins)
{
    auto runs =
        RichText::Parse("<font=\"Retro\"><size=50%><#FF0000>a<#0000FF>b</color>c</color></size>d</font>");
    ASSERT_EQ(runs.size(), 4u);
    // The blue opener hides the red one only until its closer, so "c" is red again. The size ends
    // before "d", which keeps just the font.
    EXPECT_EQ(runs[0], Colored("a", Red, 0.5f, "Retro"));
    EXPECT_EQ(runs[1], Colored("b", Blue, 0.5f, "Retro"));
    EXPECT_EQ(runs[2], Colored("c", Red, 0.5f, "Retro"));
    EXPECT_EQ(runs[3], TextRun({"d", std::nullopt, 1.0f, "Retro"}));
    EXPECT_NEAR(RichText::Parse("<size=66.15%>x</size>")[0].size, 0.6615f, 1e-6f);

    // Sizes are relative to the label, not to the enclosing size tag.
    auto sizes = RichText::Parse("<size=50%><size=200%>big</size></size>");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_FLOAT_EQ(sizes[0].size, 2.0f);
}

TEST(RichText, the_pack_header_markup_parses_line_by_line)
{
    std::string header = "<size=66.15%><#FF0000>S</color><#FFFFFF>E</color></size>\n"
                         "<#0000FF>\"D</color><#0000FF>O\"</color>";
    // Only the tags disappear; the line break and the quotation marks are part of the text.
    EXPECT_EQ(RichText::PlainText(header), "SE\n\"DO\"");
    auto runs = RichText::Parse(header);
    // The runs are "S", "E", the line break and the blue word. The break stands outside the tags,
    // so it carries no style and forms a run of its own.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[2], Plain("\n"));
    EXPECT_EQ(runs[3], Colored("\"DO\"", Blue)); // same style side by side: one run
}

TEST(RichText, anything_that_is_not_a_well_formed_tag_is_shown_as_text)
{
    struct Case
    {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"a < b", "a < b"},
        {"<#FF00>x</color>", "<#FF00>x</color>"},    // five digits: not a colour; the closer has no opener
        {"<#GG0000>x", "<#GG0000>x"},                // not hexadecimal
        {"<#FF0000x", "<#FF0000x"},                  // not closed
        {"<size=50>x</size>", "<size=50>x</size>"},  // no percent sign
        {"<size=-5%>x", "<size=-5%>x"},              // no sign allowed
        {"<size=%>x", "<size=%>x"},                  // no number
        {"<size=1e3%>x", "<size=1e3%>x"},            // no exponent
        {"<font=Retro>x", "<font=Retro>x"},          // no quotes
        {"<font=\"\">x", "<font=\"\">x"},            // empty name
        {"<b>bold</b>", "<b>bold</b>"},              // unknown tag
        {"x</color>y", "x</color>y"},                // closer with nothing open
        {"<#FF0000>a</size>b</color>", "a</size>b"}, // closer of the wrong kind
        {"<", "<"},
        {"text<", "text<"},
    };
    // PlainText drops the tags that were accepted, so a rejected one shows up in the result. In
    // the wrong-kind case the colour pair vanishes and only the stray size closer is left.
    for (const auto& c : cases)
        EXPECT_EQ(RichText::PlainText(c.text), c.shown) << c.text;
}

TEST(RichText, an_unclosed_opener_lasts_to_the_end)
{
    EXPECT_EQ(RichText::Parse("a<#FF0000>bc"), (std::vector<TextRun>{Plain("a"), Colored("bc", Red)}));
}

TEST(RichText, closers_match_their_own_kind_even_when_tags_cross)
{
    // The colour closer skips the size opener that came after it and ends the colour, so "c" keeps
    // the factor 0.5 without red. A plain stack popped from the top would end the size instead.
    auto runs = RichText::Parse("<#FF0000>a<size=50%>b</color>c</size>d");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], Colored("a", Red));
    EXPECT_EQ(runs[1], Colored("b", Red, 0.5f));
    EXPECT_EQ(runs[2], TextRun({"c", std::nullopt, 0.5f, ""}));
    EXPECT_EQ(runs[3], Plain("d"));
}

TEST(RichText, counts_visible_characters_as_code_points)
{
    // Three Cyrillic letters, a space and the cup make 5 code points, although they take 10 bytes
    // in UTF-8.
    EXPECT_EQ(RichText::VisibleLength("<#FF0000>Чай</color> ☕"), 5u);
    EXPECT_EQ(RichText::VisibleLength(""), 0u);
}

TEST(RichText, tokens_cover_the_text_exactly_once)
{
    // Mixes an accepted opener and closer, a two-byte letter, a broken tag and an opener that is
    // never closed.
    std::string text = "a<#FF0000>б</color><c<size=5%>";
    size_t covered = 0;
    for (const auto& t : RichText::Tokenize(text)) {
        // Each token must begin where the previous one ended, which rules out gaps and overlaps.
        // The total is compared with the size in bytes, so begin and length count bytes, not
        // characters.
        EXPECT_EQ(t.begin, covered);
        covered += t.length;
    }
    EXPECT_EQ(covered, text.size());
}

} // namespace
