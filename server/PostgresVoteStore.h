#pragma once

#include "server/VoteStore.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace stats {

// The server-database backend, on libpq: for deployments where several service instances share
// one PostgreSQL. IDs are kept as bytea, byte for byte as the game sends them (NUL included, which
// text would refuse), in a versioned schema created on first use. A batch of votes is one
// transaction (arrays unnested: the new rounds, then the counts in one INSERT ... ON CONFLICT DO
// UPDATE), so it commits or fails whole, and it is acknowledged only after the commit, as with
// SQLite. Each instance adds its votes to count rows of its own, so instances voting on the same
// rounds do not wait for each other's commits. A lost connection fails
// every write (503) until a reconnection, tried again with a growing pause, succeeds.
class PostgresVoteStore final : public VoteStore
{
public:
    ~PostgresVoteStore() override;
    PostgresVoteStore(const PostgresVoteStore&) = delete;
    PostgresVoteStore& operator=(const PostgresVoteStore&) = delete;

    // True for what names a PostgreSQL database: a postgresql:// or postgres:// URI.
    static bool Names(const std::string& where);
    // Connects and creates or checks the schema. Null, with the reason in `error` (never the
    // password), when that fails.
    static std::unique_ptr<PostgresVoteStore> Open(const std::string& conninfo, std::string& error);
    // The connection string with any password replaced by "***".
    static std::string Redacted(const std::string& conninfo);

    std::string Describe() const override;
    StoreResult LoadRounds(std::vector<StoredRound>& out) override;
    StoreResult AddVotes(std::span<const RoundIncrement> batch) override;
    StoreResult UpsertLibraries(std::span<const LibraryNames> libraries) override;
    StoreResult LoadLibraries(std::vector<LibraryNames>& out) override;
    // The connection is up (reconnecting when it is not and the pause has passed).
    StoreResult Check() override;
    // Follows every instance's committed votes (on the first connection): a LISTEN connection hears of each
    // batch, and the rounds changed since the last read (those the batches listed in their change entries)
    // are read back, at once after a notification and every half second regardless.
    StoreResult ChangedRounds(std::vector<StoredRound>& out) override;
    // Another instance notified a commit (this instance's own notifications do not count), or the
    // half-second read is due.
    bool ChangesWaiting() override;

    // Batches are committed on up to this many connections at once.
    int ConcurrentWriters() const override { return static_cast<int>(m_Lanes.size()); }

private:
    PostgresVoteStore();
    struct Connection;
    // A connection with its own reconnection pause and writer slot. The first serves every call
    // (and its mutex also guards the change feed); the others only AddVotes.
    struct Lane
    {
        std::mutex mutex;
        std::unique_ptr<Connection> connection;
        std::chrono::steady_clock::time_point nextAttempt{};
        std::chrono::milliseconds backoff{100};
        int slot = 0;
        // The server process of the connection: notifications it sends are this instance's own.
        std::atomic<int> backendPid = 0;
        // m_Failures when this connection was made.
        uint64_t failures = 0;
    };
    StoreResult ConnectedLocked(Lane& lane);
    StoreResult FailedLocked(Lane& lane, const std::string& what);
    // The rounds changed since `mark`, or every round for null.
    bool ReadChangedLocked(const char* mark, std::vector<StoredRound>& out);
    // Takes in the notifications that arrived; on m_FeedMutex.
    void HearFeedLocked();
    bool ListeningLocked();

    std::string m_Conninfo;
    std::vector<std::unique_ptr<Lane>> m_Lanes;
    // Failures on any connection so far. A server that went away is noticed by each connection
    // only when it is next used, so after a failure on one the others connect afresh before
    // their next use rather than fail a batch (or report a healthy database) first.
    std::atomic<uint64_t> m_Failures = 0;
    // When a batch last notified the other instances (steady clock ticks).
    std::atomic<std::chrono::steady_clock::rep> m_LastNotify = 0;

    // Guards the listener and when the feed last read (the first connection's mutex guards the read).
    std::mutex m_FeedMutex;
    std::unique_ptr<Connection> m_Listener;
    std::chrono::steady_clock::time_point m_NextListen{};
    bool m_Notified = true;
    std::chrono::steady_clock::time_point m_LastChangeRead{};
    std::chrono::steady_clock::time_point m_LastGoodRead{};
    // The xmin of the last read's snapshot (a transaction ID as text).
    std::string m_ChangeMark = "0";
    // Change entries below this mark (taken a minute ago) are removed next.
    std::string m_PruneMark;
    std::chrono::steady_clock::time_point m_LastPrune{};
};

} // namespace stats
