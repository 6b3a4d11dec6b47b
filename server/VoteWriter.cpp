#include "server/VoteWriter.h"

#include <cstdio>
#include <string>
#include <unordered_map>

namespace stats {

VoteWriter::VoteWriter(VoteStore& store, RoundsSnapshot& snapshot, CommitMode mode)
    : m_Store(store), m_Snapshot(snapshot), m_Mode(mode)
{
    if (m_Mode == CommitMode::Group)
        m_Thread = std::thread([this] { Run(); });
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
    if (m_Thread.joinable())
        m_Thread.join();
}

size_t VoteWriter::Queued() const
{
    std::lock_guard lock(m_Mutex);
    return m_Open ? m_Open->votes.size() : 0;
}

VoteOutcome VoteWriter::Cast(RoundKey key, bool answeredA)
{
    if (m_Mode == CommitMode::Single) {
        {
            std::lock_guard lock(m_Mutex);
            if (m_Stopping)
                return VoteOutcome::ShuttingDown;
        }
        Batch batch;
        batch.votes.push_back({std::move(key), answeredA});
        std::lock_guard single(m_SingleMutex);
        Commit(batch);
        return batch.outcomes.front();
    }

    std::unique_lock lock(m_Mutex);
    if (m_Stopping)
        return VoteOutcome::ShuttingDown;
    if (!m_Open)
        m_Open = std::make_shared<Batch>();
    std::shared_ptr<Batch> batch = m_Open;
    size_t slot = batch->votes.size();
    batch->votes.push_back({std::move(key), answeredA});
    if (slot == 0)
        m_Wake.notify_one();
    lock.unlock();
    batch->done.wait(false, std::memory_order_acquire);
    return batch->outcomes[slot];
}

void VoteWriter::Run()
{
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [&] { return m_Open || m_Stopping; });
        if (!m_Open)
            return; // stopping, and nothing is left to write
        // Everything that arrived while the previous commit ran goes into this one.
        std::shared_ptr<Batch> batch = std::move(m_Open);
        lock.unlock();
        Commit(*batch);
        batch->done.store(true, std::memory_order_release);
        batch->done.notify_all();
        lock.lock();
    }
}

void VoteWriter::Commit(Batch& batch)
{
    batch.outcomes.assign(batch.votes.size(), VoteOutcome::Committed);

    // One increment per round, in the order of each round's first vote in the batch, so new
    // rounds are listed in the order in which they were first voted on.
    std::vector<RoundIncrement> increments;
    std::unordered_map<RoundKey, size_t, RoundKeyHash> indexOf;
    std::vector<int64_t> totals;
    for (size_t i = 0; i < batch.votes.size(); ++i) {
        const Vote& vote = batch.votes[i];
        auto [it, inserted] = indexOf.try_emplace(vote.key, increments.size());
        if (inserted) {
            increments.push_back({vote.key, {}});
            totals.push_back(m_Snapshot.Counts(vote.key).votesTotal);
        }
        size_t index = it->second;
        if (totals[index] + increments[index].added.votesTotal >= MaxVotesPerRound) {
            batch.outcomes[i] = VoteOutcome::RoundFull;
            continue;
        }
        increments[index].added.votesTotal += 1;
        increments[index].added.votesA += vote.answeredA ? 1 : 0;
    }
    std::erase_if(increments, [](const RoundIncrement& inc) { return inc.added.votesTotal == 0; });
    if (increments.empty())
        return;

    StoreResult result = m_Store.AddVotes(increments);
    if (!result) {
        for (VoteOutcome& outcome : batch.outcomes) {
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
    int64_t committed = 0;
    for (const RoundIncrement& inc : increments)
        committed += inc.added.votesTotal;
    m_Batches.fetch_add(1);
    m_Votes.fetch_add(static_cast<uint64_t>(committed));
}

} // namespace stats
