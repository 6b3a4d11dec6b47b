#pragma once

#include "server/VoteStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace stats {

// The embedded backend: one SQLite database file in WAL mode with full synchronisation, so a
// committed batch survives the process being killed and the machine losing power. One connection
// serves every caller; a mutex keeps their transactions apart.
class SqliteVoteStore final : public VoteStore
{
public:
    ~SqliteVoteStore() override;
    SqliteVoteStore(const SqliteVoteStore&) = delete;
    SqliteVoteStore& operator=(const SqliteVoteStore&) = delete;

    // Opens or creates the database and its tables. Null, with the reason in `error`, when the
    // file cannot be opened, is not a database of this service, or was written by a newer one.
    static std::unique_ptr<SqliteVoteStore> Open(const std::string& path, std::string& error);

    std::string Describe() const override;
    StoreResult LoadRounds(std::vector<StoredRound>& out) override;
    StoreResult AddVotes(std::span<const RoundIncrement> batch) override;
    StoreResult UpsertLibraries(std::span<const LibraryNames> libraries) override;
    StoreResult LoadLibraries(std::vector<LibraryNames>& out) override;
    // The file at the path is still the one opened, and writable. Every write checks it first, so
    // a vote is never acknowledged into a file that is gone.
    StoreResult Check() override;

    // The number of committed write transactions since opening; the benchmark reports it.
    uint64_t Transactions() const;

private:
    SqliteVoteStore() = default;
    StoreResult CheckLocked() const;

    struct Db;
    std::unique_ptr<Db> m_Db;
    std::string m_Path;
    mutable std::mutex m_Mutex;
    uint64_t m_Transactions = 0;
    dev_t m_Device = 0;
    ino_t m_Inode = 0;
};

} // namespace stats
