#include "server/PostgresVoteStore.h"
#include "server/RoundsSnapshot.h"
#include "server/SqliteVoteStore.h"
#include "tests/server/support/Files.h"
#include "tests/server/support/PostgresCluster.h"
#include "tests/server/support/ServerFixture.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <thread>

namespace stats {
namespace {

// What every storage backend must do, run against SQLite and against a throw-away PostgreSQL.
class EveryStore : public testing::TestWithParam<std::string>
{
protected:
    // One cluster for the suite, started by its first PostgreSQL case.
    static void TearDownTestSuite() { s_Cluster.reset(); }

    void SetUp() override
    {
        if (GetParam() == "postgresql") {
            if (!s_Cluster)
                s_Cluster = std::make_unique<test::PostgresCluster>();
            if (!s_Cluster->Available())
                GTEST_SKIP() << s_Cluster->Why();
            std::string name = "t" + std::to_string(++s_Databases);
            ASSERT_TRUE(s_Cluster->CreateDatabase(name));
            m_Where = s_Cluster->Uri(name);
        } else {
            m_Where = m_Folder.File("stats.db");
        }
    }

    std::unique_ptr<VoteStore> Open()
    {
        std::string error;
        std::unique_ptr<VoteStore> store;
        if (PostgresVoteStore::Names(m_Where))
            store = PostgresVoteStore::Open(m_Where, error);
        else
            store = SqliteVoteStore::Open(m_Where, error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    static std::unique_ptr<test::PostgresCluster> s_Cluster;
    static int s_Databases;
    test::TempFolder m_Folder;
    std::string m_Where;
};

std::unique_ptr<test::PostgresCluster> EveryStore::s_Cluster;
int EveryStore::s_Databases = 0;

INSTANTIATE_TEST_SUITE_P(Storage, EveryStore, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST_P(EveryStore, BatchesAddUpAndRoundsKeepTheOrderTheyWereFirstStoredIn)
{
    // IDs that break naive quoting anywhere: array and SQL syntax, NUL, non-ASCII.
    const std::vector<RoundKey> keys = {
        {"L-food", "R-1"}, {"L'; DROP TABLE x; --", "R"}, {"{a,b}", "\"NULL\""},
        {"NULL", "\\"},    {"L", std::string("a\0b", 3)}, {"Еда", "раунд 1"},
        {"L-food", "R-2"},
    };
    {
        auto store = Open();
        ASSERT_TRUE(store);
        std::vector<RoundIncrement> first;
        for (size_t i = 0; i < keys.size(); ++i)
            first.push_back({keys[i], {static_cast<int64_t>(i + 1), static_cast<int64_t>(i)}});
        ASSERT_TRUE(store->AddVotes(first));
        std::vector<RoundIncrement> second = {
            {keys[6], {10, 10}}, {{"L-new", "R-9"}, {1, 0}}, {keys[0], {2, 1}}};
        ASSERT_TRUE(store->AddVotes(second));
        ASSERT_TRUE(store->AddVotes({}));
    }
    auto store = Open(); // everything is still there after reopening
    ASSERT_TRUE(store);
    std::vector<StoredRound> rounds;
    ASSERT_TRUE(store->LoadRounds(rounds));
    ASSERT_EQ(rounds.size(), keys.size() + 1);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(rounds[i].key, keys[i]) << i;
    }
    EXPECT_EQ(rounds[0].counts, (RoundCounts{3, 1}));
    EXPECT_EQ(rounds[3].counts, (RoundCounts{4, 3}));
    EXPECT_EQ(rounds[6].counts, (RoundCounts{17, 16}));
    EXPECT_EQ(rounds[7].key, (RoundKey{"L-new", "R-9"}));
}

TEST_P(EveryStore, PackNamesAreUpsertedTheLaterWinningAndListedByIdByteForByte)
{
    auto store = Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->UpsertLibraries(std::vector<LibraryNames>{
        {"L-b", "B", "Б"}, {"L-a", "first", "1"}, {"L-a", "last", "2"}, {"L-\"q\"", "{x,\"y\"}", "NULL"}}));
    ASSERT_TRUE(store->UpsertLibraries(std::vector<LibraryNames>{{"L-b", "B \\ again", "Б2"}}));
    std::vector<LibraryNames> names;
    ASSERT_TRUE(store->LoadLibraries(names));
    EXPECT_EQ(names,
              (std::vector<LibraryNames>{
                  {"L-\"q\"", "{x,\"y\"}", "NULL"}, {"L-a", "last", "2"}, {"L-b", "B \\ again", "Б2"}}));
}

TEST(PostgresStore, ALostServerFailsWritesUntilItIsBackAndNoAcknowledgedVoteIsLost)
{
    test::PostgresCluster cluster;
    if (!cluster.Available())
        GTEST_SKIP() << cluster.Why();
    std::string error;
    auto store = PostgresVoteStore::Open(cluster.Uri(), error);
    ASSERT_TRUE(store) << error;
    std::vector<RoundIncrement> vote = {{{"L", "R"}, {1, 1}}};
    ASSERT_TRUE(store->AddVotes(vote));
    ASSERT_TRUE(cluster.Stop());
    EXPECT_FALSE(store->AddVotes(vote));
    EXPECT_FALSE(store->Check());
    ASSERT_TRUE(cluster.Start());
    // Reconnection waits out a pause that grows from 100 ms; keep asking until it is back.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!store->Check() && std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_TRUE(store->Check());
    ASSERT_TRUE(store->AddVotes(vote));
    std::vector<StoredRound> rounds;
    ASSERT_TRUE(store->LoadRounds(rounds));
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].counts, (RoundCounts{2, 2}));
}

TEST(PostgresStore, TheServiceCountsVotesOnPostgresqlAcrossARestart)
{
    test::PostgresCluster cluster;
    if (!cluster.Available())
        GTEST_SKIP() << cluster.Why();
    for (int run = 1; run <= 2; ++run) {
        test::RunningServer server(test::TestOptions(), cluster.Uri());
        auto client = server.Client();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(test::Vote(*client, "L-1", "R-1", i == 0)->status, 204);
        auto rounds = client->Get(GetRoundsPath);
        ASSERT_TRUE(rounds);
        EXPECT_EQ(rounds->body, R"({"Items":[{"L_ID":"L-1","R_ID":"R-1","votes_total":)" +
                                    std::to_string(3 * run) + R"(,"votes_A":)" + std::to_string(run) + "}]}");
    }
}

TEST(PostgresStore, InstancesStartingTogetherAllCreateOrFindTheSchema)
{
    test::PostgresCluster cluster;
    if (!cluster.Available())
        GTEST_SKIP() << cluster.Why();
    ASSERT_TRUE(cluster.CreateDatabase("fresh"));
    constexpr int Instances = 6;
    std::vector<std::string> errors(Instances);
    std::vector<int> opened(Instances, 0);
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < Instances; ++i)
            threads.emplace_back(
                [&, i] { opened[i] = PostgresVoteStore::Open(cluster.Uri("fresh"), errors[i]) ? 1 : 0; });
        for (auto& thread : threads)
            thread.join();
    }
    for (int i = 0; i < Instances; ++i)
        EXPECT_EQ(opened[i], 1) << errors[i];
}

