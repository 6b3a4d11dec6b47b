/*
 * Checks the two parsers that turn text into instructions for the program: one for scripts, one
 * for command-line options. Each returns a result holding an error string beside the parsed
 * content, and an empty error means success, so the tests look at the error before the content. A
 * script with a bad line yields no commands at all, not even those before it. Everything is parsed
 * from strings in memory, and no script is run.
 */
#include "app/ScriptParser.h"
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using app::ParseCommandLine;
using app::ParseScript;

TEST(ScriptParser, ReadsEveryCommandWithItsLine)
{
    auto r = ParseScript("# a pass through a pack\n"
                         "wait 0.7\n"
                         "\n"
                         "settle\n"
                         "tap WelcomeInterface/Play\n"
                         "key Up\n"
                         "dump\n"
                         "dump GameplayInterface\n"
                         "screenshot \"build/demo/one frame.png\"\n"
                         "expect GameplayInterface/TopText text Tea with milk\n"
                         "expect Selector/Title text \"quoted  spaces\"\n"
                         "quit\n");
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.commands.size(), 10u);
    EXPECT_EQ(r.commands[0].name, "wait");
    EXPECT_EQ(r.commands[0].line, 2);
    EXPECT_EQ(r.commands[1].line, 4);
    // Index 4 is the bare dump and index 5 the one with a path, so the argument is optional.
    EXPECT_EQ(r.commands[5].args.size(), 1u);
    EXPECT_EQ(r.commands[6].args[0], "build/demo/one frame.png");
    // Words after the field are joined into one value without quotes. Quotes are needed to keep a
    // double space, as the next check shows.
    EXPECT_EQ(r.commands[7].args,
              (std::vector<std::string>{"GameplayInterface/TopText", "text", "Tea with milk"}));
    EXPECT_EQ(r.commands[8].args[2], "quoted  spaces");
}

TEST(ScriptParser, BadLinesNameTheirLineAndStopEverything)
{
    struct Case
    {
        const char* script;
        const char* error;
    };
    // The wait rows cover a missing, a negative, a too large and a non-numeric duration. In the
    // quit row the first line is valid, yet its command must be dropped too.
    const Case cases[] = {
        {"wait\n", "line 1: wait needs"},
        {"wait -1\n", "line 1: wait needs"},
        {"wait 1e9\n", "line 1: wait needs"},
        {"wait nan\n", "line 1: wait needs"},
        {"quit\nfly away\n", "line 2: unknown command 'fly'"},
        {"tap\n", "line 1: tap needs one object path"},
        {"tap a b\n", "line 1: tap needs one object path"},
        {"key PageUp\n", "line 1: unknown key 'PageUp'"},
        {"expect A text\n", "line 1: expect needs PATH FIELD VALUE"},
        {"settle now\n", "line 1: settle takes no arguments"},
        {"screenshot\n", "line 1: screenshot needs a file name"},
    };
    for (const auto& c : cases) {
        auto r = ParseScript(c.script);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test and the rest of the message may change freely.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.script << " gave " << r.error;
        EXPECT_TRUE(r.commands.empty());
    }
}

TEST(CommandLine, GoodAndBadOptions)
{
    // A lone dash is accepted as the value of the script option, although it begins like an option
    // itself.
    auto good = ParseCommandLine({"--headless", "--script", "-", "--data-dir", "/tmp/d", "--lang", "ru",
                                  "--ads", "never", "--seed", "42", "--window", "720x1280", "--service-url",
                                  "http://127.0.0.1:9"});
    ASSERT_TRUE(good.error.empty()) << good.error;
    EXPECT_TRUE(good.options.headless);
    EXPECT_EQ(good.options.script, "-");
    EXPECT_EQ(good.options.language, "ru");
    EXPECT_EQ(good.options.ads, "never");
    EXPECT_EQ(good.options.seed, 42u);
    EXPECT_EQ(good.options.windowWidth, 720);
    EXPECT_EQ(good.options.windowHeight, 1280);

    // Each row must fail by itself: a value outside the allowed set, a missing or empty value,
    // trailing letters after a number, a window size that is well formed but refused, and an
    // unknown option.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"--lang", "de"},
                                                                              {"--lang"},
                                                                              {"--ads", "sometimes"},
                                                                              {"--seed", "-3"},
                                                                              {"--seed", "12abc"},
                                                                              {"--window", "100x100"},
                                                                              {"--window", "wide"},
                                                                              {"--service-url", "ftp://x"},
                                                                              {"--data-dir", ""},
                                                                              {"--frobnicate"}}) {
        EXPECT_FALSE(ParseCommandLine(bad).error.empty()) << bad[0];
    }
}
