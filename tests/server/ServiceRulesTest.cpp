/*
 * Runs the whole service, in this process or as a child, and checks the rules a client meets:
 * which votes count, who may publish, how limits group clients and what happens when the database
 * goes missing or is damaged. Most tests send raw requests from chosen loopback addresses and
 * compare the status codes. Several then stop the server and read its store or access log, to show
 * that a refusal left nothing behind and that an accepted write was kept.
 */
#include "server/FormBody.h"
#include "server/RoundCatalogue.h"
#include "server/StatsServer.h"
#include "server/VoteWriter.h"
#include "tests/server/support/ChildServer.h"
#include "tests/server/support/Files.h"
#include "tests/server/support/RawClient.h"
#include "tests/server/support/ServerFixture.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <thread>

namespace stats {
namespace {

using test::RawClient;
using test::RunningServer;

std::string VoteBody(const std::string& pack, const std::string& round, bool answeredA = true)
{
    return FormBody::Encode({{"L_ID", pack}, {"R_ID", round}, {"was_Answered_A", answeredA ? "1" : "0"}});
}

int VoteFrom(int port, const std::string& source, const std::string& pack, const std::string& round,
             const std::string& extra = "")
{
    RawClient client(port, source);
    client.Send(test::FormRequest(UpdateRoundPath, VoteBody(pack, round), extra));
    return client.Read().status;
}

// A failed request gives an empty text, which matches no real body and does not parse as JSON.
std::string Rounds(RunningServer& server)
{
    auto result = server.Client()->Get(GetRoundsPath);
    return result ? result->body : "";
}

TEST(ServiceRules, VotesForRoundsOutsideTheCatalogueChangeNothing)
{
    // One accepted vote comes first, so the later comparison is against a body with a round in it
    // and the expected count is 1, not 0.
    RunningServer server;
    ASSERT_EQ(server.Client()
                  ->Post(UpdateRoundPath, VoteBody("a", "b"), "application/x-www-form-urlencoded")
                  ->status,
              204);
    const std::string before = Rounds(server);

    // 10,000 made-up rounds with the longest IDs allowed, pipelined a thousand at a time: each one
    // is refused on its own and none leaves a trace, so what counts is that a flood of them is
    // refused on one connection, not how long the flood goes on.
    constexpr int Batches = 10;
    constexpr int PerBatch = 1000;
    std::string longPack(128, 'p');
    int refused = 0;
    RawClient client(server.Port());
    for (int batch = 0; batch < Batches; ++batch) {
        std::string requests;
        for (int i = 0; i < PerBatch; ++i) {
            // The number comes first and filler brings the ID to 128 characters: batch 1 with i =
            // 235 gives "1235" and 124 times "r". The IDs therefore differ from each other.
            std::string round = std::to_string(batch * PerBatch + i);
            round += std::string(128 - round.size(), 'r');
            // Known packs with unknown rounds, and unknown packs with known round IDs.
            requests +=
                test::FormRequest(UpdateRoundPath, i % 2 ? VoteBody("a", round) : VoteBody(longPack, "b"));
        }
        // The whole batch is sent before any answer is read, and then exactly one answer is read
        // per request; a missing or extra one would upset the count.
        ASSERT_TRUE(client.Send(requests));
        for (int i = 0; i < PerBatch; ++i)
            refused += client.Read().status == 404;
    }
    EXPECT_EQ(refused, Batches * PerBatch);
    EXPECT_EQ(Rounds(server), before);
    // The count in memory is checked here and the stored rows below, since a made-up round could
    // leave a trace in either.
    EXPECT_EQ(server.Server().Snapshot().RoundCount(), 1u);
    server.Stop();
    std::vector<StoredRound> stored;
    ASSERT_TRUE(server.Server().Store().LoadRounds(stored));
    EXPECT_EQ(stored.size(), 1u);
}

TEST(ServiceRules, AReloadedCatalogueCountsItsNewRounds)
{
    test::TempFolder folder;
    std::string catalogue = folder.File("catalogue");
    std::filesystem::create_directories(catalogue);
    test::WriteCatalogue(catalogue, {{"L-x", {"R-1"}}});
    ServerOptions options = test::TestOptions();
    options.catalogue = catalogue;
    RunningServer server(options);
    // This refusal shows that R-2 was unknown at first, so the 204 after the reload is due to the
    // new catalogue.
    EXPECT_EQ(VoteFrom(server.Port(), "127.0.0.1", "L-x", "R-2"), 404);
    test::WriteCatalogue(catalogue, {{"L-x", {"R-1", "R-2"}}});
    std::string error;
    ASSERT_TRUE(server.Server().ReloadCatalogue(error)) << error;
    EXPECT_EQ(VoteFrom(server.Port(), "127.0.0.1", "L-x", "R-2"), 204);
    // A broken catalogue leaves the one in use.
    test::WriteFile(catalogue + "/catalogue.json", "{");
    // The file holds an opening brace alone, which is not valid JSON. The vote below for a round
    // of the earlier catalogue shows that the failed reload did not clear it.
    EXPECT_FALSE(server.Server().ReloadCatalogue(error));
    EXPECT_EQ(VoteFrom(server.Port(), "127.0.0.1", "L-x", "R-1"), 204);
}

TEST(ServiceRules, SighupReloadsTheCatalogueOfTheRunningService)
{
    test::TempFolder folder;
    std::string catalogue = folder.File("catalogue");
    std::filesystem::create_directories(catalogue);
    test::WriteCatalogue(catalogue, {{"L-x", {"R-1"}}});
    // Port 0 lets the system pick a free one, which the child object then reports; a port of 0 or
    // less means that the start failed, and the error output is shown.
    test::ChildServer child(
        {"--listen", "127.0.0.1:0", "--db", folder.File("stats.db"), "--catalogue", catalogue},
        folder.File("stderr.txt"));
    ASSERT_GT(child.Port(), 0) << test::ReadFile(folder.File("stderr.txt"));
    EXPECT_EQ(VoteFrom(child.Port(), "127.0.0.1", "L-x", "R-2"), 404);
    test::WriteCatalogue(catalogue, {{"L-x", {"R-1", "R-2"}}});
    child.Signal(SIGHUP);
    // The reload happens on the service's own thread, which says so in its log once it is done.
    const std::string reloaded = "catalogue reloaded: 1 packs, 2 rounds";
    // A vote sent right after the signal could arrive before the reload and get 404, so the test
    // waits for the log line. The deadline keeps a reload that never comes from hanging the test.
    testing_support::Deadline deadline;
    while (test::ReadFile(folder.File("stderr.txt")).find(reloaded) == std::string::npos &&
           !deadline.Passed())
        std::this_thread::yield();
    // The loop also ends when time runs out, so the log is read once more to tell the two apart.
    ASSERT_NE(test::ReadFile(folder.File("stderr.txt")).find(reloaded), std::string::npos);
    EXPECT_EQ(VoteFrom(child.Port(), "127.0.0.1", "L-x", "R-2"), 204);
    // By default SIGHUP ends a process, so an exit code of 0 at this point also shows that the
    // service handled the signal and kept running.
    EXPECT_EQ(child.Stop(), 0);
}

// One publishing attempt: the token the server is set up with, the full value of the Authorization
// header, the JSON sent and the status expected. An empty authorization sends no header at all.
struct TokenCase
{
    const char* what;
    std::string configured;
    std::string authorization;
    std::string json;
    int status;
};

TEST(ServiceRules, PublishingNeedsTheTokenAndPacksOfTheCatalogue)
{
    const std::string good = R"([{"L_ID":"L-a","name_en":"A","name_ru":"А"}])";
    // With no token set the answer is 403 whatever is sent, and with one set a missing or wrong
    // token gives 401. The pack and the names are judged with the right token: 404 for an unknown
    // pack, 400 for a name of 300 characters.
    const TokenCase cases[] = {
        {"no token set: publishing is off", "", "", good, 403},
        {"no token set, one sent anyway", "", "Bearer anything", good, 403},
        {"token set, none sent (the game's own request)", "s3cret-token", "", good, 401},
        {"wrong token", "s3cret-token", "Bearer s3cret-tokeN", good, 401},
        {"token as a prefix", "s3cret-token", "Bearer s3cret", good, 401},
        {"other scheme", "s3cret-token", "Basic s3cret-token", good, 401},
        {"right token", "s3cret-token", "Bearer s3cret-token", good, 204},
        {"right token, unknown pack", "s3cret-token", "Bearer s3cret-token",
         R"([{"L_ID":"L-made-up","name_en":"A","name_ru":"А"}])", 404},
        {"right token, name too long", "s3cret-token", "Bearer s3cret-token",
         R"([{"L_ID":"L-a","name_en":")" + std::string(300, 'n') + R"(","name_ru":"А"}])", 400},
    };
    // Each case has its own server, so names stored by one do not add to the count of the next.
    for (const TokenCase& c : cases) {
        ServerOptions options = test::TestOptions();
        options.publishToken = c.configured;
        RunningServer server(options);
        std::string extra = c.authorization.empty() ? "" : "Authorization: " + c.authorization + "\r\n";
        RawClient client(server.Port());
        client.Send(test::FormRequest(UpdateLibrariesPath, FormBody::Encode({{"json", c.json}}), extra));
        EXPECT_EQ(client.Read().status, c.status) << c.what;
        server.Stop();
        std::vector<LibraryNames> names;
        ASSERT_TRUE(server.Server().Store().LoadLibraries(names));
        // Checks the store as well as the status: a refused request must not have written its
        // names first.
        EXPECT_EQ(names.size(), c.status == 204 ? 1u : 0u) << c.what;
    }
}

TEST(ServiceRules, VoteLimitsCountNetworksNotAddresses)
{
    ServerOptions options = test::TestOptions();
    options.maxVotesPerMinute = 5;
    options.maxVotesPerRoundPerHour = 2;
    RunningServer server(options);
    int port = server.Port();
    // Two addresses of one /24 share the round's allowance of two...
    EXPECT_EQ(VoteFrom(port, "127.0.0.1", "a", "b"), 204);
    // The second address uses up the round's two votes, so the third is refused although it has
    // not voted before.
    EXPECT_EQ(VoteFrom(port, "127.0.0.2", "a", "b"), 204);
    EXPECT_EQ(VoteFrom(port, "127.0.0.3", "a", "b"), 429);
    // ...and the minute's allowance of five, whatever the rounds.
    EXPECT_EQ(VoteFrom(port, "127.0.0.4", "a", "r0"), 204);
    // This is the fifth request of the network within the minute: the vote refused with 429 above
    // was charged to the minute's allowance too. If it were not, the vote for r2 below would be
    // the fifth and would pass.
    EXPECT_EQ(VoteFrom(port, "127.0.0.5", "a", "r1"), 204);
    EXPECT_EQ(VoteFrom(port, "127.0.0.6", "a", "r2"), 429);
    // Publishing is a write too.
    RawClient publisher(port, "127.0.0.7");
    // The token is right and the pack is the one accepted in the publishing test, so the used-up
    // allowance is what refuses this.
    publisher.Send(test::FormRequest(
        UpdateLibrariesPath, FormBody::Encode({{"json", R"([{"L_ID":"L-a","name_en":"A","name_ru":"А"}])"}}),
        std::string("Authorization: Bearer ") + test::TestPublishToken + "\r\n"));
    EXPECT_EQ(publisher.Read().status, 429);
    // Another network has its own allowance.
    EXPECT_EQ(VoteFrom(port, "127.0.1.1", "a", "b"), 204);
    // A proxy header from an untrusted peer changes nothing.
    EXPECT_EQ(VoteFrom(port, "127.0.2.1", "a", "b", "X-Forwarded-For: 10.9.9.9\r\n"), 204);
    // The header names another network each time, yet the third vote is refused: the three are
    // counted under the peer's own network.
    EXPECT_EQ(VoteFrom(port, "127.0.2.1", "a", "b", "X-Forwarded-For: 10.9.8.8\r\n"), 204);
    EXPECT_EQ(VoteFrom(port, "127.0.2.1", "a", "b", "X-Forwarded-For: 10.9.7.7\r\n"), 429);
    // Two votes from the first network, one from the second and two from the third make 5. The
    // round a/b is item 0 because it was voted for first.
    EXPECT_EQ((nlohmann::json::parse(Rounds(server))["Items"][0]["votes_total"]), 5);
    // The refusals are logged with the client's address.
    server.Stop();
    size_t limited = 0;
    // The spaces around the address and the status in the searched text make it match that one
    // refused vote and no other address that starts the same way.
    for (const std::string& line : server.AccessLines())
        limited += line.find(" 127.0.0.3 POST /service/dualmind/update_round.php 429 ") != std::string::npos;
    EXPECT_EQ(limited, 1u);
}

TEST(ServiceRules, ATrustedProxyNamesTheClient)
{
    ServerOptions options = test::TestOptions();
    options.maxVotesPerRoundPerHour = 1;
    std::string error;
    ASSERT_TRUE(options.http.trustedProxies.Add("127.0.5.0/24", error)) << error;
    RunningServer server(options);
    int port = server.Port();
    // Behind the proxy, clients of different networks each have their own allowance.
    EXPECT_EQ(VoteFrom(port, "127.0.5.1", "a", "b", "X-Forwarded-For: 198.51.100.7\r\n"), 204);
    EXPECT_EQ(VoteFrom(port, "127.0.5.1", "a", "b", "X-Forwarded-For: 203.0.113.9\r\n"), 204);
    EXPECT_EQ(VoteFrom(port, "127.0.5.1", "a", "b", "X-Forwarded-For: 203.0.113.10\r\n"), 429);
    // A client cannot pick its address by putting one in front: the proxy appends the real one.
    EXPECT_EQ(VoteFrom(port, "127.0.5.1", "a", "b", "X-Forwarded-For: 192.0.2.1, 203.0.113.11\r\n"), 429);
    server.Stop();
    size_t named = 0;
    for (const std::string& line : server.AccessLines())
        named += line.find(" 198.51.100.7 POST ") != std::string::npos;
    EXPECT_EQ(named, 1u);
}

TEST(ServiceRules, ARemovedOrReplacedDatabaseRefusesWritesAndLosesNoAcknowledgedVote)
{
    // The first pass leaves nothing at the database path, the second puts another file there. A
    // check for mere existence would pass the second, so both are tried.
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        test::TempFolder folder;
        std::string db = folder.File("stats.db");
        int acknowledged = 0;
        {
            RunningServer server(test::TestOptions(), db);
            // Counts the votes answered with 204, as these are the ones the service has promised
            // to keep.
            for (int i = 0; i < 5; ++i)
                acknowledged += VoteFrom(server.Port(), "127.0.0.1", "a", "b") == 204;
            std::filesystem::rename(db, folder.File("moved.db"));
            // The empty file is a different one under the same name. The rename further down
            // replaces it, so both passes end with the original back in place.
            if (replace)
                test::WriteFile(db, "");
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(VoteFrom(server.Port(), "127.0.0.1", "a", "b"), 503);
            // Put back, the file is the one the service opened, and writes go on.
            std::filesystem::rename(folder.File("moved.db"), db);
            // Five votes from before and this one make 6; the five answered with 503 must not turn
            // up later in the stored total.
            acknowledged += VoteFrom(server.Port(), "127.0.0.1", "a", "b") == 204;
        }
        EXPECT_EQ(acknowledged, 6);
        std::string error;
        // The server's scope has ended, so this reads what is really in the file and not what the
        // service held in memory.
        auto store = SqliteVoteStore::Open(db, error);
        ASSERT_TRUE(store) << error;
        std::vector<StoredRound> stored;
        ASSERT_TRUE(store->LoadRounds(stored));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].counts.votesTotal, acknowledged);
    }
}

