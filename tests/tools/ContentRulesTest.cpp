// The checks the content tool adds on top of the loader, case by case: resource path forms, the
// JSON text's duplicate keys and invisible characters, and the words near-duplicates are judged by.
#include "tools/content/JsonSourceCheck.h"
#include "tools/content/NearDuplicateCheck.h"
#include "tools/content/ResourcePathCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using content::ContentProblem;
using content::JsonSourceCheck;
using content::NearDuplicateCheck;
using content::ResourcePathCheck;

// Feeds short inputs straight to three static checks and compares the results, with no fixture
// files and no run of the tool. The path and word checks return their result, while the JSON check
// fills a list of problems that the caller passes in. The tests share no state, so their order
// does not matter.
TEST(ResourcePathCheck, RefusesPathsThatLeaveTheResourceFolder)
{
    // An empty second member means the path must be accepted. A ".." segment is refused even in
    // "Icons/..", which only leads back to the resource folder itself. A path that starts with two
    // backslashes must be called absolute, so that complaint takes precedence over the backslash
    // one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Icons/Packs/travel", ""},
        {"Sounds/Bell.wav", ""},
        {"Icons/..hidden/x", ""}, // a name that starts with two dots is still inside
        {"", "is empty"},
        {"../secret", "leaves the resource folder"},
        {"Icons/../../outside", "leaves the resource folder"},
        {"Icons/..", "leaves the resource folder"},
        {"/etc/passwd", "is absolute"},
        {"\\\\server\\share", "is absolute"},
        {"Icons\\Packs\\travel", "uses a backslash"},
    };
    for (const auto& [path, expected] : cases) {
        std::string problem = ResourcePathCheck::FormProblem(path);
        // Accepted paths need an exact comparison: an empty string is found in any text, so the
        // find() below would pass whatever the problem said.
        if (expected.empty())
            EXPECT_EQ(problem, "") << path;
        else
            EXPECT_NE(problem.find(expected), std::string::npos) << path << ": " << problem;
    }
}

TEST(JsonSourceCheck, ReportsDuplicateKeysAndControlCharactersWithTheirPlace)
{
    struct Case
    {
        std::string text;
        // True permits line feeds inside strings; a tab is still reported.
        bool lineBreaks;
        std::vector<std::string> problems; // "WHERE: error: WHAT" starts, in order
    };
    // Keys only clash within one object, so "k" under both "a" and "b" is fine. Escapes are judged
    // by the character they stand for, and a no-break space is allowed.
    const std::vector<Case> cases = {
        {R"({"a": 1, "b": [1, 2], "c": {"d": "text"}})", false, {}},
        {"{\"a\": 1,\n \"a\": 2}", false, {"a (line 2, column 2): error: the key 'a' is given twice"}},
        {R"({"rounds": [{"id": "x"}, {"id": "y", "votes": {"A": 1, "A": 2}}]})",
         false,
         {"rounds[1].votes.A (line 1, column 56): error: the key 'A' is given twice"}},
        {R"({"a": {"k": 1}, "b": {"k": 1}})", false, {}},
        {R"({"t": "bell\u0007"})",
         false,
         {"t (line 1, column 7): error: the text holds the control character U+0007"}},
        {R"({"t": "two\nlines"})",
         false,
         {"t (line 1, column 7): error: the text holds the control character U+000A"}},
        {R"({"t": "two\nlines"})", true, {}},
        {R"({"t": "tab\there"})",
         true,
         {"t (line 1, column 7): error: the text holds the control character U+0009"}},
        {"{\"t\": \"next\xC2\x85line\"}", false, {"error: the text holds the control character U+0085"}},
        {"{\"t\": \"\xE2\x80\xAEreversed\"}", false, {"error: the text holds the control character U+202E"}},
        {"{\"t\": \"в\xC2\xA0лесу — «ёлочки»\"}", false, {}},
        {R"({"t": "quote \" and \\ backslash \u00e9"})", false, {}},
        {R"({"a": 1, "a": )", false, {}}, // does not parse: the reader reports it
    };
    for (const auto& c : cases) {
        std::vector<ContentProblem> problems;
        JsonSourceCheck::CheckText(c.text, "f.json", c.lineBreaks, problems);
        // Stops the test on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(problems.size(), c.problems.size()) << c.text;
        for (size_t i = 0; i < problems.size(); ++i) {
            std::string line = problems[i].ToString();
            EXPECT_EQ(line.rfind("f.json: ", 0), 0u) << line;
            EXPECT_NE(line.find(c.problems[i]), std::string::npos) << c.text << "\n" << line;
        }
    }
}

TEST(JsonSourceCheck, ADeeplyNestedFileIsScannedToItsEnd)
{
    // The second "a" comes after 2000 nested arrays, so a scan that gave up on the depth would
    // report nothing.
    std::string text = "{\"a\": " + std::string(2000, '[') + std::string(2000, ']') + ", \"a\": 1}";
    std::vector<ContentProblem> problems;
    JsonSourceCheck::CheckText(text, "deep.json", false, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("the key 'a' is given twice"), std::string::npos);
}

TEST(NearDuplicateCheck, ComparesStemsOfContentWordsOnly)
{
    // Expected stems are lower case, at most five letters long (letters, not UTF-8 bytes) and have
    // "ё" turned into "е": "Ёлка" gives "елка". Repeats stay in the list, as both lighthouses
    // show.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"Never be stuck in traffic again", {"stuck", "traff"}},
        {"Always know the time", {"know"}},
        {"Live by the sea", {"live", "sea"}},
        {"Lighthouses, lighthouse!", {"light", "light"}},
        {"Никогда больше не стоять в пробках", {"стоят", "пробк"}},
        {"Всегда ВСЁ знать заранее", {"знать", "заран"}},
        {"Ёлка в лесу", {"елка", "лесу"}},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(NearDuplicateCheck::ContentWords(text), words) << text;
}
