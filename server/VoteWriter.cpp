#include "server/VoteWriter.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <string>
#include <unordered_map>
#include <utility>

namespace stats {

namespace {

// How often the writer asks the store for other instances' votes when it has none of its own to
// commit, and at least how often when it has.
constexpr std::chrono::milliseconds FollowInterval{100};

} // namespace

VoteWriter::VoteWriter(VoteStore& store, RoundsSnapshot& snapshot, CommitMode mode)
    : m_Store(store), m_Snapshot(snapshot), m_Mode(mode)
{
    m_WriterCount = mode == CommitMode::Group ? std::max(1, store.ConcurrentWriters()) : 1;
    for (int i = 0; i < m_WriterCount; ++i)
        m_Threads.emplace_back([this] { Run(); });
}

VoteWriter::~VoteWriter()
{
    Stop();
}

void VoteWriter::Stop()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    for (std::thread& thread : m_Threads) {
        if (thread.joinable())
            thread.join();
    }
}

size_t VoteWriter::Queued() const
{
    std::lock_guard lock(m_Mutex);
    return m_Queue.size();
}

void VoteWriter::Cast(RoundKey key, bool answeredA, Done done)
{
    std::unique_lock lock(m_Mutex);
    if (m_Stopping) {
        lock.unlock();
        return done(VoteOutcome::ShuttingDown);
    }
    m_Queue.push_back({std::move(key), answeredA, std::move(done)});
    bool first = m_Queue.size() == 1;
    lock.unlock();
    // A writer sleeps only on an empty queue, so only the first vote has to wake one; a busy one
    // looks at the queue again as soon as its commit is done.
    if (first)
        m_Wake.notify_one();
}

VoteOutcome VoteWriter::Cast(RoundKey key, bool answeredA)
{
    std::promise<VoteOutcome> outcome;
    auto future = outcome.get_future();
    Cast(std::move(key), answeredA, [&outcome](VoteOutcome result) { outcome.set_value(result); });
    return future.get();
}

void VoteWriter::Run()
{
    std::vector<Vote> votes;
    std::vector<VoteOutcome> outcomes;
    std::unique_lock lock(m_Mutex);
    for (;;) {
        // Woken by the first queued vote, or after a tenth of a second to follow the others.
        // Writers running side by side each take what has queued when they are free.
        if (!m_Wake.wait_for(lock, FollowInterval, [&] { return !m_Queue.empty() || m_Stopping; })) {
            lock.unlock();
            Follow();
            lock.lock();
            continue;
        }
        if (m_Queue.empty())
            return; // stopping, and nothing is left to write
        // Everything that arrived while the previous commit ran goes into this one.
        votes.swap(m_Queue);
        lock.unlock();
        if (m_Mode == CommitMode::Group) {
            Commit(votes, outcomes);
            for (size_t i = 0; i < votes.size(); ++i)
                votes[i].done(outcomes[i]);
        } else {
            for (Vote& vote : votes) {
                Commit(std::span<Vote>(&vote, 1), outcomes);
                vote.done(outcomes.front());
            }
        }
        votes.clear();
        // Under a steady stream of votes the wait above never times out.
        bool due = false;
        if (std::unique_lock follow(m_FollowMutex, std::try_to_lock); follow.owns_lock())
            due = std::chrono::steady_clock::now() - m_LastFollow >= FollowInterval;
        if (due)
            Follow();
        lock.lock();
    }
}

void VoteWriter::Follow()
{
    std::unique_lock follow(m_FollowMutex, std::try_to_lock);
    if (!follow.owns_lock())
        return; // another writer is at it
    auto now = std::chrono::steady_clock::now();
    if (m_WriterCount > 1 && now - m_LastFollow < FollowInterval)
        return; // each writer wakes to follow; once an interval is enough
    m_LastFollow = now;
    // Holding every batch back for a read is worth it only when there is one to make.
    if (!m_Store.ChangesWaiting())
        return;
    {
        std::unique_lock gate(m_GateMutex);
        m_FollowWaiting = true;
        m_GateChanged.wait(gate, [&] { return m_Committing == 0; });
    }
    StoreResult result = m_Store.ChangedRounds(m_Changed);
    if (result)
        m_Snapshot.Assign(m_Changed);
    {
        std::lock_guard gate(m_GateMutex);
        m_FollowWaiting = false;
    }
    m_GateChanged.notify_all();
    if (!result) {
        // The reconnection is the store's; the snapshot keeps what it has meanwhile.
        if (!std::exchange(m_LoggedFollowFailure, true))
            std::fprintf(stderr, "dualmind-stats: %s\n", result.error.c_str());
        return;
    }
    m_LoggedFollowFailure = false;
}

