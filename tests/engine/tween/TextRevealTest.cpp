/*
 * Checks how one marked-up text is written over another, step by step and without a clock. A
 * TextReveal takes the old and the new text, and At(k) joins the first k visible characters of the
 * new one to what the old one has from position k on. Steps() is the longer visible length, so the
 * last step leaves nothing of the old text. StepAt() turns an eased progress into such a k.
 */
#include "engine/tween/TextReveal.h"

#include "engine/ui/RichText.h"
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::RichText;
using engine::TextReveal;

// True when every byte sequence decodes to a code point: nothing was cut in half.
bool WholeUtf8(const std::string& s)
{
    for (size_t pos = 0, len = 0; pos < s.size(); pos += len)
        if (engine::Utf8::Decode(s, pos, len) == engine::Utf8::Replacement)
            return false;
    return true;
}

TEST(TextReveal, writes_the_new_text_over_the_old_one_from_the_first_character)
{
    TextReveal reveal("abcd", "WXYZ");
    ASSERT_EQ(reveal.Steps(), 4u);
    EXPECT_EQ(reveal.At(0), "abcd");
    EXPECT_EQ(reveal.At(1), "Wbcd");
    EXPECT_EQ(reveal.At(2), "WXcd");
    EXPECT_EQ(reveal.At(3), "WXYd");
    EXPECT_EQ(reveal.At(4), "WXYZ");
}

TEST(TextReveal, a_shorter_new_text_lets_the_old_tail_give_way_to_the_end)
{
    TextReveal reveal("abcdef", "XY");
    // The old text sets the count here: max(6, 2) = 6. After step 2 there is nothing new to write,
    // and the remaining steps take c, d, e and f off the front of the tail.
    ASSERT_EQ(reveal.Steps(), 6u);
    EXPECT_EQ(reveal.At(2), "XYcdef");
    EXPECT_EQ(reveal.At(4), "XYef");
    EXPECT_EQ(reveal.At(6), "XY");
}

TEST(TextReveal, a_longer_new_text_is_written_from_nothing)
{
    TextReveal reveal("", "Tea");
    EXPECT_EQ(reveal.At(0), "");
    EXPECT_EQ(reveal.At(1), "T");
    EXPECT_EQ(reveal.At(3), "Tea");
}

TEST(TextReveal, never_splits_a_cyrillic_letter_or_any_code_point)
{
    TextReveal reveal("Чай ☕", "Кофе 🍵");
    for (size_t k = 0; k <= reveal.Steps(); ++k) {
        std::string text = reveal.At(k);
        EXPECT_TRUE(WholeUtf8(text)) << "step " << k;
        // Counted in code points: step k has k new ones and 5 - k old ones, which stays 5 until
        // step 6 adds the one without an old counterpart.
        EXPECT_EQ(engine::Utf8::Length(text), k == reveal.Steps() ? 6u : 5u) << "step " << k << ": " << text;
    }
    EXPECT_EQ(reveal.At(2), "Кой ☕");
}

TEST(TextReveal, keeps_tags_whole_and_every_step_well_formed)
{
    const std::string from = "<#FF0000>old</color> <size=50%>words</size>";
    const std::string to = "<font=\"Retro\"><#00FF00>N</color>ew</font> <#0000FF>text here</color>";
    TextReveal reveal(from, to);
    ASSERT_EQ(reveal.Steps(), 13u);
    for (size_t k = 0; k <= reveal.Steps(); ++k) {
        std::string text = reveal.At(k);
        // Every '<' that is left is the start of a tag the parser accepts: nothing shows as markup.
        EXPECT_EQ(RichText::PlainText(text).find('<'), std::string::npos) << "step " << k << ": " << text;
        // The written part is the new text's start, the rest the old text's end.
        std::string visible = RichText::PlainText(text);
        std::string newPlain = RichText::PlainText(to);
        std::string oldPlain = RichText::PlainText(from);
        // substr throws when its start lies beyond the end, so the old text is cut only while k is
        // inside it. Bytes can stand for characters because both texts are ASCII.
        std::string expected = newPlain.substr(0, std::min(k, newPlain.size())) +
                               (k < oldPlain.size() ? oldPlain.substr(k) : std::string());
        EXPECT_EQ(visible, expected) << "step " << k;
    }
    EXPECT_EQ(reveal.At(2),
              "<font=\"Retro\"><#00FF00>N</color>e</font><#FF0000>d</color> <size=50%>words</size>");
}

TEST(TextReveal, keeps_the_styles_of_both_texts_at_the_cut)
{
    TextReveal reveal("<#FF0000>abc</color>", "<#0000FF>xyz</color>");
    auto runs = RichText::Parse(reveal.At(1));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "x");
    EXPECT_EQ(runs[0].color->b, 1.0f);
    EXPECT_EQ(runs[1].text, "bc");
    EXPECT_EQ(runs[1].color->r, 1.0f);
}

TEST(TextReveal, maps_progress_to_steps_without_stopping_short)
{
    TextReveal reveal("", "abcd");
    EXPECT_EQ(reveal.StepAt(0.0), 0u);
    EXPECT_EQ(reveal.StepAt(0.25), 1u);
    // 0.74 * 4 = 2.96 gives step 2: a step counts once it is fully reached, not by rounding.
    EXPECT_EQ(reveal.StepAt(0.74), 2u);
    EXPECT_EQ(reveal.StepAt(1.0), 4u);
    EXPECT_EQ(reveal.StepAt(1.3), 4u) << "an overshooting ease still ends on the new text";
    EXPECT_EQ(reveal.StepAt(-0.2), 0u);
}

} // namespace
