// A player answering as fast as it can, killed with SIGKILL at random moments: after every kill
// the save folder opens, every record reads back, and no pack has lost an answer that was
// committed before the kill.
#include "engine/json/Mapper.h"
#include "engine/save/SaveStore.h"
#include "game/Gameplay/AnswerHistory.h"
#include "game/Gameplay/AnswerHistoryRecord.h"
#include "game/Gameplay/VotedRounds.h"
#include "game/Gameplay/VotedRoundsRecord.h"
#include "game/Library/ContentLoader.h"
#include "game/Library/LibrarySavedInformation.h"
#include "game/Settings/SettingsValues.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::SaveStore;
using testing_support::TempFolder;

namespace {

const std::string kCatalogue = std::string(DUALMIND_TEST_DATA) + "/content/good/catalogue.json";

// What the player reported as committed: the answered count of each pack and the coin balance.
struct Committed
{
    std::map<std::string, int> answered;
    std::optional<int> coins;
    long lines = 0;
    long resets = 0;
    long rewards = 0;

    void Take(const std::string& line)
    {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "pack") {
            std::string id;
            int count = 0;
            in >> id >> count;
            auto it = answered.find(id);
            if (count == 0 && it != answered.end() && it->second > 0)
                ++resets;
            answered[id] = count;
        } else if (kind == "coins") {
            int n = 0;
            in >> n;
            coins = n;
            ++rewards;
        } else {
            ADD_FAILURE() << "the player said something unexpected: " << line;
        }
        ++lines;
    }
};

// The player program, its standard output read line by line through a pipe.
class Player
{
public:
    Player(const std::string& saveFile, const std::string& serviceUrl, unsigned seed)
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        // The test process may ignore SIGPIPE (the loopback server does); the player must not.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        std::string seedText = std::to_string(seed);
        const char* argv[] = {DUALMIND_SAVING_PLAYER, kCatalogue.c_str(), saveFile.c_str(),
                              serviceUrl.c_str(),     seedText.c_str(),   nullptr};
        int rc = posix_spawn(&m_Pid, DUALMIND_SAVING_PLAYER, &actions, &attributes, const_cast<char**>(argv),
                             environ);
        EXPECT_EQ(rc, 0) << "cannot start " << DUALMIND_SAVING_PLAYER;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(fds[1]);
        m_Out = fds[0];
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player()
    {
        if (m_Pid > 0)
            Kill();
        if (m_Out >= 0)
            ::close(m_Out);
    }

