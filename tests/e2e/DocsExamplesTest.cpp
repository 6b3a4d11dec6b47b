// The examples of the README and the docs run as written: every block of automation marked
// `script`, every headless command of a shell block, and `make run`'s headless demo, which must
// leave the player's data folder alone. The only liberty taken is the statistics service's
// address, which points at a loopback port where nothing listens, so no test leaves the machine.
#include "tests/e2e/GameProcess.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using e2e::ProcessResult;
using e2e::RunProcess;

// One fenced block of a document. The tests match info as the exact text after the three
// backticks, so a fence written "``` script", with a space, is not taken for a script.
struct Block
{
    std::string file;
    int line = 0; // of the opening fence
    std::string info;
    std::string text;
};

// The README plus the .md files directly inside docs; subfolders are not searched. Sorting gives a
// steady order, since a directory iterator promises none. A missing docs folder throws.
std::vector<std::string> DocumentFiles()
{
    std::vector<std::string> files{std::string(DUALMIND_SOURCE_DIR) + "/README.md"};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(DUALMIND_SOURCE_DIR) / "docs"))
        if (entry.path().extension() == ".md")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Splits a file into its fenced blocks with a two-state scan: a line starting with three backticks
// opens a block or, when one is open, closes it. An indented fence counts as plain text, an
// unclosed block runs to the end of the file, and a file that cannot be read yields no blocks.
std::vector<Block> FencedBlocks(const std::string& file)
{
    std::ifstream in(file);
    std::vector<Block> blocks;
    std::string line;
    int number = 0;
    // Points into the vector, which is sound only because push_back happens while no block is
    // open; the pointer is taken afresh after each push, when the elements may have moved.
    Block* open = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (line.starts_with("```")) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back({file, number, line.substr(3), {}});
                open = &blocks.back();
            }
            continue;
        }
        if (open)
            open->text += line + "\n";
    }
    return blocks;
}

std::string Offline()
{
    return "http://127.0.0.1:" + std::to_string(testing_support::LoopbackServer::UnusedPort());
}

// What a run wrote on standard error about controls that did not react.
std::vector<std::string> DeadInputs(const std::string& err)
{
    std::vector<std::string> out;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if ((line.starts_with("key ") || line.starts_with("tap ")) && line.find(": ") != std::string::npos)
            out.push_back(line);
    return out;
}

// Runs the game in a fresh folder of its own (a screenshot lands there) with these arguments.
ProcessResult RunGameIn(const std::string& folder, std::vector<std::string> args,
                        const std::string& input = {})
{
    // With sh -c the first word after the command becomes $0, here the folder, and "$@" starts at
    // $1. The "x" fills $1 and shift drops it, leaving the game and its arguments. exec replaces
    // the shell, so the exit status is the game's own; a failed cd ends the run with a nonzero
    // code instead.
    std::vector<std::string> shell{"-c", "cd \"$0\" && shift && exec \"$@\"", folder, "x", DUALMIND_GAME};
    shell.insert(shell.end(), args.begin(), args.end());
    return RunProcess("/bin/sh", shell, input);
}

TEST(DocsExamples, EveryScriptBlockRunsAsWrittenAndEveryInputReachesAControl)
{
    int ran = 0;
    for (const std::string& file : DocumentFiles()) {
        for (const Block& block : FencedBlocks(file)) {
            if (block.info != "script")
                continue;
            // Failures inside the loop then name the document and the line of the opening fence.
            SCOPED_TRACE(block.file + ":" + std::to_string(block.line));
            testing_support::TempFolder folder;
            testing_support::TempFolder data;
            ProcessResult result = RunGameIn(
                folder.Path(),
                {"--headless", "--script", "-", "--data-dir", data.Path(), "--service-url", Offline()},
                block.text);
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(DeadInputs(result.err), std::vector<std::string>{}) << result.err;
            ++ran;
        }
    }
    // Without this the test would pass having run nothing, for instance after the fences were
    // given another tag.
    EXPECT_GE(ran, 1) << "the automation guide shows a script";
}

TEST(DocsExamples, EveryHeadlessCommandOfAShellBlockRuns)
{
    const std::string game = "build/release/app/dualmind";
    int ran = 0;
    for (const std::string& file : DocumentFiles()) {
        for (const Block& block : FencedBlocks(file)) {
            if (block.info != "sh")
                continue;
            std::istringstream lines(block.text);
            for (std::string line; std::getline(lines, line);) {
                // Only a line that starts with the built program's path and has both options is
                // run; builds, installs and windowed runs in the same block are passed over.
                if (!line.starts_with(game + " ") || line.find("--headless") == std::string::npos ||
                    line.find("--script ") == std::string::npos)
                    continue;
                SCOPED_TRACE(block.file + ": " + line);
                testing_support::TempFolder folder;
                testing_support::TempFolder data;
                // The words after the program, with the data folder made fresh as the command asks.
                std::vector<std::string> args;
                // Splitting at white space stands in for the shell. The tail --data-dir "$(mktemp
                // -d)" arrives as three words: the option is kept, "$(mktemp is dropped, and -d)"
                // becomes the path of the fresh folder.
                std::istringstream words(line.substr(game.size()));
                for (std::string word; words >> word;) {
                    // A lone # begins the shell comment that ends the command.
                    if (word == "#")
                        break;
                    if (word == "\"$(mktemp")
                        continue;
                    if (word == "-d)\"")
                        word = data.Path();
                    // The documented path is relative to the source tree, but the game starts in a
                    // temporary folder, so it has to be made absolute. Other relative paths stay
                    // as they are and resolve in that folder.
                    if (word.starts_with("scripts/")) {
                        word = std::string(DUALMIND_SOURCE_DIR) + "/" + word;
                        EXPECT_TRUE(std::filesystem::exists(word)) << word;
                    }
                    args.push_back(word);
                }
                args.insert(args.end(), {"--service-url", Offline()});
                ProcessResult result = RunGameIn(folder.Path(), args);
                EXPECT_EQ(result.exitCode, 0) << result.err;
                ++ran;
            }
        }
    }
    EXPECT_GE(ran, 1) << "the README shows a headless command";
}

TEST(DocsExamples, TheDemoWithoutADisplayKeepsOutOfThePlayersDataFolder)
{
    testing_support::TempFolder home;
    testing_support::TempFolder frames;
    // The script takes the build folder, two levels above the program: build/release for
    // build/release/app/dualmind.
    const std::filesystem::path build = std::filesystem::path(DUALMIND_GAME).parent_path().parent_path();
    // The empty DISPLAY and WAYLAND_DISPLAY replace the inherited values, so the demo finds no
    // display even on a desktop machine. XDG_DATA_HOME points at an empty folder that plays the
    // part of the player's own.
    ProcessResult result =
        RunProcess("/bin/bash", {std::string(DUALMIND_SOURCE_DIR) + "/scripts/run.sh", build.string()}, {},
                   {"XDG_DATA_HOME=" + home.Path(), "DUALMIND_DEMO_DIR=" + frames.Path(),
                    "DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    int pngs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(frames.Path()))
        pngs += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_GT(pngs, 0) << result.out;
    std::vector<std::string> left;
    // The walk lists folders as well as files, so even an empty folder created there fails the
    // test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path()))
        left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "the demo wrote into the player's data folder";
}

} // namespace
