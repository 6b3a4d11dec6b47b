// Two games on one data folder: each would save its whole settings record over the other's, so
// the second one is told the folder is taken and stops before it writes anything there.
#include "tests/e2e/GameProcess.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const std::vector<std::string> kOffline{"--service-url", "http://127.0.0.1:9"};

// The game with its standard input held open by the test: it takes the folder at start and then
// waits for its script until Finish() sends one.
class WaitingGame
{
public:
    explicit WaitingGame(const std::string& dataDir)
    {
        int in[2];
        if (pipe2(in, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, devNull, 1);
        posix_spawn_file_actions_adddup2(&actions, devNull, 2);
        std::vector<std::string> store{DUALMIND_GAME, "--headless", "--script", "-", "--data-dir", dataDir};
        store.insert(store.end(), kOffline.begin(), kOffline.end());
        std::vector<char*> argv;
        for (auto& a : store)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&m_Pid, DUALMIND_GAME, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(devNull);
        if (rc != 0)
            throw std::runtime_error("cannot start the game");
        m_In = in[1];
    }
    ~WaitingGame()
    {
        if (m_In >= 0)
            Finish("");
    }

    int Pid() const { return m_Pid; }

    // Sends the script, ends the input and waits for the game's exit code.
    int Finish(const std::string& script)
    {
        (void)!write(m_In, script.data(), script.size());
        close(m_In);
        m_In = -1;
        int status = 0;
        waitpid(m_Pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_Pid = -1;
    int m_In = -1;
};

// Whether the lock file names `pid`: the game writes its ID there once it holds the folder. Waits
// for that (at most about ten seconds), never for a fixed time.
bool Holds(const std::string& dataDir, int pid)
{
    const std::string file = dataDir + "/dualmind.lock";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        std::string text;
        std::getline(std::ifstream(file), text);
        if (text == std::to_string(pid))
            return true;
        std::this_thread::yield();
    }
    return false;
}

} // namespace

TEST(SecondGame, IsToldTheFolderIsInUseAndWritesNothingThere)
{
    testing_support::TempFolder data;
    // The folder as a first run leaves it.
    ASSERT_EQ(e2e::RunGame("wait 0.1\n", data.Path(), kOffline).exitCode, 0);
    const auto saveSize = std::filesystem::file_size(data.File("save.db"));
    const auto logSize = std::filesystem::file_size(data.File("dualmind.log"));

    WaitingGame first(data.Path());
    ASSERT_TRUE(Holds(data.Path(), first.Pid())) << "the first game never took the folder";

    auto second = e2e::RunGame("wait 0.1\n", data.Path(), kOffline);
    EXPECT_EQ(second.exitCode, 3) << second.err;
    EXPECT_NE(second.err.find("the data folder '" + data.Path() +
                              "' is in use by another running game (process " + std::to_string(first.Pid()) +
                              ")"),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("--data-dir"), std::string::npos) << "the way out is named: " << second.err;
    EXPECT_EQ(std::filesystem::file_size(data.File("dualmind.log")), logSize) << "not even a log line";
    EXPECT_EQ(std::filesystem::file_size(data.File("save.db")), saveSize);

    EXPECT_EQ(first.Finish("wait 0.1\n"), 0);
    auto after = e2e::RunGame("wait 0.1\n", data.Path(), kOffline);
    EXPECT_EQ(after.exitCode, 0) << "the folder is free once the first game has gone: " << after.err;
}
