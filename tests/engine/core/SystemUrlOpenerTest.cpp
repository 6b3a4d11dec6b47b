/*
 * Checks that a web address reaches an external opener program unchanged, and that unsuitable
 * addresses or a missing program are turned down. A small shell script stands in for the opener
 * and records its arguments in a file that the test reads back. The opener program and the
 * application's callback are global settings, so each test puts back or clears what it set.
 */
#include "engine/core/SystemUrlOpener.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using testing_support::TempFolder;

namespace {

// An opener program that writes each argument it receives on a line of its own.
class RecordingOpener
{
public:
    RecordingOpener() : m_Previous(engine::SystemUrlOpener::Program())
    {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it can be started. Quoting "$@" keeps an argument with spaces whole, giving
        // one line per argument.
        std::ofstream(Script()) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << Record()
                                << "'; done\n";
        ::chmod(Script().c_str(), 0700);
        engine::SystemUrlOpener::SetProgram(Script());
    }
    ~RecordingOpener() { engine::SystemUrlOpener::SetProgram(m_Previous); }

    std::string Script() const { return m_Dir.File("opener"); }
    std::string Record() const { return m_Dir.File("args"); }
    std::string Folder() const { return m_Dir.Path(); }
    // Gives an empty string when the script never ran, since there is then no file to read.
    std::string Arguments() const
    {
        std::ifstream in(Record());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // Built before the constructor body runs, which needs its paths to write the script.
    TempFolder m_Dir;
    std::string m_Previous;
};

TEST(SystemUrlOpener, TheAddressReachesTheOpenerAsOneArgumentThatNoShellReads)
{
    RecordingOpener opener;
    const std::string marker = opener.Folder() + "/pwned";
    // Contains spaces, a semicolon, command substitutions and quotes. A shell would act on these,
    // and splitting at the spaces would produce several recorded lines instead of one.
    const std::string url = "https://store.example/app?a=1;touch " + marker + "&b=$(touch " + marker +
                            ")`touch " + marker + "` 'quoted' \"double\"";
    ASSERT_EQ(engine::SystemUrlOpener::OpenAndWait(url), 0);
    EXPECT_EQ(opener.Arguments(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing in the address ran as a command";
}

TEST(SystemUrlOpener, AMissingOpenerIsReportedNotFatal)
{
    engine::LogCapture log;
    const std::string previous = engine::SystemUrlOpener::Program();
    engine::SystemUrlOpener::SetProgram("dualmind-no-such-opener");
    EXPECT_FALSE(engine::SystemUrlOpener::Open("https://store.example/"));
    // The waiting form reports a failed start as -1, where Open returns false; each logs its own
    // message, hence the count of 2.
    EXPECT_EQ(engine::SystemUrlOpener::OpenAndWait("https://store.example/"), -1);
    engine::SystemUrlOpener::SetProgram(previous);
    EXPECT_EQ(log.CountContaining("Cannot start 'dualmind-no-such-opener'"), 2);
}

TEST(SystemUrlOpener, OnlyWebAddressesArePassedOnByTheApplication)
{
    std::vector<std::string> opened;
    engine::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    engine::Application::OpenUrl("file:///etc/passwd");
    // Not an address at all, but a program receiving it could take it for an option.
    engine::Application::OpenUrl("--help");
    engine::Application::OpenUrl("https://store.example/");
    // The callback refers to the local vector, so it has to be removed before the test returns.
    engine::Application::SetUrlOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/"}));
}

} // namespace