// Reads changes until some arrive (the feed is woken by a notification, or reads every half
// second regardless); the deadline only bounds a broken feed.
std::vector<StoredRound> NextChanges(VoteStore& store)
{
    std::vector<StoredRound> changed;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (changed.empty() && std::chrono::steady_clock::now() < deadline)
        EXPECT_TRUE(store.ChangedRounds(changed));
    return changed;
}

TEST(PostgresStore, TheChangeFeedCarriesOnlyTheRoundsAnotherWriterChanged)
{
    test::PostgresCluster cluster;
    if (!cluster.Available())
        GTEST_SKIP() << cluster.Why();
    std::string error;
    auto follower = PostgresVoteStore::Open(cluster.Uri(), error);
    auto writer = PostgresVoteStore::Open(cluster.Uri(), error);
    ASSERT_TRUE(follower && writer) << error;
    std::vector<StoredRound> all;
    ASSERT_TRUE(follower->LoadRounds(all));
    EXPECT_TRUE(all.empty());

    std::vector<RoundIncrement> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({{"L", "R-" + std::to_string(i)}, {2, 1}});
    ASSERT_TRUE(writer->AddVotes(many));
    std::vector<StoredRound> changed = NextChanges(*follower);
    ASSERT_EQ(changed.size(), 200u);
    EXPECT_EQ(changed[0].key, (RoundKey{"L", "R-0"})) << "new rounds come in the order first stored";
    EXPECT_EQ(changed[199].counts, (RoundCounts{2, 1}));

    std::vector<RoundIncrement> one = {{{"L", "R-17"}, {3, 0}}};
    ASSERT_TRUE(writer->AddVotes(one));
    changed = NextChanges(*follower);
    ASSERT_EQ(changed.size(), 1u) << "the feed read back rounds that did not change";
    EXPECT_EQ(changed[0].key, (RoundKey{"L", "R-17"}));
    EXPECT_EQ(changed[0].counts, (RoundCounts{5, 1})) << "the stored counts, not the increment";
}

