#pragma once

#include "server/VoteStore.h"

#include <atomic>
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

    StoreResult ChangedRounds(std::vector<StoredRound>& out) override
    {
        out.clear();
        ++m_ChangeReads;
        return {};
    }
    bool ChangesWaiting() override
    {
        ++m_ChangeChecks;
        return m_ChangesWaiting.load();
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
    // Whether it says that other writers changed something; how often it was asked, and read.
    void SetChangesWaiting(bool waiting) { m_ChangesWaiting = waiting; }
    int ChangeChecks() const { return m_ChangeChecks.load(); }
    int ChangeReads() const { return m_ChangeReads.load(); }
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
    std::atomic<bool> m_ChangesWaiting = false;
    std::atomic<int> m_ChangeChecks = 0;
    std::atomic<int> m_ChangeReads = 0;
};

} // namespace stats::test
