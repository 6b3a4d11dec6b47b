// The program as a user meets it: the command line, the automation driver's reports, the title
// screen's exit panel, and what it leaves in the data folder.

#include "tests/e2e/GameProcess.h"
#include "tests/support/HeadlessEngine.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using e2e::RunGame;
using e2e::RunProcess;

// A service address that refuses at once, so no test ever talks to a service on the default port.
std::vector<std::string> Offline()
{
    return {"--service-url", e2e::RefusingServiceUrl()};
}

TEST(Program, BadCommandLinesExitWithTwoAndTheUsage)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string mentions;
    };
    const Case cases[] = {
        {{"--lang", "de"}, "--lang"},       {{"--ads", "sometimes"}, "--ads"},
        {{"--window", "12x"}, "--window"},  {{"--seed", "minus"}, "--seed"},
        {{"--frobnicate"}, "--frobnicate"},
    };
    for (const Case& c : cases) {
        auto result = RunProcess(DUALMIND_GAME, c.args);
        EXPECT_EQ(result.exitCode, 2) << c.mentions;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("usage: dualmind"), std::string::npos) << result.err;
    }
}

TEST(Program, HelpAndVersionAnswerOnStandardOutput)
{
    auto help = RunProcess(DUALMIND_GAME, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    auto version = RunProcess(DUALMIND_GAME, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("dualmind ", 0), 0u);
}

TEST(Program, ScriptMistakesNameTheirLineAndExitWithOne)
{
    testing_support::TempFolder data;
    struct Case
    {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"wait 1\nfly away\n", "line 2"},
        {"wait 0.1\ntap Nowhere/Button\n", "line 2: no object at 'Nowhere/Button'"},
        {"wait 0.1\nexpect WelcomeInterface alpha 0.5\n", "line 2: expect WelcomeInterface alpha 0.5: it is"},
        {"expect Caption text Play\n", "ambiguous"},
    };
    for (const Case& c : cases) {
        auto result = RunGame(c.script, data.Path(), Offline());
        EXPECT_EQ(result.exitCode, 1) << c.script;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(Program, TheTitleScreenFadesInAndItsExitPanelQuitsTheGame)
{
    testing_support::TempFolder data;
    auto result = RunGame(R"(# the title appears 0.6 s after start and fades in for 0.5 s
wait 0.5
expect WelcomeInterface alpha 0
expect PlayButton clickable false
wait 0.7
expect WelcomeInterface alpha 1
expect Play/PlayButton clickable true
expect Play/PlayButton/Caption text Play
tap ExitButton
wait 0.6
expect Exit/Question text "Leaving already?"
expect PlayButton clickable false
key Escape
wait 0.6
expect PlayButton clickable true
tap ExitButton
wait 0.6
dump WelcomeInterface/Exit/ConfirmButton
tap ConfirmButton
wait 10
expect WelcomeInterface alpha 99
)",
                          data.Path(), Offline());
    // The confirm button quits before the impossible expectation is reached.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    auto lines = result.OutLines();
    ASSERT_EQ(lines.size(), 1u) << result.out;
    auto dump = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(dump["name"], "ConfirmButton");
    EXPECT_EQ(dump["interactable"], true);
    EXPECT_TRUE(std::filesystem::exists(data.File("save.db")));
    EXPECT_TRUE(std::filesystem::exists(data.File("dualmind.log")));
}

// A headless start says when its first frame with the title showing was drawn, once, as a window
// does: the figure the start is measured by (scripts/headless-start-bench.sh).
TEST(Program, AHeadlessStartLogsOnceTheFirstDrawnFrameWithTheTitleShowing)
{
    struct Case
    {
        const char* script;
        int lines;
    };
    const Case cases[] = {
        // Still transparent at 0.3 s, drawn or not.
        {"wait 0.3\nscreenshot @a.png\nquit\n", 0},
        // Showing by 0.68 s, but only a drawn frame counts, and only the first.
        {"wait 0.7\nscreenshot @a.png\nwait 0.2\nscreenshot "
         "@b.png\nquit\n",
         1},
    };
    for (const Case& c : cases) {
        testing_support::TempFolder data;
        std::string script = c.script;
        for (size_t at; (at = script.find('@')) != std::string::npos;)
            script.replace(at, 1, data.Path() + "/");
        auto result = RunGame(script, data.Path(), Offline());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::ifstream log(data.File("dualmind.log"));
        int lines = 0;
        for (std::string line; std::getline(log, line);)
            lines += line.find("Title visible ") != std::string::npos &&
                     line.find(" ms after start, clock ") != std::string::npos;
        EXPECT_EQ(lines, c.lines) << c.script;
    }
}

TEST(Program, RussianIsChosenByTheCommandLineOrTheLocale)
{
    testing_support::TempFolder data;
    const std::string script = "wait 1.2\nexpect Play/PlayButton/Caption text Играть\n";
    auto byOption =
        RunGame(script, data.Path(), {"--service-url", e2e::RefusingServiceUrl(), "--lang", "ru"});
    EXPECT_EQ(byOption.exitCode, 0) << byOption.err;

    testing_support::TempFolder fresh;
    auto byLocale = RunProcess(DUALMIND_GAME,
                               {"--headless", "--script", "-", "--data-dir", fresh.Path(), "--service-url",
                                e2e::RefusingServiceUrl()},
                               script, {"LC_ALL=ru_RU.UTF-8"});
    EXPECT_EQ(byLocale.exitCode, 0) << byLocale.err;
}

} // namespace

namespace {

// The demo that `make run` shows without a display must keep working as the screens change.
TEST(Program, TheHeadlessDemoWritesItsFrames)
{
    testing_support::TempFolder frames;
    testing_support::TempFolder data;
    const std::string script = std::string(DUALMIND_SOURCE_DIR) + "/scripts/demo.script";
    auto result = RunProcess(
        "/bin/sh", {"-c",
                    "cd \"$0\" && exec \"$1\" --headless --script \"$2\" --data-dir \"$3\" --service-url "
                    "\"$4\" --seed 7",
                    frames.Path(), DUALMIND_GAME, script, data.Path(), e2e::RefusingServiceUrl()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    int pngs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(frames.Path()))
        if (entry.path().extension() == ".png" && entry.file_size() > 1000)
            ++pngs;
    EXPECT_EQ(pngs, 12);
}

// The pass through a pack that the memory benchmark (scripts/game-bench.sh) measures.
TEST(Program, TheBenchmarkedPackPassPlaysThrough)
{
    testing_support::TempFolder data;
    auto result =
        RunProcess(DUALMIND_GAME,
                   {"--headless", "--script", std::string(DUALMIND_SOURCE_DIR) + "/scripts/pack-pass.script",
                    "--data-dir", data.Path(), "--service-url", e2e::RefusingServiceUrl()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

} // namespace