// Runs SQL on the cluster's default database; false when it fails.
bool Execute(const test::PostgresCluster& cluster, const std::string& sql)
{
    PGconn* conn = PQconnectdb(cluster.Uri().c_str());
    PGresult* result = PQexec(conn, sql.c_str());
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    PQfinish(conn);
    return ok;
}

TEST(PostgresStore, ADatabaseOfTheEarlierLayoutKeepsItsCountsAndItsOrder)
{
    test::PostgresCluster cluster;
    if (!cluster.Available())
        GTEST_SKIP() << cluster.Why();
    // The earlier layout: the counts in the rounds' own columns.
    ASSERT_TRUE(Execute(cluster, R"sql(
        CREATE TABLE dualmind_schema (version INTEGER NOT NULL);
        INSERT INTO dualmind_schema VALUES (2);
        CREATE TABLE dualmind_rounds (id BIGSERIAL PRIMARY KEY, l_id BYTEA NOT NULL, r_id BYTEA NOT NULL,
            votes_total BIGINT NOT NULL DEFAULT 0, votes_a BIGINT NOT NULL DEFAULT 0,
            changed_by xid8 NOT NULL DEFAULT pg_current_xact_id(), UNIQUE (l_id, r_id));
        CREATE TABLE dualmind_libraries (l_id BYTEA PRIMARY KEY, name_en TEXT NOT NULL, name_ru TEXT NOT NULL);
        INSERT INTO dualmind_rounds (l_id, r_id, votes_total, votes_a)
            VALUES ('L', 'R-b', 7, 3), ('L', 'R-a', 2, 2);
    )sql"));
    const std::vector<StoredRound> before = {{{"L", "R-b"}, {7, 3}}, {{"L", "R-a"}, {2, 2}}};
    std::string error;
    for (int start = 0; start < 2; ++start) {
        auto store = PostgresVoteStore::Open(cluster.Uri(), error);
        ASSERT_TRUE(store) << error;
        std::vector<StoredRound> rounds;
        ASSERT_TRUE(store->LoadRounds(rounds));
        ASSERT_EQ(rounds.size(), 2u) << "start " << start;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(rounds[i].key, before[i].key) << "start " << start;
            EXPECT_EQ(rounds[i].counts, before[i].counts)
                << "start " << start << ": moved twice or not at all";
        }
    }
    auto store = PostgresVoteStore::Open(cluster.Uri(), error);
    ASSERT_TRUE(store) << error;
    std::vector<RoundIncrement> more = {{{"L", "R-a"}, {1, 0}}, {{"L", "R-c"}, {1, 1}}};
    ASSERT_TRUE(store->AddVotes(more));
    std::vector<StoredRound> rounds;
    ASSERT_TRUE(store->LoadRounds(rounds));
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_EQ(rounds[1].counts, (RoundCounts{3, 2}));
    EXPECT_EQ(rounds[2].key, (RoundKey{"L", "R-c"}));
}