TEST(ServiceRules, CheckVerifiesADatabaseAndRecoversWhatItCan)
{
    test::TempFolder folder;
    std::string db = folder.File("stats.db");
    {
        std::string error;
        auto store = SqliteVoteStore::Open(db, error);
        ASSERT_TRUE(store) << error;
        std::vector<RoundIncrement> rounds;
        // All rounds get the same counts, so whichever of them are recovered later can be checked
        // without looking up their keys.
        for (int i = 0; i < 2000; ++i)
            rounds.push_back({{"L-" + std::to_string(i % 7), "R-" + std::to_string(i)}, {3, 1}});
        ASSERT_TRUE(store->AddVotes(rounds));
    }
    std::string out;
    EXPECT_EQ(test::ChildServer::RunToEnd({"check", "--db", db}, out, folder.File("err.txt")), 0);
    EXPECT_NE(out.find("ok; 2000 rounds"), std::string::npos) << out;

    // Damage pages in the middle of the file: the check says so and saves what it can read.
    std::string bytes = test::ReadFile(db);
    // The file must reach well past the damaged range, or the loop would write beyond the end of
    // the string.
    ASSERT_GT(bytes.size(), 40000u);
    // Overwrites 8192 bytes from offset 16384. The SQLite header at the start of the file stays as
    // it was, so the file can still be recognised as a database.
    for (size_t at = 16384; at < 24576; ++at)
        bytes[at] = static_cast<char>(0xA5);
    test::WriteFile(db, bytes);
    int code = test::ChildServer::RunToEnd({"check", "--db", db}, out, folder.File("err.txt"));
    // Exit code 1 reports damage even though a recovered copy was written; 0 was the answer for
    // the intact file.
    EXPECT_EQ(code, 1) << out << test::ReadFile(folder.File("err.txt"));
    EXPECT_NE(out.find("recovered into " + db + ".recovered"), std::string::npos) << out;
    std::string error;
    auto recovered = SqliteVoteStore::Open(db + ".recovered", error);
    ASSERT_TRUE(recovered) << error;
    std::vector<StoredRound> rounds;
    ASSERT_TRUE(recovered->LoadRounds(rounds));
    // How many rounds survive depends on how they lie in the pages, so just the bounds are
    // checked: some were saved and some were lost.
    EXPECT_GT(rounds.size(), 0u);
    EXPECT_LT(rounds.size(), 2000u);
    for (const StoredRound& round : rounds)
        EXPECT_EQ(round.counts, (RoundCounts{3, 1}));
    // A second check never overwrites the recovered file.
    EXPECT_EQ(test::ChildServer::RunToEnd({"check", "--db", db}, out, folder.File("err.txt")), 2);
}

} // namespace
} // namespace stats
