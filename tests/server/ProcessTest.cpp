/*
 * Runs the service as a real child process and checks what shows only from outside it: how it ends
 * on a signal, what survives a kill, and which exit code and message a bad start gives. Votes go
 * in over HTTP, and the counts are read back over HTTP from a newly started child. Within a test,
 * each child started with the fixture's arguments opens the same database file, so counts seen
 * after a restart must have come from disk and not from the earlier process's memory.
 */
#include "server/FormBody.h"
#include "server/StatsServer.h"
#include "tests/server/support/ChildServer.h"
#include "tests/server/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <regex>
#include <sys/wait.h>
#include <thread>

namespace stats {
namespace {

using test::ChildServer;
using test::ReadFile;
using test::TempFolder;

// Checks nothing itself: an empty result means that no answer arrived, which callers must tell
// apart from an answer with a status other than 204.
httplib::Result Vote(httplib::Client& client, const std::string& roundId, bool answeredA)
{
    return client.Post(
        UpdateRoundPath,
        FormBody::Encode({{"L_ID", "L-proc"}, {"R_ID", roundId}, {"was_Answered_A", answeredA ? "1" : "0"}}),
        "application/x-www-form-urlencoded");
}

// (votes_total, votes_A) of every round of pack L-proc, by round ID.
std::map<std::string, std::pair<int64_t, int64_t>> StoredCounts(int port)
{
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get(GetRoundsPath);
    EXPECT_TRUE(result);
    std::map<std::string, std::pair<int64_t, int64_t>> counts;
    // The expectation above does not end the function, so a failed request has to leave here
    // before the result is dereferenced. Callers index the map with [], so a round missing from it
    // reads as 0/0.
    if (!result)
        return counts;
    // Kept in a variable because the loop runs over a reference into it; a temporary would be gone
    // before the first item.
    nlohmann::json body = nlohmann::json::parse(result->body);
    for (const auto& item : body.at("Items")) {
        if (item.at("L_ID") == "L-proc")
            counts[item.at("R_ID")] = {item.at("votes_total"), item.at("votes_A")};
    }
    return counts;
}

class StatsProcess : public testing::Test
{
protected:
    // The rounds of "L-proc" the tests vote on, and no abuse limits: every vote comes from one
    // address.
    std::vector<std::string> Args() const
    {
        // Runs again for each child a test starts: an existing folder is no error, and the same
        // catalogue is written again.
        std::string catalogue = m_Folder.File("catalogue");
        std::filesystem::create_directories(catalogue);
        std::vector<std::string> rounds;
        for (int i = 0; i < 16; ++i)
            rounds.push_back("R-" + std::to_string(i));
        test::WriteCatalogue(catalogue, {{"L-proc", rounds}});
        // Port 0 leaves the choice to the system, so tests must ask the child for its port.
        return {"--listen",
                "127.0.0.1:0",
                "--db",
                m_Folder.File("stats.db"),
                "--catalogue",
                catalogue,
                "--max-votes-per-minute",
                "0",
                "--max-votes-per-round-per-hour",
                "0"};
    }
    std::string ErrPath() const { return m_Folder.File("stderr.txt"); }

    TempFolder m_Folder;
};

TEST_F(StatsProcess, PrintsTheChosenPortAndStopsCleanlyOnSigintOrSigterm)
{
    // Carried across both signals because the two children add to one database: 25 after the
    // first, 50 after the second.
    int expectedVotes = 0;
    for (int signal : {SIGTERM, SIGINT}) {
        ChildServer child(Args(), ErrPath());
        ASSERT_GT(child.Port(), 0) << ReadFile(ErrPath());
        EXPECT_TRUE(
            std::regex_match(child.ListeningLine(), std::regex(R"(listening on 127\.0\.0\.1:[0-9]+)")))
            << child.ListeningLine();
        httplib::Client client("127.0.0.1", child.Port());
        client.set_tcp_nodelay(true);
        client.set_keep_alive(true); // an idle kept-alive connection must not hold up the shutdown
        for (int i = 0; i < 25; ++i) {
            // True for i = 0, 5, 10, 15 and 20, so 5 of the 25 votes are for A. That is where the
            // expectedVotes / 5 at the end comes from.
            auto result = Vote(client, "R-1", i % 5 == 0);
            ASSERT_TRUE(result);
            ASSERT_EQ(result->status, 204);
        }
        expectedVotes += 25;
        child.Signal(signal);
        int status = child.Wait();
        // A process ended by the signal's default action would fail here; only one that catches
        // the signal and exits by itself passes.
        ASSERT_TRUE(WIFEXITED(status)) << ReadFile(ErrPath());
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::string log = ReadFile(ErrPath());
        EXPECT_NE(
            log.find(signal == SIGINT ? "SIGINT received, shutting down" : "SIGTERM received, shutting down"),
            std::string::npos)
            << log;
        // The log counts the votes of this process alone, so it says 25 for the second child too,
        // although 50 are stored by then.
        EXPECT_NE(log.find("stopped; 25 votes committed in "), std::string::npos) << log;
    }
    ChildServer again(Args(), ErrPath());
    ASSERT_GT(again.Port(), 0);
    EXPECT_EQ(StoredCounts(again.Port())["R-1"],
              (std::pair<int64_t, int64_t>{expectedVotes, expectedVotes / 5}));
    EXPECT_EQ(again.Stop(), 0);
}

TEST_F(StatsProcess, AfterSigkillUnderLoadEveryAcknowledgedVoteIsStored)
{
    constexpr int Clients = 8;
    constexpr int KillAfter = 1500;
    struct Counts
    {
        int64_t acknowledged = 0;
        int64_t acknowledgedA = 0;
        // A request sent without an answer: it may or may not have been committed.
        int64_t unknown = 0;
        int64_t unknownA = 0;
    };
    // One element per client thread, each written by its own thread only and read after the join,
    // so no lock is needed. It stands outside the block below because the comparison comes after
    // the restart.
    std::vector<Counts> counts(Clients);
    {
        ChildServer child(Args(), ErrPath());
        ASSERT_GT(child.Port(), 0) << ReadFile(ErrPath());

        std::mutex mutex;
        std::condition_variable progressed;
        int64_t total = 0;
        std::vector<std::thread> threads;
        for (int c = 0; c < Clients; ++c) {
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", child.Port());
                client.set_tcp_nodelay(true);
                client.set_keep_alive(true);
                client.set_read_timeout(30);
                // There is no other way out than a vote that fails, so the threads end only once
                // the child is gone.
                for (int i = 0;; ++i) {
                    bool answeredA = (i * 7 + c) % 3 == 0;
                    // Each client has a round to itself, so the stored counts of a round can be
                    // held against one client's tally.
                    auto result = Vote(client, "R-" + std::to_string(c), answeredA);
                    if (!result || result->status != 204) {
                        counts[c].unknown = 1;
                        counts[c].unknownA = answeredA ? 1 : 0;
                        return;
                    }
                    counts[c].acknowledged += 1;
                    counts[c].acknowledgedA += answeredA ? 1 : 0;
                    std::lock_guard lock(mutex);
                    ++total;
                    progressed.notify_all();
                }
            });
        }
        {
            // The lock must be released before the joins below: a client that has just had its
            // vote acknowledged needs the mutex to get on to the vote that fails.
            std::unique_lock lock(mutex);
            ASSERT_TRUE(
                progressed.wait_for(lock, std::chrono::seconds(120), [&] { return total >= KillAfter; }));
        }
        // Sent while the clients are still voting, and it cannot be caught, so the service gets no
        // chance to write anything out on its way down.
        child.Signal(SIGKILL);
        int status = child.Wait();
        EXPECT_TRUE(WIFSIGNALED(status));
        for (auto& t : threads)
            t.join();
    }

