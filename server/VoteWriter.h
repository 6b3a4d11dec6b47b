#pragma once

#include "server/RoundKey.h"
#include "server/RoundsSnapshot.h"
#include "server/VoteStore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

namespace stats {

// How votes become transactions.
enum class CommitMode
{
    // Every vote is its own transaction: the plain design, kept to compare against.
    Single,
    // One writer thread commits every vote that is waiting in one transaction (group commit), so
    // the cost of making a commit durable is shared by all the requests that arrived during it.
    Group
};

enum class VoteOutcome
{
    Committed,
    // The round already holds the largest count the wire format can carry.
    RoundFull,
    StoreFailed,
    ShuttingDown
};

// Turns votes into committed transactions and applies them to the live snapshot, on writer
// threads of its own (one, or in group mode as many as the store commits side by side). A vote's outcome is
// reported only once the vote is durable in the store (or has failed), so a request is acknowledged only for
// a vote that a crash can no longer take away.
class VoteWriter
{
public:
    // The counts the wire format carries are 32-bit signed integers.
    static constexpr int64_t MaxVotesPerRound = 2147483647;

    VoteWriter(VoteStore& store, RoundsSnapshot& snapshot, CommitMode mode);
    ~VoteWriter();
    VoteWriter(const VoteWriter&) = delete;
    VoteWriter& operator=(const VoteWriter&) = delete;

    using Done = std::function<void(VoteOutcome)>;

    // Adds one vote; `done` is called on the writer thread once it is committed or refused (at
    // once, on the calling thread, when the writer has stopped). Safe from any number of threads.
    void Cast(RoundKey key, bool answeredA, Done done);
    // The same, waiting for the outcome.
    VoteOutcome Cast(RoundKey key, bool answeredA);
    // Commits whatever is queued, then refuses further votes. Idempotent.
    void Stop();

    CommitMode Mode() const { return m_Mode; }
    // Votes waiting for the next group commit.
    size_t Queued() const;
    // Committed transactions and votes so far (for the shutdown log line and the benchmark).
    uint64_t Batches() const { return m_Batches.load(); }
    uint64_t Votes() const { return m_Votes.load(); }
    // The longest a batch took to become durable (the floor under the longest wait of a vote).
    std::chrono::microseconds LongestCommit() const
    {
        return std::chrono::microseconds(m_LongestCommit.load());
    }

private:
    struct Vote
    {
        RoundKey key;
        bool answeredA = false;
        Done done;
    };

    void Run();
    // Writes votes as one transaction and fills in every vote's outcome.
    void Commit(std::span<Vote> votes, std::vector<VoteOutcome>& outcomes);
    // Takes into the snapshot what other writers of the store committed. On the writer thread
    // only: between two of this instance's commits, so a stored count read back never races the
    // increment of a batch of its own.
    void Follow();
    // Takes a finished batch's increments out of the votes in flight.
    void Landed(const std::vector<RoundIncrement>& increments);

    VoteStore& m_Store;
    RoundsSnapshot& m_Snapshot;
    CommitMode m_Mode;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::vector<Vote> m_Queue;
    bool m_Stopping = false;
    int m_WriterCount = 1;
    std::vector<std::thread> m_Threads;

    // Votes of batches being committed, per round: a round's count is the snapshot's plus these
    // until the batch is applied, so batches committed side by side never carry a round past
    // MaxVotesPerRound between them.
    std::mutex m_FlightMutex;
    std::unordered_map<RoundKey, int64_t, RoundKeyHash> m_InFlight;
    // Each batch counts itself in m_Committing from before its commit until it is applied to the
    // snapshot, and Follow reads the store only when none is: a stored count read back then never
    // includes a batch of this instance that the snapshot has not yet applied (which would count
    // it twice). A waiting Follow holds new batches back, so a steady stream of them cannot keep
    // it from ever running.
    std::mutex m_GateMutex;
    std::condition_variable m_GateChanged;
    int m_Committing = 0;
    bool m_FollowWaiting = false;
    // One thread follows at a time.
    std::mutex m_FollowMutex;

    std::atomic<uint64_t> m_Batches = 0;
    std::atomic<uint64_t> m_Votes = 0;
    std::atomic<int64_t> m_LongestCommit = 0;
    std::atomic<bool> m_LoggedFailure = false;
    std::chrono::steady_clock::time_point m_LastFollow{};
    std::vector<StoredRound> m_Changed;
    bool m_LoggedFollowFailure = false;
};

} // namespace stats