TEST(PostgresStore, WritersCreatingAndCountingTheSameRoundsInOppositeOrdersAllSucceed)
{
    test::PostgresCluster cluster;
    if (!cluster.Available())
        GTEST_SKIP() << cluster.Why();
    constexpr int Writers = 3;
    constexpr int Batches = 20;
    constexpr int Rounds = 40;
    std::string error;
    std::vector<std::unique_ptr<PostgresVoteStore>> writers;
    for (int w = 0; w < Writers; ++w) {
        writers.push_back(PostgresVoteStore::Open(cluster.Uri(), error));
        ASSERT_TRUE(writers.back()) << error;
    }
    // Each batch brings rounds no one has stored yet and counts old ones, every writer in an order
    // of its own: however the transactions meet, none may fail.
    std::vector<int> failures(Writers, 0);
    {
        std::vector<std::thread> threads;
        for (int w = 0; w < Writers; ++w)
            threads.emplace_back([&, w] {
                for (int b = 0; b < Batches; ++b) {
                    std::vector<RoundIncrement> batch;
                    for (int i = 0; i < Rounds; ++i) {
                        int r = w % 2 == 0 ? i : Rounds - 1 - i;
                        batch.push_back(
                            {{"L", "R-" + std::to_string(b) + "-" + std::to_string(r)}, {1, w == 0}});
                        batch.push_back({{"L", "R-old-" + std::to_string((r + w * 7) % Rounds)}, {2, 1}});
                    }
                    if (!writers[w]->AddVotes(batch))
                        ++failures[w];
                }
            });
        for (auto& thread : threads)
            thread.join();
    }
    for (int w = 0; w < Writers; ++w)
        EXPECT_EQ(failures[w], 0) << "writer " << w;
    std::vector<StoredRound> rounds;
    ASSERT_TRUE(writers[0]->LoadRounds(rounds));
    ASSERT_EQ(rounds.size(), static_cast<size_t>(Batches * Rounds + Rounds));
    int64_t total = 0, answersA = 0;
    for (const StoredRound& round : rounds) {
        total += round.counts.votesTotal;
        answersA += round.counts.votesA;
        if (round.key.roundId.rfind("R-old-", 0) != 0) {
            EXPECT_EQ(round.counts, (RoundCounts{Writers, 1})) << round.key.roundId;
        }
    }
    EXPECT_EQ(total, int64_t{Writers} * Batches * Rounds * 3);
    EXPECT_EQ(answersA, int64_t{Writers} * Batches * Rounds + Batches * Rounds);
}

TEST(PostgresStore, TwoInstancesOnOneDatabaseServeTheSameTotals)
{
    test::PostgresCluster cluster;
    if (!cluster.Available())
        GTEST_SKIP() << cluster.Why();
    test::RunningServer first(test::TestOptions(), cluster.Uri());
    test::RunningServer second(test::TestOptions(), cluster.Uri());
    auto a = first.Client();
    auto b = second.Client();
    // Both vote on one round, each also on a round of its own.
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(test::Vote(*a, "L-1", "R-1", i % 2 == 0)->status, 204);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(test::Vote(*b, "L-1", "R-1", true)->status, 204);
    ASSERT_EQ(test::Vote(*a, "L-1", "R-2", false)->status, 204);
    ASSERT_EQ(test::Vote(*b, "L-food", "R-food-001", true)->status, 204);

    auto counts = [](test::RunningServer& server, const RoundKey& key) {
        return server.Server().Snapshot().Counts(key);
    };
    const std::vector<std::pair<RoundKey, RoundCounts>> expected = {
        {{"L-1", "R-1"}, {12, 9}}, {{"L-1", "R-2"}, {1, 0}}, {{"L-food", "R-food-001"}, {1, 1}}};
    auto agreed = [&] {
        for (const auto& [key, want] : expected) {
            if (counts(first, key) != want || counts(second, key) != want)
                return false;
        }
        return true;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!agreed() && std::chrono::steady_clock::now() < deadline) {
    }
    for (const auto& [key, want] : expected) {
        EXPECT_EQ(counts(first, key), want) << key.libraryId << " " << key.roundId;
        EXPECT_EQ(counts(second, key), want) << key.libraryId << " " << key.roundId;
    }
    auto bodyA = a->Get(GetRoundsPath);
    auto bodyB = b->Get(GetRoundsPath);
    ASSERT_TRUE(bodyA && bodyB);
    // Rounds new to an instance are listed in the order it learnt of them, so only the sizes and
    // the items compare.
    EXPECT_EQ(bodyA->body.size(), bodyB->body.size());
    EXPECT_NE(bodyA->body.find(R"({"L_ID":"L-1","R_ID":"R-1","votes_total":12,"votes_A":9})"),
              std::string::npos);
    EXPECT_NE(bodyB->body.find(R"({"L_ID":"L-1","R_ID":"R-1","votes_total":12,"votes_A":9})"),
              std::string::npos);
}

TEST(PostgresStore, ThePasswordNeverAppearsInADescription)
{
    EXPECT_EQ(PostgresVoteStore::Redacted("postgresql://stats:s3cret@db.example/votes"),
              "postgresql://stats:***@db.example/votes");
    EXPECT_EQ(PostgresVoteStore::Redacted("postgres://stats@db/votes?sslmode=require&password=s3cret"),
              "postgres://stats@db/votes?sslmode=require&password=***");
    EXPECT_EQ(PostgresVoteStore::Redacted("postgresql://db/votes"), "postgresql://db/votes");
    std::string error;
    auto store = PostgresVoteStore::Open("postgresql://stats:s3cret@/nowhere?host=/nonexistent-dir", error);
    EXPECT_FALSE(store);
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

} // namespace
} // namespace stats