    ChildServer restarted(Args(), ErrPath());
    ASSERT_GT(restarted.Port(), 0) << ReadFile(ErrPath());
    auto stored = StoredCounts(restarted.Port());
    int64_t acknowledged = 0;
    for (int c = 0; c < Clients; ++c) {
        // With 190 votes acknowledged and one unanswered, 190 or 191 may be stored; 189 would be a
        // lost vote and 192 one counted twice.
        auto [votes, votesA] = stored["R-" + std::to_string(c)];
        const Counts& mine = counts[c];
        acknowledged += mine.acknowledged;
        // Nothing acknowledged is missing; at most the one request in flight was also committed.
        EXPECT_GE(votes, mine.acknowledged) << "client " << c;
        EXPECT_LE(votes, mine.acknowledged + mine.unknown) << "client " << c;
        EXPECT_GE(votesA, mine.acknowledgedA) << "client " << c;
        EXPECT_LE(votesA, mine.acknowledgedA + mine.unknownA) << "client " << c;
    }
    EXPECT_GE(acknowledged, KillAfter);
}

TEST_F(StatsProcess, CommandLineMistakesAndStartFailuresExplainThemselves)
{
    std::string out;
    EXPECT_EQ(ChildServer::RunToEnd({"--help"}, out, ErrPath()), 0);
    EXPECT_NE(out.find("usage: dualmind-stats [options]"), std::string::npos);
    EXPECT_NE(out.find("--max-votes-per-minute N"), std::string::npos);
    EXPECT_EQ(ChildServer::RunToEnd({"simulate", "--help"}, out, ErrPath()), 0);
    EXPECT_NE(out.find("usage: dualmind-stats simulate"), std::string::npos);

    struct Case
    {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Code 2 stands for a mistake in the arguments, code 1 for a start that fails although they
    // parse, such as a folder given as the database.
    const Case cases[] = {
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{"--listen", "8787"}, 2, "--listen wants ADDR:PORT"},
        {{"--listen", "127.0.0.1:70000"}, 2, "--listen wants ADDR:PORT"},
        {{"--db"}, 2, "--db needs a value"},
        {{"--commit-mode", "sometimes"}, 2, "--commit-mode is group or single"},
        {{"--max-votes-per-minute", "-1"}, 2, "--max-votes-per-minute wants a whole number"},
        {{"--db", m_Folder.Path()}, 1, "cannot open database"},
        {{"simulate", "--players", "3"}, 2, "simulate needs --url, --players and --seed"},
        {{"simulate", "--url", "ftp://x", "--players", "1", "--seed", "1"}, 2, "--url wants"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChildServer::RunToEnd(c.args, out, ErrPath()), c.code) << c.args.front();
        EXPECT_NE(ReadFile(ErrPath()).find(c.message), std::string::npos) << ReadFile(ErrPath());
    }

    // Stays alive to hold its port while a second process asks for the same one. That one gets a
    // database in another folder, so the port is all they contend for.
    ChildServer first(Args(), ErrPath());
    ASSERT_GT(first.Port(), 0);
    TempFolder other;
    std::string errors = other.File("stderr.txt");
    EXPECT_EQ(ChildServer::RunToEnd(
                  {"--listen", "127.0.0.1:" + std::to_string(first.Port()), "--db", other.File("stats.db")},
                  out, errors),
              1);
    EXPECT_NE(ReadFile(errors).find("cannot listen on 127.0.0.1:" + std::to_string(first.Port())),
              std::string::npos)
        << ReadFile(errors);
}

} // namespace
} // namespace stats
