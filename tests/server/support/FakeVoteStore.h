#pragma once

#include "server/VoteStore.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace stats::test {

// A store in memory that records every batch, can be told to fail, and can hold a write until the
// test lets it go, so tests can arrange what queues up behind a commit in progress.
class FakeVoteStore final : public VoteStore
{
public:
    std::string Describe() const override { return "fake"; }
    int ConcurrentWriters() const override { return m_Writers; }

    StoreResult LoadRounds(std::vector<StoredRound>& out) override
    {
        std::lock_guard lock(m_Mutex);
        out = m_Initial;
        return {};
    }

    StoreResult AddVotes(std::span<const RoundIncrement> batch) override
    {
        std::unique_lock lock(m_Mutex);
        ++m_Entered;
        m_Changed.notify_all();
        m_Changed.wait(lock, [&] { return !m_Held; });
        if (m_Fail)
            return StoreResult::Failure("disk full");
        m_Batches.emplace_back(batch.begin(), batch.end());
        return {};
    }

    StoreResult UpsertLibraries(std::span<const LibraryNames> libraries) override
    {
        std::lock_guard lock(m_Mutex);
        if (m_Fail)
            return StoreResult::Failure("disk full");
        m_Libraries.insert(m_Libraries.end(), libraries.begin(), libraries.end());
        return {};
    }

    StoreResult LoadLibraries(std::vector<LibraryNames>& out) override
    {
        std::lock_guard lock(m_Mutex);
        out = m_Libraries;
        return {};
    }

    void SetInitial(std::vector<StoredRound> rounds)
    {
        std::lock_guard lock(m_Mutex);
        m_Initial = std::move(rounds);
    }
    // How many writes it says it takes side by side; set before the writer is made.
    void SetConcurrentWriters(int writers) { m_Writers = writers; }
    void SetFail(bool fail)
    {
        std::lock_guard lock(m_Mutex);
        m_Fail = fail;
    }
    // While held, writes wait inside AddVotes.
    void Hold()
    {
        std::lock_guard lock(m_Mutex);
        m_Held = true;
    }
    void Release()
    {
        std::lock_guard lock(m_Mutex);
        m_Held = false;
        m_Changed.notify_all();
    }
    // Blocks until `count` writes have begun.
    void WaitForWrites(int count)
    {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Entered >= count; });
    }
    std::vector<std::vector<RoundIncrement>> Batches() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Batches;
    }

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<StoredRound> m_Initial;
    std::vector<std::vector<RoundIncrement>> m_Batches;
    std::vector<LibraryNames> m_Libraries;
    bool m_Fail = false;
    bool m_Held = false;
    int m_Entered = 0;
    int m_Writers = 1;
};

} // namespace stats::test
