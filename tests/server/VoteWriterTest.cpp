/*
 * Drives VoteWriter from several threads against a fake store and checks which batches reach the
 * store, what each Cast returns and when the counts show up in RoundsSnapshot. The concurrent
 * tests share one pattern: hold the store, cast from a thread, wait until that write is inside
 * AddVotes, then cast more votes that meet a commit in progress. While the store is held they
 * check what must not have happened yet; after Release they join the threads and compare the final
 * counts. The order hold, cast, wait, release matters, because it fixes how votes fall into
 * batches without sleeping.
 */
#include "server/VoteWriter.h"

#include "tests/server/support/FakeVoteStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace stats {
namespace {

using test::FakeVoteStore;

// Bounded wait for something another thread is about to do; fails the test instead of hanging.
template <class Condition> bool Eventually(Condition condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tried before the clock, so one that already holds succeeds even if this
    // thread was descheduled past the deadline.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(VoteWriter, GroupModeCommitsEverythingThatWaitedInOneTransactionAndAnswersOnlyAfterIt)
{
    FakeVoteStore store;
    RoundsSnapshot snapshot;
    VoteWriter writer(store, snapshot, CommitMode::Group);

    // Holding before the first cast makes sure that vote's batch gets stuck in AddVotes, so the
    // votes cast later cannot be committed with it.
    store.Hold();
    std::atomic<bool> firstAnswered = false;
    std::thread first([&] {
        EXPECT_EQ(writer.Cast({"L", "R-0"}, true), VoteOutcome::Committed);
        firstAnswered = true;
    });
    // Without this wait the first vote could still be queued when the others arrive and share
    // their batch, and the count of two batches below would not hold.
    store.WaitForWrites(1);

    constexpr int Waiting = 12;
    std::atomic<int> answered = 0;
    std::vector<std::thread> others;
    for (int i = 0; i < Waiting; ++i) {
        // The index is captured by value because the loop changes it while the threads run.
        others.emplace_back([&, i] {
            EXPECT_EQ(writer.Cast({"L", "R-" + std::to_string(i % 3)}, i % 2 == 0), VoteOutcome::Committed);
            ++answered;
        });
    }
    // The first vote has left the queue for the held write, so the queue holds exactly the 12
    // later votes.
    ASSERT_TRUE(Eventually([&] { return writer.Queued() == Waiting; }));
    EXPECT_FALSE(firstAnswered);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(snapshot.RoundCount(), 0u) << "nothing is visible before it is committed";

    store.Release();
    first.join();
    for (auto& t : others)
        t.join();

    auto batches = store.Batches();
    ASSERT_EQ(batches.size(), 2u);
    std::vector<RoundIncrement> second = batches[1];
    ASSERT_EQ(second.size(), 3u) << "one increment per round";
    // The order of increments within a batch is not part of what is tested, so they are sorted by
    // round before comparing.
    std::sort(second.begin(), second.end(), [](auto& a, auto& b) { return a.key.roundId < b.key.roundId; });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(second[i].key.roundId, "R-" + std::to_string(i));
        // Twelve votes over three rounds give four each. R-0 gets i = 0, 3, 6 and 9, of which 0
        // and 6 are even and cast true, hence {4, 2}; R-1 and R-2 also get two even indices each.
        EXPECT_EQ(second[i].added, (RoundCounts{4, 2}));
    }
    // The first vote added {1, 1} to R-0 and the second batch {4, 2}, which makes {5, 3}.
    EXPECT_EQ(snapshot.Counts({"L", "R-0"}), (RoundCounts{5, 3}));
    EXPECT_EQ(writer.Votes(), 13u);
    EXPECT_EQ(writer.Batches(), 2u);
}

TEST(VoteWriter, SingleModeWritesOneTransactionPerVote)
{
    FakeVoteStore store;
    RoundsSnapshot snapshot;
    VoteWriter writer(store, snapshot, CommitMode::Single);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(writer.Cast({"L", "R"}, i < 2), VoteOutcome::Committed);
    // Cast returns after its commit, so these five calls run strictly one after another; i = 0 and
    // 1 are the true votes, giving {5, 2}.
    EXPECT_EQ(store.Batches().size(), 5u);
    EXPECT_EQ(snapshot.Counts({"L", "R"}), (RoundCounts{5, 2}));
}

TEST(VoteWriter, AFailedCommitIsReportedAndLeavesTheCountsAlone)
{
    for (CommitMode mode : {CommitMode::Single, CommitMode::Group}) {
        FakeVoteStore store;
        RoundsSnapshot snapshot;
        VoteWriter writer(store, snapshot, mode);
        EXPECT_EQ(writer.Cast({"L", "R"}, true), VoteOutcome::Committed);
        // From here AddVotes returns a failure before it records the batch, so the store and the
        // snapshot must both stay as they were.
        store.SetFail(true);
        EXPECT_EQ(writer.Cast({"L", "R"}, true), VoteOutcome::StoreFailed);
        EXPECT_EQ(snapshot.Counts({"L", "R"}), (RoundCounts{1, 1}));
        store.SetFail(false);
        // One failed commit must not stop the writer: the next vote goes through, and being false
        // it raises only the first number, from {1, 1} to {2, 1}.
        EXPECT_EQ(writer.Cast({"L", "R"}, false), VoteOutcome::Committed);
        EXPECT_EQ(snapshot.Counts({"L", "R"}), (RoundCounts{2, 1}));
    }
}

TEST(VoteWriter, ARoundStopsAtTheLargestCountTheWireCanCarry)
{
    FakeVoteStore store;
    RoundsSnapshot snapshot;
    // The round starts one vote below the limit, so a single vote fills it and the next is
    // refused. The snapshot is filled before the writer is made.
    std::vector<StoredRound> stored = {{{"L", "R"}, {VoteWriter::MaxVotesPerRound - 1, 7}}};
    snapshot.Reset(stored);
    VoteWriter writer(store, snapshot, CommitMode::Group);
    EXPECT_EQ(writer.Cast({"L", "R"}, true), VoteOutcome::Committed);
    EXPECT_EQ(writer.Cast({"L", "R"}, true), VoteOutcome::RoundFull);
    // The limit applies per round, so a full round does not block another one.
    EXPECT_EQ(writer.Cast({"L", "other"}, true), VoteOutcome::Committed);
    // Only the accepted vote counts: the first number reaches the limit and the second goes from 7
    // to 8.
    EXPECT_EQ(snapshot.Counts({"L", "R"}), (RoundCounts{VoteWriter::MaxVotesPerRound, 8}));
}

// A store that commits side by side gets the next batch while the previous one waits for the
// disk; each vote is still answered only once its own batch is committed.
TEST(VoteWriter, AStoreThatCommitsSideBySideGetsTheNextBatchBeforeThePreviousIsDurable)
{
    FakeVoteStore store;
    store.SetConcurrentWriters(2);
    RoundsSnapshot snapshot;
    VoteWriter writer(store, snapshot, CommitMode::Group);
    store.Hold();
    std::atomic<int> answered = 0;
    std::thread first([&] {
        EXPECT_EQ(writer.Cast({"L", "R"}, true), VoteOutcome::Committed);
        ++answered;
    });
    store.WaitForWrites(1);
    std::thread second([&] {
        EXPECT_EQ(writer.Cast({"L", "R"}, false), VoteOutcome::Committed);
        ++answered;
    });
    // Returns only if the second batch enters AddVotes while the first is still held there; a
    // writer that sent one batch at a time would never get past this line.
    store.WaitForWrites(2);
    EXPECT_EQ(answered.load(), 0) << "answered before its commit";
    EXPECT_EQ(snapshot.Counts({"L", "R"}), (RoundCounts{})) << "visible before it is committed";
    store.Release();
    first.join();
    second.join();
    EXPECT_EQ(store.Batches().size(), 2u);
    EXPECT_EQ(snapshot.Counts({"L", "R"}), (RoundCounts{2, 1}));
}

// Reading the store back holds every batch up, so the writer reads only when the store has
// something from other writers, and never while a batch of its own is between its commit and the
// snapshot (the read would count that batch a second time).
TEST(VoteWriter, TheStoreIsReadBackOnlyWhenOthersChangedItAndNeverAcrossABatchInFlight)
{
    FakeVoteStore store;
    store.SetConcurrentWriters(2);
    RoundsSnapshot snapshot;
    VoteWriter writer(store, snapshot, CommitMode::Group);
    // No vote has been cast yet, so these checks come from the writer on its own initiative.
    EXPECT_TRUE(Eventually([&] { return store.ChangeChecks() >= 2; }));
    EXPECT_EQ(store.ChangeReads(), 0) << "read back with nothing to follow";

    store.Hold();
    std::thread vote([&] { EXPECT_EQ(writer.Cast({"L", "R"}, true), VoteOutcome::Committed); });
    store.WaitForWrites(1);
    // The baseline is taken while the batch is held, so any higher count seen below comes from a
    // check made with that batch in flight.
    int checks = store.ChangeChecks();
    store.SetChangesWaiting(true);
    EXPECT_TRUE(Eventually([&] { return store.ChangeChecks() > checks; }));
    EXPECT_EQ(store.ChangeReads(), 0) << "read back while a batch of its own was being committed";
    store.Release();
    vote.join();
    // The flag is still set, so the postponed read must follow once the batch is finished. The
    // fake returns no changed rounds, which leaves the count at {1, 1}.
    EXPECT_TRUE(Eventually([&] { return store.ChangeReads() >= 1; }));
    EXPECT_EQ(snapshot.Counts({"L", "R"}), (RoundCounts{1, 1}));
}

// The largest count holds across batches that are being committed at the same time: a vote is
// refused while the votes already on their way would fill the round.
TEST(VoteWriter, BatchesCommittedSideBySideNeverCarryARoundPastTheLargestCount)
{
    FakeVoteStore store;
    store.SetConcurrentWriters(2);
    RoundsSnapshot snapshot;
    std::vector<StoredRound> stored = {{{"L", "R"}, {VoteWriter::MaxVotesPerRound - 1, 0}}};
    snapshot.Reset(stored);
    VoteWriter writer(store, snapshot, CommitMode::Group);
    store.Hold();
    std::thread first([&] { EXPECT_EQ(writer.Cast({"L", "R"}, true), VoteOutcome::Committed); });
    store.WaitForWrites(1);
    // The snapshot still shows one below the limit here, so the refusal has to come from adding
    // the vote in flight. It also arrives while the store is held, without waiting for a commit.
    EXPECT_EQ(writer.Cast({"L", "R"}, true), VoteOutcome::RoundFull);
    store.Release();
    first.join();
    // The same refusal now rests on the committed count, which has reached the limit.
    EXPECT_EQ(writer.Cast({"L", "R"}, true), VoteOutcome::RoundFull);
    EXPECT_EQ(snapshot.Counts({"L", "R"}), (RoundCounts{VoteWriter::MaxVotesPerRound, 1}));
}

TEST(VoteWriter, StopCommitsWhatIsQueuedAndThenRefuses)
{
    FakeVoteStore store;
    RoundsSnapshot snapshot;
    VoteWriter writer(store, snapshot, CommitMode::Group);
    store.Hold();
    std::thread first([&] { EXPECT_EQ(writer.Cast({"L", "A"}, true), VoteOutcome::Committed); });
    store.WaitForWrites(1);
    std::thread queued([&] { EXPECT_EQ(writer.Cast({"L", "B"}, true), VoteOutcome::Committed); });
    ASSERT_TRUE(Eventually([&] { return writer.Queued() == 1; }));
    // Stop runs on its own thread because it may have to wait for the held write, and this thread
    // must get on to Release.
    std::thread stopper([&] { writer.Stop(); });
    store.Release();
    first.join();
    queued.join();
    stopper.join();
    EXPECT_EQ(writer.Cast({"L", "C"}, true), VoteOutcome::ShuttingDown);
    EXPECT_EQ(snapshot.Counts({"L", "B"}), (RoundCounts{1, 1}));
    // Votes A and B make one batch each; the refused vote C never reaches the store.
    EXPECT_EQ(store.Batches().size(), 2u);
}

} // namespace
} // namespace stats
