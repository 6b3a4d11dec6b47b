#include "server/RoundsSnapshot.h"

#include <gtest/gtest.h>

namespace stats {
namespace {

RoundIncrement Add(std::string libraryId, std::string roundId, int64_t votes, int64_t votesA)
{
    return {{std::move(libraryId), std::move(roundId)}, {votes, votesA}};
}

TEST(RoundsSnapshot, AnEmptyWorldIsAnEmptyItemsArray)
{
    RoundsSnapshot snapshot;
    EXPECT_EQ(*snapshot.Body(), R"({"Items":[]})");
}

TEST(RoundsSnapshot, ListsRoundsInTheOrderFirstSeenWithCompactFieldsInWireOrder)
{
    RoundsSnapshot snapshot;
    std::vector<RoundIncrement> first = {Add("a", "b", 5, 2), Add("L-x", "R-1", 1, 0)};
    snapshot.Apply(first);
    std::vector<RoundIncrement> second = {Add("L-x", "R-1", 2, 2), Add("L-0", "R-0", 1, 1)};
    snapshot.Apply(second);
    EXPECT_EQ(*snapshot.Body(), R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":5,"votes_A":2},)"
                                R"({"L_ID":"L-x","R_ID":"R-1","votes_total":3,"votes_A":2},)"
                                R"({"L_ID":"L-0","R_ID":"R-0","votes_total":1,"votes_A":1}]})");
    EXPECT_EQ(snapshot.Counts({"L-x", "R-1"}), (RoundCounts{3, 2}));
    EXPECT_EQ(snapshot.Counts({"L-x", "R-2"}), (RoundCounts{}));
}

TEST(RoundsSnapshot, EscapesIdsAsJsonStringsAndKeepsUtf8)
{
    RoundsSnapshot snapshot;
    std::vector<RoundIncrement> batch = {Add("q\"b\\s", std::string("nl\n\0", 4), 1, 1), Add("Еда", "R", 1, 0)};
    snapshot.Apply(batch);
    EXPECT_EQ(*snapshot.Body(), "{\"Items\":[{\"L_ID\":\"q\\\"b\\\\s\",\"R_ID\":\"nl\\n\\u0000\",\"votes_total\":1,"
                                "\"votes_A\":1},{\"L_ID\":\"Еда\",\"R_ID\":\"R\",\"votes_total\":1,\"votes_A\":0}]}");
}

TEST(RoundsSnapshot, ReadersShareOneBodyUntilVotesChange)
{
    RoundsSnapshot snapshot;
    std::vector<RoundIncrement> batch = {Add("a", "b", 1, 0)};
    snapshot.Apply(batch);
    auto first = snapshot.Body();
    auto again = snapshot.Body();
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(snapshot.Rebuilds(), 1u);

    snapshot.Apply(batch);
    auto after = snapshot.Body();
    EXPECT_NE(after.get(), first.get());
    EXPECT_EQ(*after, R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":2,"votes_A":0}]})");
    // A body handed out earlier stays intact for the request still sending it.
    EXPECT_EQ(*first, R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":1,"votes_A":0}]})");
    EXPECT_EQ(snapshot.Rebuilds(), 2u);
}

TEST(RoundsSnapshot, ResetTakesTheStoredRoundsInStoredOrder)
{
    RoundsSnapshot snapshot;
    std::vector<StoredRound> stored = {{{"z", "1"}, {4, 1}}, {{"a", "2"}, {0, 0}}};
    snapshot.Reset(stored);
    EXPECT_EQ(snapshot.RoundCount(), 2u);
    EXPECT_EQ(*snapshot.Body(), R"({"Items":[{"L_ID":"z","R_ID":"1","votes_total":4,"votes_A":1},)"
                                R"({"L_ID":"a","R_ID":"2","votes_total":0,"votes_A":0}]})");
}

TEST(RoundsSnapshot, ManyRoundsAcrossChunksKeepTheirOrder)
{
    RoundsSnapshot snapshot;
    std::vector<RoundIncrement> batch;
    for (int i = 0; i < 10000; ++i)
        batch.push_back(Add("L", std::to_string(i), i, 0));
    snapshot.Apply(batch);
    auto body = snapshot.Body();
    EXPECT_NE(body->find(R"({"L_ID":"L","R_ID":"4095","votes_total":4095,"votes_A":0},{"L_ID":"L","R_ID":"4096")"),
              std::string::npos);
    EXPECT_TRUE(body->ends_with(R"({"L_ID":"L","R_ID":"9999","votes_total":9999,"votes_A":0}]})"));
}

} // namespace
} // namespace stats