    // The next whole line, or nothing at the end of the output.
    std::optional<std::string> ReadLine()
    {
        for (;;) {
            if (auto newline = m_Buffer.find('\n'); newline != std::string::npos) {
                std::string line = m_Buffer.substr(0, newline);
                m_Buffer.erase(0, newline + 1);
                return line;
            }
            char chunk[4096];
            ssize_t got = ::read(m_Out, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return std::nullopt;
            m_Buffer.append(chunk, static_cast<size_t>(got));
        }
    }

    // SIGKILL, then waiting for the child: the only wait of the test. The status tells whether it
    // was the kill that ended it.
    int Kill()
    {
        ::kill(m_Pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_Pid = -1;
        return status;
    }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Buffer;
};

// The next state a pack's record can hold after `count` answered rounds of `total`: one more
// answer, or the reset that starts a finished pack over.
int Successor(int count, int total)
{
    return count >= total ? 0 : count + 1;
}

} // namespace

TEST(CrashSafety, TwoHundredKillsWhileAnsweringNeverLoseACommittedAnswer)
{
    auto content = Quillmere::Library::ContentLoader::LoadCatalogue(kCatalogue);
    ASSERT_FALSE(content.HasErrors());
    std::map<std::string, std::map<std::string, bool>> roundsOfPack;
    std::map<std::string, int> totals;
    for (const auto& pack : content.database->Libraries()) {
        for (const auto& round : pack->Rounds())
            roundsOfPack[pack->ID()][round->ID()] = true;
        totals[pack->ID()] = pack->RoundsNumberTotal();
    }

    TempFolder dir;
    const std::string saveFile = dir.File("save.db");
    // Votes are posted to a port nobody listens on: refused at once, as when offline.
    const std::string serviceUrl =
        "http://127.0.0.1:" + std::to_string(testing_support::LoopbackServer::UnusedPort());
    std::mt19937 random(20261223);
    Committed committed;
    constexpr int kKills = 200;

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        {
            Player player(saveFile, serviceUrl, static_cast<unsigned>(random()));
            // A few kills land while the player starts (zero lines), the rest while it plays.
            int wanted = std::uniform_int_distribution<int>(0, 60)(random);
            for (int n = 0; n < wanted; ++n) {
                auto line = player.ReadLine();
                ASSERT_TRUE(line) << "the player stopped by itself";
                committed.Take(*line);
            }
            int status = player.Kill();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the player ended otherwise: " << status;
            // Whatever it printed before dying was committed too.
            while (auto line = player.ReadLine())
                committed.Take(*line);
        }

        LogCapture log;
        auto store = SaveStore::OpenFile(saveFile);
        ASSERT_TRUE(store->IsPersistent());
        ASSERT_EQ(log.Count(LogLevel::Error), 0) << "the save folder does not open cleanly";
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            ASSERT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();

        for (const auto& key : store->Keys()) {
            auto text = store->LoadText(key);
            ASSERT_TRUE(text) << key;
            if (key == "Settings") {
                Quillmere::Settings::SettingsValues settings;
                ASSERT_TRUE(engine::json::FromJson(*text, settings).Clean()) << *text;
                if (committed.coins) {
                    EXPECT_GE(settings.Coins(), *committed.coins) << "coins went backwards";
                }
                committed.coins = settings.Coins();
                continue;
            }
            if (key == Quillmere::Gameplay::VotedRounds::Key) {
                Quillmere::Gameplay::VotedRoundsRecord voted;
                ASSERT_TRUE(engine::json::FromJson(*text, voted).Clean()) << *text;
                ASSERT_TRUE(voted.Packs) << *text;
                continue;
            }
            if (key == Quillmere::Gameplay::AnswerHistory::Key) {
                Quillmere::Gameplay::AnswerHistoryRecord history;
                ASSERT_TRUE(engine::json::FromJson(*text, history).Clean()) << *text;
                ASSERT_TRUE(history.Packs) << *text;
                for (const auto& pack : *history.Packs)
                    for (const auto& pick : pack.Picks)
                        EXPECT_TRUE(roundsOfPack[pack.L_ID].count(pick.R_ID))
                            << pack.L_ID << " " << pick.R_ID;
                continue;
            }
            ASSERT_EQ(key.rfind("Library_", 0), 0u) << "unexpected record " << key;
            std::string id = key.substr(8);
            ASSERT_TRUE(totals.count(id)) << key;
            Quillmere::Library::LibrarySavedInformation saved;
            ASSERT_TRUE(engine::json::FromJson(*text, saved).Clean()) << key << ": " << *text;
            ASSERT_TRUE(saved.RoundStatistics) << key;
            int answered = 0;
            for (const auto& record : *saved.RoundStatistics) {
                ASSERT_TRUE(record) << key;
                ASSERT_TRUE(roundsOfPack[id].count(record->ID())) << key << ": " << record->ID();
                answered += record->IsAnswered() ? 1 : 0;
            }
            auto last = committed.answered.find(id);
            if (last == committed.answered.end()) {
                // Written by a start-up that was killed before it said anything: a fresh pack.
                EXPECT_EQ(answered, 0) << key;
            } else {
                EXPECT_TRUE(answered == last->second || answered == Successor(last->second, totals[id]))
                    << key << " holds " << answered << " answered rounds after " << last->second
                    << " were committed";
            }
            // The write in flight at the kill may have landed; from here on it counts as committed.
            committed.answered[id] = answered;
        }
        for (const auto& [id, count] : committed.answered)
            ASSERT_TRUE(store->HasKey("Library_" + id)) << "the record of " << id << " vanished";
        if (committed.coins) {
            ASSERT_TRUE(store->HasKey("Settings")) << "the settings record vanished";
        }
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
    // The test means something only if the kills hit a player in every kind of save.
    EXPECT_GT(committed.lines, 2000);
    EXPECT_GT(committed.resets, 20);
    EXPECT_GT(committed.rewards, 20);
    std::printf("crash safety: %d kills survived; %ld committed saves seen, %ld pack restarts, %ld rewards\n",
                kKills, committed.lines, committed.resets, committed.rewards);
}
