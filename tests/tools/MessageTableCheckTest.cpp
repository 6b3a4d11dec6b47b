/*
 * Exercises the placeholder judge and the table of keys whose texts the code formats. The first
 * test feeds sample texts to MessageTableCheck::PlaceholderProblems and matches the returned
 * problems, by count and order, against fragments of their wording. The second looks up three keys
 * in CodeKeys() and compares the values they give for Russian, English and German.
 */
#include "tools/content/MessageTableCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using content::MessageTableCheck;

namespace {

struct PlaceholderCase
{
    const char* text;
    // How many values the code supplies. With 0 the text is shown as written, so even an escaped
    // brace is a problem.
    size_t values;
    // Each expected problem contains the matching text, in order; none means the text is sound.
    std::vector<std::string> problems;
};

// Yields "value 0", "value 1" and so on, the names the expected messages quote after {0} and {1}.
std::vector<std::string> Values(size_t count)
{
    std::vector<std::string> values;
    for (size_t i = 0; i < count; ++i)
        values.push_back("value " + std::to_string(i));
    return values;
}

} // namespace

TEST(MessageTableCheck, JudgesPlaceholdersAgainstTheValuesTheCodeSupplies)
{
    // Where a message says "character", the position counts from 1 in characters, not bytes: in
    // "Ёж } {0}" the stray brace is character 4 but the sixth byte.
    const std::vector<PlaceholderCase> cases = {
        {"{0}%\n{1} votes", 2, {}},
        {"{1}%\n{0} votes", 2, {}},
        {"{0} and {0} again", 1, {}},
        {"{{literal}} {0}", 1, {}},
        // The game formats plain placeholders only; a width, however small, is shown as written.
        {"{0:>4}", 1, {"cannot be formatted: '{0:>4}' at byte 1 is not a plain numbered placeholder"}},
        {"{0:}>2000000000}", 1, {"'}' at character 16 closes no placeholder"}},
        {"{0:d}", 1, {"cannot be formatted"}},
        {"{0:{1}}", 2, {"cannot be formatted"}},
        {"{} questions", 1, {"'{}' at character 1 has no number"}},
        {"{count} questions", 1, {"'{count}' at character 1 is not a numbered placeholder"}},
        {"Ёж } {0}", 1, {"'}' at character 4 closes no placeholder"}},
        {"За {0", 1, {"'{' at character 4 opens a placeholder that is never closed"}},
        {"{{0}}", 1, {"does not use {0} (value 0)"}},
        {"{1}", 1, {"uses {1}, but the code supplies only {0} (value 0)", "does not use {0}"}},
        {"{0} {2}",
         2,
         {"uses {2}, but the code supplies only {0} (value 0) and {1} (value 1)", "does not use {1}"}},
        {"Plain words", 0, {}},
        {"{{",
         0,
         {"shown as written (the code formats no values into it), so a brace would appear on screen"}},
        {"Price {0}", 0, {"so {0} would appear on screen"}},
    };
    for (const auto& c : cases) {
        auto problems = MessageTableCheck::PlaceholderProblems(c.text, Values(c.values));
        // A different count must end the test here, because the loop below indexes both lists with
        // the same i.
        ASSERT_EQ(problems.size(), c.problems.size())
            << c.text << (problems.empty() ? "" : ": " + problems[0]);
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << c.text << ": " << problems[i];
    }
}

TEST(MessageTableCheck, EveryLanguageGetsTheNounFormInTheDescriptionAndTheVoteCounts)
{
    // English chooses between two forms and Russian among three, so each is told its own.
    for (const char* name : {"Selection.Description", "Gameplay.Stats.Left", "Gameplay.Stats.Right"}) {
        const content::CodeKey* key = nullptr;
        // key points into the collection returned here, so that collection has to outlive the
        // loop.
        for (const auto& code : MessageTableCheck::CodeKeys())
            if (code.key == name)
                key = &code;
        ASSERT_NE(key, nullptr) << name;
        const auto& russian = key->ValuesFor("Russian");
        const auto& english = key->ValuesFor("English");
        ASSERT_EQ(russian.size(), english.size()) << name;
        EXPECT_EQ(key->ValuesFor("German"), english) << name;
        // Only the stem is searched for, so голос, голоса and голосов all match.
        const bool russianForms = russian.back().find("голос") != std::string::npos ||
                                  russian.back().find("Вопрос") != std::string::npos;
        EXPECT_TRUE(russianForms) << name << ": " << russian.back();
        EXPECT_EQ(english.back().find("Вопрос"), std::string::npos) << name;
    }
    // Adding or removing a code key means changing this number too.
    EXPECT_EQ(MessageTableCheck::CodeKeys().size(), 35u);
}