void VoteWriter::Commit(std::span<Vote> votes, std::vector<VoteOutcome>& outcomes)
{
    outcomes.assign(votes.size(), VoteOutcome::Committed);

    // One increment per round, in the order of each round's first vote in the batch, so new
    // rounds are listed in the order in which they were first voted on.
    std::vector<RoundIncrement> increments;
    std::unordered_map<RoundKey, size_t, RoundKeyHash> indexOf;
    std::vector<int64_t> totals;
    {
        std::unique_lock gate(m_GateMutex);
        m_GateChanged.wait(gate, [&] { return !m_FollowWaiting; });
        ++m_Committing;
    }
    auto leave = [&] {
        {
            std::lock_guard gate(m_GateMutex);
            --m_Committing;
        }
        m_GateChanged.notify_all();
    };
    {
        std::lock_guard flight(m_FlightMutex);
        for (size_t i = 0; i < votes.size(); ++i) {
            const Vote& vote = votes[i];
            auto [it, inserted] = indexOf.try_emplace(vote.key, increments.size());
            if (inserted) {
                increments.push_back({vote.key, {}});
                auto flying = m_InFlight.find(vote.key);
                totals.push_back(m_Snapshot.Counts(vote.key).votesTotal +
                                 (flying == m_InFlight.end() ? 0 : flying->second));
            }
            size_t index = it->second;
            if (totals[index] + increments[index].added.votesTotal >= MaxVotesPerRound) {
                outcomes[i] = VoteOutcome::RoundFull;
                continue;
            }
            increments[index].added.votesTotal += 1;
            increments[index].added.votesA += vote.answeredA ? 1 : 0;
        }
        std::erase_if(increments, [](const RoundIncrement& inc) { return inc.added.votesTotal == 0; });
        for (const RoundIncrement& inc : increments)
            m_InFlight[inc.key] += inc.added.votesTotal;
    }
    if (increments.empty())
        return leave();

    auto started = std::chrono::steady_clock::now();
    StoreResult result = m_Store.AddVotes(increments);
    int64_t took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
            .count();
    if (took > m_LongestCommit.load(std::memory_order_relaxed))
        m_LongestCommit.store(took, std::memory_order_relaxed);
    if (!result) {
        Landed(increments);
        leave();
        for (VoteOutcome& outcome : outcomes) {
            if (outcome == VoteOutcome::Committed)
                outcome = VoteOutcome::StoreFailed;
        }
        // One line per failure streak keeps a full disk from flooding the log.
        if (!m_LoggedFailure.exchange(true))
            std::fprintf(stderr, "dualmind-stats: %s\n", result.error.c_str());
        return;
    }
    if (m_LoggedFailure.exchange(false))
        std::fprintf(stderr, "dualmind-stats: votes are being stored again\n");
    m_Snapshot.Apply(increments);
    Landed(increments);
    leave();
    int64_t committed = 0;
    for (const RoundIncrement& inc : increments)
        committed += inc.added.votesTotal;
    m_Batches.fetch_add(1);
    m_Votes.fetch_add(static_cast<uint64_t>(committed));
}

void VoteWriter::Landed(const std::vector<RoundIncrement>& increments)
{
    std::lock_guard flight(m_FlightMutex);
    for (const RoundIncrement& inc : increments) {
        auto it = m_InFlight.find(inc.key);
        if (it != m_InFlight.end() && (it->second -= inc.added.votesTotal) <= 0)
            m_InFlight.erase(it);
    }
}

} // namespace stats
