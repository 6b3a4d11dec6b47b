// Inputs that fuzzing and the hostile peer found to crash or exhaust the game, kept as cases so
// that they never come back. The fuzz corpora hold them too.
#include "engine/core/Log.h"
#include "engine/json/Mapper.h"
#include "game/Library/LibrarySavedInformation.h"
#include "game/Localization/LocalizationService.h"

#include <gtest/gtest.h>

using engine::LogCapture;
using engine::LogLevel;

TEST(FoundInputs, AMessageTextAskingForAHugeFieldIsShownAsItIsWithOneWarning)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> args;
        // Empty: refused, shown as written.
        std::string formatted;
    };
    const Case cases[] = {
        // Two gigabytes of padding; this one ran the fuzzer out of memory.
        {"{0:>2000000000}", {"a"}, ""},
        // The same with '}' as the fill, which a guard that looks for the first closing brace
        // takes for the end of the field.
        {"{0:}>2000000000}", {"a"}, ""},
        {"{0:}>5000}", {"a"}, ""},
        {"{0:{>5000}", {"a"}, ""},
        {"{0:1001}", {"a"}, ""},
        {"{1:.99999999999999999999}", {"a", "b"}, ""},
        {"{0} {1:^>5000}", {"a", "b"}, ""},
        // Message texts hold plain placeholders only, so even a small width, a fill or a
        // precision is refused: none can ask for more than the text and its values.
        {"{0:>1000}", {"a"}, ""},
        {"{0:9>4}", {"a"}, ""},
        {"{0:.2}", {"abc"}, ""},
        // Escaped braces and long runs of digits that are text still format.
        {"{{2000000000}} {0}", {"a"}, "{2000000000} a"},
        {"{0}}}>2000000000", {"a"}, "a}>2000000000"},
        {"{0000000000000000000001}", {"a", "b"}, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        std::string shown = LocalizationService::Format(c.text, c.args);
        if (c.formatted.empty()) {
            EXPECT_EQ(shown, c.text);
            EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        } else {
            EXPECT_EQ(shown, c.formatted);
            EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        }
    }
}

TEST(FoundInputs, TextNestedHundredsOfThousandsDeepIsAParseFailureNotAStackOverflow)
{
    const std::string deep = std::string(300000, '[') + std::string(300000, ']');
    struct Case
    {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {R"({"Unlocked":true,"RoundStatistics":)" + deep + "}", false},
        {R"({"RoundStatistics":[)" + std::string(300000, '{') + "]}", false},
        {"{\"a\":" + std::string(255, '[') + std::string(255, ']') + "}", true},
        // Brackets inside strings are text, however many there are.
        {R"({"Unlocked":true,"x":")" + std::string(5000, '[') + R"(\"[{"})", true},
    };
    for (const auto& c : cases) {
        Quillmere::Library::LibrarySavedInformation saved;
        auto result = engine::json::FromJson(c.text, saved);
        EXPECT_EQ(result.ok, c.ok) << result.error;
        if (!c.ok) {
            EXPECT_NE(result.error.find("deeper than"), std::string::npos) << result.error;
        }
    }
}
