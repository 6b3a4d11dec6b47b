/*
 * Compares the markup built by Colorator's static functions with exact expected strings.
 * ColorSequence gives every visible character its own colour tag and cycles through the list,
 * while ColorString, FontSize and Font wrap a whole text in one tag, so their results can be
 * nested. The remaining tests fix the edges: rounding of channels and sizes, white space, quote
 * marks, characters outside ASCII and missing colours, where a LogCapture counts the errors.
 */
#include "game/Common/Colorator.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Color;

namespace {

const Color Red{1.0f, 0.0f, 0.0f, 1.0f};
const Color Blue{0.0f, 0.0f, 1.0f, 1.0f};
const Color Grey{0.5f, 0.5f, 0.5f, 1.0f};
const Color White{1.0f, 1.0f, 1.0f, 1.0f};

// Takes the colours by value so that tests can write them as a brace list, the empty one included.
std::string Seq(const std::string& text, std::vector<Color> colors, FontCase fontCase, bool quotes)
{
    return Colorator::ColorSequence(text, colors, fontCase, quotes);
}

TEST(Colorator, reproduces_the_worked_examples)
{
    // Three letters share two colours, so the third wraps around to red. The quote marks go inside
    // the first and last tags and take their colours.
    EXPECT_EQ(Seq("tea", {Red, Blue}, FontCase::Upper, true),
              "<#FF0000>\"T</color><#0000FF>E</color><#FF0000>A\"</color>");
    EXPECT_EQ(Seq("tea", {Red, Blue}, FontCase::Upper, false),
              "<#FF0000>T</color><#0000FF>E</color><#FF0000>A</color>");
    // The blank gets no tag and uses up no colour, so e is still the second coloured character and
    // turns blue.
    EXPECT_EQ(Seq("t ea", {Red, Blue}, FontCase::None, false),
              "<#FF0000>t</color> <#0000FF>e</color><#FF0000>a</color>");
    EXPECT_EQ(Colorator::ColorString("Done", Grey, FontCase::Lower), "<#808080>done</color>");
    EXPECT_EQ(Colorator::FontSize("tea", 66.15f, FontCase::None), "<size=66.15%>tea</size>");
    EXPECT_EQ(Colorator::Font("tea", "PerfectDOSVGA437", FontCase::Upper),
              "<font=\"PerfectDOSVGA437\">TEA</font>");
}

TEST(Colorator, builds_the_three_line_pack_header_by_nesting)
{
    // The innermost call does the case change and the outer ones pass None, which leaves the
    // markup they receive as it is.
    std::string line1 =
        Colorator::FontSize(Seq("Set", {Red, White}, FontCase::Upper, false), 66.15f, FontCase::None);
    std::string line2 = Seq("Dogs", {Blue}, FontCase::Upper, true);
    std::string line3 =
        Colorator::Font(Colorator::FontSize(Colorator::ColorString("Complete", Grey, FontCase::Lower), 66.15f,
                                            FontCase::None),
                        "PerfectDOSVGA437", FontCase::None);
    EXPECT_EQ(line1, "<size=66.15%><#FF0000>S</color><#FFFFFF>E</color><#FF0000>T</color></size>");
    EXPECT_EQ(line2, "<#0000FF>\"D</color><#0000FF>O</color><#0000FF>G</color><#0000FF>S\"</color>");
    EXPECT_EQ(line3, "<font=\"PerfectDOSVGA437\"><size=66.15%><#808080>complete</color></size></font>");
}

TEST(Colorator, rounds_channels_to_hexadecimal_with_ties_to_even)
{
    struct Case
    {
        float value;
        const char* hex;
    };
    // Values outside 0 to 1 are held to the ends, so 1.2 gives FF and -0.3 gives 00. The others
    // are scaled by 255: 0.2 gives 51, which is 33, and 0.1 gives 25.5, which goes to 26, or 1A.
    const Case cases[] = {
        {1.0f, "FF"},          {0.0f, "00"},  {0.5f, "80"},          // 127.5 goes to the even 128
        {1.2f, "FF"},          {-0.3f, "00"}, {2.5f / 255.0f, "02"}, // 2.5 goes to the even 2
        {3.5f / 255.0f, "04"},                                       // 3.5 goes to the even 4
        {0.2f, "33"},          {0.8f, "CC"},  {0.1f, "1A"},
    };
    for (const auto& c : cases) {
        // The same value goes into red, green and blue, so the expected text is the two digits
        // three times over.
        std::string expected = std::string(c.hex) + c.hex + c.hex;
        EXPECT_EQ(Colorator::Hex({c.value, c.value, c.value, 1.0f}), expected) << "channel value " << c.value;
    }
    EXPECT_EQ(Colorator::Hex({1.0f, 0.5f, 0.0f, 0.0f}), "FF8000") << "alpha plays no part";
}

TEST(Colorator, writes_sizes_with_at_most_seven_significant_digits)
{
    EXPECT_EQ(Colorator::SizeText(66.15f), "66.15");
    EXPECT_EQ(Colorator::SizeText(100.0f), "100");
    EXPECT_EQ(Colorator::SizeText(50.5f), "50.5");
    // The zero before the point does not count as a significant digit, so seven threes follow it.
    // In the next line the seven digits include the three before the point, and the last is
    // rounded up from 7 to 8.
    EXPECT_EQ(Colorator::SizeText(1.0f / 3.0f), "0.3333333");
    EXPECT_EQ(Colorator::SizeText(123.456789f), "123.4568");
}

TEST(Colorator, one_colour_colours_every_character_alike)
{
    EXPECT_EQ(Seq("ab c", {Grey}, FontCase::None, false),
              "<#808080>a</color><#808080>b</color> <#808080>c</color>");
}

TEST(Colorator, a_long_colour_list_uses_only_its_first_colours_and_each_call_starts_over)
{
    std::vector<Color> colors{Red, Blue, Grey, White, Red};
    EXPECT_EQ(Seq("ab", colors, FontCase::None, false), "<#FF0000>a</color><#0000FF>b</color>");
    // Red again and not grey: no position in the list is carried over from the call before.
    EXPECT_EQ(Seq("c", colors, FontCase::None, false), "<#FF0000>c</color>");
}

TEST(Colorator, quote_marks_look_at_the_whole_text_not_at_its_letters)
{
    // Blank first and last positions: no mark at all.
    EXPECT_EQ(Seq(" ab ", {Red, Blue}, FontCase::None, true), " <#FF0000>a</color><#0000FF>b</color> ");
    // One character: only the opening mark.
    EXPECT_EQ(Seq("x", {Red}, FontCase::None, true), "<#FF0000>\"x</color>");
}

TEST(Colorator, white_space_is_copied_bare_and_does_not_advance_the_colours)
{
    // Tab, line feed, no-break space, em space, line separator, ideographic space, next line.
    const std::string blanks = "\t\n\u00A0\u2003\u2028\u3000\u0085";
    std::string text = "a" + blanks + "b";
    // The b takes blue, the second colour, so none of the seven blanks moved the cycle.
    EXPECT_EQ(Seq(text, {Red, Blue}, FontCase::None, false),
              "<#FF0000>a</color>" + blanks + "<#0000FF>b</color>");
    // A zero-width space is not white space: it takes a colour.
    EXPECT_EQ(Seq("a\u200Bb", {Red, Blue}, FontCase::None, false),
              "<#FF0000>a</color><#0000FF>\u200B</color><#FF0000>b</color>");
}

TEST(Colorator, lower_case_of_a_cyrillic_word_gives_small_letters_each_in_its_own_tag)
{
    // Each Cyrillic letter is two bytes in UTF-8, so the text has to be cut by characters; a tag
    // around single bytes would break the letters.
    EXPECT_EQ(Seq("ЧАЙ", {Red, Blue}, FontCase::Lower, false),
              "<#FF0000>ч</color><#0000FF>а</color><#FF0000>й</color>");
    // Ё lies outside the continuous А to Я block in Unicode, so a fixed offset between small and
    // capital letters would not cover it.
    EXPECT_EQ(Colorator::ColorString("Ёлка и Щука", Grey, FontCase::Upper), "<#808080>ЁЛКА И ЩУКА</color>");
    EXPECT_EQ(Colorator::FontSize("ÀÉÎ Straße", 100.0f, FontCase::Lower), "<size=100%>àéî straße</size>");
}

// With three colours the emoji takes units 0 and 1 and is coloured by unit 0, red. The a is unit 2
// and gets grey, and the b is unit 3, which wraps to red. Blue falls on the second half of the
// pair and never appears.
TEST(Colorator, keeps_a_surrogate_pair_whole_and_counts_both_of_its_units)
{
    // U+1F600 is two UTF-16 units: one tag, and the cycle moves on by two.
    EXPECT_EQ(Seq("\U0001F600ab", {Red, Blue, Grey}, FontCase::None, true),
              "<#FF0000>\"\U0001F600</color><#808080>a</color><#FF0000>b\"</color>");
}

// The list is only missed when there is a character to colour, so these calls must not log an
// error.
TEST(Colorator, blank_or_empty_text_needs_no_colours)
{
    engine::LogCapture log;
    EXPECT_EQ(Seq("", {}, FontCase::Upper, true), "");
    EXPECT_EQ(Seq(" \t ", {}, FontCase::None, true), " \t ");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(Colorator, an_empty_colour_list_logs_an_error_and_returns_the_text_unstyled)
{
    engine::LogCapture log;
    // The case change still applies, but the requested quote marks are left out together with the
    // tags.
    EXPECT_EQ(Seq("tea", {}, FontCase::Upper, true), "TEA");
    // One error for the whole call, not one for each of the three letters.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(log.CountContaining("colour list is empty"), 1);
}

TEST(Colorator, operations_leave_their_arguments_alone)
{
    std::string text = "Tea";
    std::vector<Color> colors{Red};
    Colorator::ColorSequence(text, colors, FontCase::Upper, true);
    Colorator::ColorString(text, Red, FontCase::Lower);
    EXPECT_EQ(text, "Tea");
    EXPECT_EQ(colors.size(), 1u);
}

} // namespace
