// Counts as each language writes them: grouped thousands, and the word form a count takes.
#include "game/Localization/CountText.h"
#include "game/Common/WordForms.h"
#include "game/Localization/LocalizationService.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(CountText, NumbersAreGroupedInThousandsTheWayEachLanguageDoes)
{
    // This is the UTF-8 form of the no-break space U+00A0, which keeps a grouped number from being
    // split across two lines.
    const std::string nbsp = "\xC2\xA0";
    struct Case
    {
        int64_t value;
        const char* english;
        std::string russian;
    };
    // The int64 minimum is included because it has no positive counterpart: code that negated the
    // value before grouping its digits would overflow.
    const Case cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1,000", "1000"}, // a Russian number of four digits stays whole
        {12345, "12,345", "12" + nbsp + "345"},
        {1234567, "1,234,567", "1" + nbsp + "234" + nbsp + "567"},
        {-12345, "-12,345", "-12" + nbsp + "345"},
        {std::numeric_limits<int32_t>::max(), "2,147,483,647",
         "2" + nbsp + "147" + nbsp + "483" + nbsp + "647"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808",
         "-9" + nbsp + "223" + nbsp + "372" + nbsp + "036" + nbsp + "854" + nbsp + "775" + nbsp + "808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountText::Number(c.value, LanguageId::English), c.english) << c.value;
        EXPECT_EQ(CountText::Number(c.value, LanguageId::Russian), c.russian) << c.value;
    }
}

// The argument is text that may already be grouped, so the count has to be read through its
// separators. Reading "1,001" only as far as the comma would give 1 and the wrong form "vote".
TEST(CountText, APluralFieldTakesTheFormItsCountAsksFor)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> args;
        const char* expected;
    };
    // The Russian rows cover the three forms: 1 and 21 take the first, 3 and 12 342 the second,
    // and 11, 14 and 105 the last, so 11 to 14 do not follow their final digit. A field whose
    // argument is missing leaves the text as it stands. The literal with the no-break space is
    // split in two because a hex escape would otherwise swallow the digits after it.
    const Case cases[] = {
        {"{0} {0:plural|vote|votes}", {"1"}, "1 vote"},
        {"{0} {0:plural|vote|votes}", {"0"}, "0 votes"},
        {"{0} {0:plural|vote|votes}", {"2"}, "2 votes"},
        {"{0} {0:plural|vote|votes}", {"1,001"}, "1,001 votes"},
        {"{1}%: {0} {0:plural|vote|votes}", {"1", "100"}, "100%: 1 vote"},
        {"{0} {0:plural|голос|голоса|голосов}", {"1"}, "1 голос"},
        {"{0} {0:plural|голос|голоса|голосов}", {"21"}, "21 голос"},
        {"{0} {0:plural|голос|голоса|голосов}", {"11"}, "11 голосов"},
        {"{0} {0:plural|голос|голоса|голосов}", {"3"}, "3 голоса"},
        {"{0} {0:plural|голос|голоса|голосов}", {"14"}, "14 голосов"},
        {"{0} {0:plural|голос|голоса|голосов}",
         {"12\xC2\xA0"
          "342"},
         "12\xC2\xA0"
         "342 голоса"},
        {"{0} {0:plural|голос|голоса|голосов}", {"105"}, "105 голосов"},
        // No number to go by, or no argument at all: the last form, and no crash.
        {"{0:plural|vote|votes}", {"many"}, "votes"},
        {"{3:plural|vote|votes}", {"1"}, "{3:plural|vote|votes}"},
        // Literal braces and ordinary fields are left to the formatter.
        {"{{0:plural|a|b}} {0}", {"1"}, "{0:plural|a|b} 1"},
    };
    testing_support::HeadlessRun run; // captures the warning of the text that cannot be formatted
    for (const Case& c : cases)
        EXPECT_EQ(LocalizationService::Format(c.text, c.args), c.expected) << c.text;
}

TEST(CountText, TheShippedVoteTextsShowGroupedCounts)
{
    testing_support::ShippedResources resources;
    for (LanguageId language : {LanguageId::English, LanguageId::Russian}) {
        // Each language gets its own run, so the service is fetched anew inside the loop and
        // starts in the language under test.
        testing_support::HeadlessRun run(language);
        LocalizationService* service = LocalizationService::Instance();
        ASSERT_NE(service, nullptr);
        // Five digits are needed for both languages to group: with four, the Russian text would
        // show no separator and prove nothing.
        const std::string count = CountText::Number(12040, language);
        // The values go in the order share, grouped count, noun. The noun form is chosen from the
        // plain number 12040, not from the grouped text.
        const std::string left = LocalizationService::Format(
            service->GetTextByKey("Gameplay.Stats.Left"), {"52", count, WordForms::Votes(language, 12040)});
        EXPECT_NE(left.find(count), std::string::npos) << left;
        EXPECT_NE(left.find("52%"), std::string::npos) << left;
    }
}

} // namespace
