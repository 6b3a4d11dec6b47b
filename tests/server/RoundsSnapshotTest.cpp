/*
 * Drives a snapshot of round counts through Apply and Reset and checks the JSON text that Body
 * hands out. Apply adds votes to known rounds and appends unknown ones, while Reset loads stored
 * rounds. The tests also watch the counters for rebuilds, blocks and rounds written, because a
 * body should reuse the unchanged pieces of the one before it. Bodies are shared between readers
 * and must not change after they are handed out.
 */
#include "server/RoundsSnapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

namespace stats {
namespace {

// The first pair of braces fills the key and the second the counts, total votes before votes for
// A.
RoundIncrement Add(std::string libraryId, std::string roundId, int64_t votes, int64_t votesA)
{
    return {{std::move(libraryId), std::move(roundId)}, {votes, votesA}};
}

TEST(RoundsSnapshot, AnEmptyWorldIsAnEmptyItemsArray)
{
    RoundsSnapshot snapshot;
    EXPECT_EQ(snapshot.Body()->Text(), R"({"Items":[]})");
}

TEST(RoundsSnapshot, ListsRoundsInTheOrderFirstSeenWithCompactFieldsInWireOrder)
{
    // The round L-x/R-1 comes in both batches: 1 and 2 votes make 3, 0 and 2 for A make 2, and it
    // keeps its second place. L-0 sorts before L-x but is listed last, because the order is that
    // of arrival.
    RoundsSnapshot snapshot;
    std::vector<RoundIncrement> first = {Add("a", "b", 5, 2), Add("L-x", "R-1", 1, 0)};
    snapshot.Apply(first);
    std::vector<RoundIncrement> second = {Add("L-x", "R-1", 2, 2), Add("L-0", "R-0", 1, 1)};
    snapshot.Apply(second);
    EXPECT_EQ(snapshot.Body()->Text(), R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":5,"votes_A":2},)"
                                       R"({"L_ID":"L-x","R_ID":"R-1","votes_total":3,"votes_A":2},)"
                                       R"({"L_ID":"L-0","R_ID":"R-0","votes_total":1,"votes_A":1}]})");
    EXPECT_EQ(snapshot.Counts({"L-x", "R-1"}), (RoundCounts{3, 2}));
    // A round that was never applied reads as zero counts, not as an error.
    EXPECT_EQ(snapshot.Counts({"L-x", "R-2"}), (RoundCounts{}));
}

TEST(RoundsSnapshot, EscapesIdsAsJsonStringsAndKeepsUtf8)
{
    RoundsSnapshot snapshot;
    // The length 4 is needed because the ID ends in a NUL byte; built from the literal alone, the
    // string would stop before it.
    std::vector<RoundIncrement> batch = {Add("q\"b\\s", std::string("nl\n\0", 4), 1, 1),
                                         Add("Еда", "R", 1, 0)};
    snapshot.Apply(batch);
    EXPECT_EQ(snapshot.Body()->Text(),
              "{\"Items\":[{\"L_ID\":\"q\\\"b\\\\s\",\"R_ID\":\"nl\\n\\u0000\",\"votes_total\":1,"
              "\"votes_A\":1},{\"L_ID\":\"Еда\",\"R_ID\":\"R\",\"votes_total\":1,\"votes_A\":0}]}");
}

TEST(RoundsSnapshot, ReadersShareOneBodyUntilVotesChange)
{
    RoundsSnapshot snapshot;
    std::vector<RoundIncrement> batch = {Add("a", "b", 1, 0)};
    snapshot.Apply(batch);
    auto first = snapshot.Body();
    auto again = snapshot.Body();
    // Comparing pointers shows that the second call returned the same object, not an equal copy,
    // which the rebuild count of 1 confirms.
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(snapshot.Rebuilds(), 1u);

    snapshot.Apply(batch);
    auto after = snapshot.Body();
    // The first body is still held here, so the new one cannot reuse its address and the pointers
    // must differ.
    EXPECT_NE(after.get(), first.get());
    EXPECT_EQ(after->Text(), R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":2,"votes_A":0}]})");
    // A body handed out earlier stays intact for the request still sending it.
    EXPECT_EQ(first->Text(), R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":1,"votes_A":0}]})");
    EXPECT_EQ(snapshot.Rebuilds(), 2u);
}

TEST(RoundsSnapshot, ResetTakesTheStoredRoundsInStoredOrder)
{
    RoundsSnapshot snapshot;
    // "z" stands before "a" to show that nothing is sorted, and the round with no votes must be
    // listed too.
    std::vector<StoredRound> stored = {{{"z", "1"}, {4, 1}}, {{"a", "2"}, {0, 0}}};
    snapshot.Reset(stored);
    EXPECT_EQ(snapshot.RoundCount(), 2u);
    EXPECT_EQ(snapshot.Body()->Text(), R"({"Items":[{"L_ID":"z","R_ID":"1","votes_total":4,"votes_A":1},)"
                                       R"({"L_ID":"a","R_ID":"2","votes_total":0,"votes_A":0}]})");
}

TEST(RoundsSnapshot, ManyRoundsAcrossBlocksKeepTheirOrderAndOnlyChangedBlocksAreWrittenAgain)
{
    RoundsSnapshot snapshot;
    std::vector<RoundIncrement> batch;
    for (int i = 0; i < 10000; ++i)
        batch.push_back(Add("L", std::to_string(i), i, 0));
    snapshot.Apply(batch);
    auto body = snapshot.Body();
    std::string text = body->Text();
    EXPECT_EQ(body->Size(), text.size());
    // Looks across the border between rounds 1023 and 1024 for the comma that joins them: a
    // missing or doubled separator between blocks would show up here.
    EXPECT_NE(
        text.find(R"({"L_ID":"L","R_ID":"1023","votes_total":1023,"votes_A":0},{"L_ID":"L","R_ID":"1024")"),
        std::string::npos);
    EXPECT_TRUE(text.ends_with(R"({"L_ID":"L","R_ID":"9999","votes_total":9999,"votes_A":0}]})"));
    EXPECT_TRUE(nlohmann::json::accept(text));
    // Kept as the base for the next step, since the counter goes on rising over the life of the
    // snapshot.
    uint64_t blocks = snapshot.BlocksSerialised();
    EXPECT_EQ(blocks, 10u);
    EXPECT_EQ(snapshot.RoundsSerialised(), 10000u);

    // One vote in the middle, one new round at the end: two blocks change, eight are reused, and
    // of the changed blocks only those two rounds are written anew.
    std::vector<RoundIncrement> more = {Add("L", "5000", 1, 1), Add("L", "new", 1, 0)};
    snapshot.Apply(more);
    auto next = snapshot.Body();
    EXPECT_EQ(snapshot.BlocksSerialised(), blocks + 2);
    EXPECT_EQ(snapshot.RoundsSerialised(), 10002u);
    // The new round must fit into the last, partly filled block; a new block would add a piece and
    // the comparison by index below would no longer line up.
    ASSERT_EQ(next->Pieces().size(), body->Pieces().size());
    for (size_t piece = 0; piece < next->Pieces().size(); ++piece) {
        // The 1 skips the piece that precedes the first block. With blocks of 1024 rounds, round
        // 5000 is in block 4 and so in piece 5, and round 9999 is in block 9 and so in piece 10,
        // which also takes the new round at index 10000.
        bool changed =
            piece == 1 + 5000 / RoundsSnapshot::BlockSize || piece == 1 + 9999 / RoundsSnapshot::BlockSize;
        // Pieces are compared as pointers, so a block that was written again with the same text
        // would count as changed.
        EXPECT_EQ(next->Pieces()[piece] != body->Pieces()[piece], changed) << "piece " << piece;
    }
    std::string expected = text;
    expected.replace(expected.find(R"("R_ID":"5000","votes_total":5000,"votes_A":0)"),
                     std::string(R"("R_ID":"5000","votes_total":5000,"votes_A":0)").size(),
                     R"("R_ID":"5000","votes_total":5001,"votes_A":1)");
    // The last two characters are the closing "]}", so the new round goes in just before them.
    expected.insert(expected.size() - 2, R"(,{"L_ID":"L","R_ID":"new","votes_total":1,"votes_A":0})");
    EXPECT_EQ(next->Text(), expected);
}

// Random batches with a body taken after each: the body built piece by piece from earlier ones must
// always equal one built from scratch from the same counts. The batches hit the first and last
// rounds of blocks, grow a half-filled block and open new ones.
TEST(RoundsSnapshot, IncrementalBodiesEqualBodiesBuiltFromScratch)
{
    RoundsSnapshot snapshot;
    // The model holds the expected rounds in the order first seen; its new entries and those of
    // the batch must be added in the same order, or the two bodies would list them differently.
    std::vector<StoredRound> model;
    std::mt19937 random(77);
    const size_t block = RoundsSnapshot::BlockSize;
    for (int step = 0; step < 40; ++step) {
        std::vector<RoundIncrement> batch;
        int size = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < size; ++i) {
            size_t pick = random() % 4;
            size_t index;
            if (model.empty() || pick == 0) {
                index = model.size(); // a new round at the end
            } else if (pick == 1) {
                // The block number may point at a partly filled or not yet opened block, so the
                // index is held to the last round. With blocks of 1024 and 1500 rounds, b is 0 or
                // 1, and the end of block 1, index 2047, becomes 1499.
                size_t b = random() % (model.size() / block + 1);
                index = std::min(model.size() - 1, b * block + (random() % 2 ? 0 : block - 1));
            } else {
                index = random() % model.size();
            }
            // A new round has a key that the batch cannot hold yet, so it passes the check below
            // and gets votes. Otherwise the model would list a round the snapshot never saw.
            if (index == model.size())
                model.push_back({{"L-" + std::to_string(index / 100), "R-" + std::to_string(index)}, {}});
            // A round appears at most once per batch.
            bool taken = std::any_of(batch.begin(), batch.end(),
                                     [&](const RoundIncrement& inc) { return inc.key == model[index].key; });
            if (taken)
                continue;
            int64_t votes = 1 + static_cast<int64_t>(random() % 12000); // number widths change
            int64_t votesA = votes / 2;
            model[index].counts.votesTotal += votes;
            model[index].counts.votesA += votesA;
            batch.push_back({model[index].key, {votes, votesA}});
        }
        // Half the steps add a block's worth of rounds, so the body spans several blocks.
        if (step % 2 == 0) {
            // The 20 even steps add a third of a block each, more than six blocks in all, which is
            // what the size check after the loop relies on.
            for (size_t i = 0; i < block / 3; ++i) {
                size_t index = model.size();
                model.push_back({{"L-" + std::to_string(index / 100), "R-" + std::to_string(index)}, {1, 1}});
                batch.push_back({model.back().key, {1, 1}});
            }
        }
        snapshot.Apply(batch);
        // The fresh snapshot has no earlier body to reuse, so a stale piece in the long-lived one
        // shows as a difference.
        RoundsSnapshot fresh;
        fresh.Reset(model);
        ASSERT_EQ(snapshot.Body()->Text(), fresh.Body()->Text()) << "step " << step;
    }
    EXPECT_GT(model.size(), 3 * block);
}

TEST(RoundsSnapshot, ABodyCanBeSentFromAnyOffset)
{
    RoundsSnapshot snapshot;
    std::vector<RoundIncrement> batch;
    for (int i = 0; i < 3000; ++i)
        batch.push_back(Add("L", std::to_string(i), 1, 1));
    snapshot.Apply(batch);
    auto body = snapshot.Body();
    std::string text = body->Text();
    // The offsets cover the start, a point inside the text, the exact border after two pieces, the
    // last byte and the very end, where nothing is left to send and the call still succeeds.
    for (size_t offset : {size_t{0}, size_t{5}, body->Pieces()[0]->size() + body->Pieces()[1]->size(),
                          text.size() - 1, text.size()}) {
        std::string sent;
        EXPECT_TRUE(body->WriteFrom(offset, [&](const char* data, size_t length) {
            sent.append(data, length);
            return true;
        }));
        EXPECT_EQ(sent, text.substr(offset)) << offset;
    }
    int calls = 0;
    // The writer accepts the first call and refuses the second; a third call would mean that the
    // refusal was ignored.
    EXPECT_FALSE(body->WriteFrom(0, [&](const char*, size_t) { return ++calls > 1 ? false : true; }));
    EXPECT_EQ(calls, 2) << "stops at the first failed write";
}

} // namespace
} // namespace stats
