#pragma once

#include "server/RoundKey.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace stats {

struct RoundCounts
{
    int64_t votesTotal = 0;
    int64_t votesA = 0;

    bool operator==(const RoundCounts&) const = default;
};

struct StoredRound
{
    RoundKey key;
    RoundCounts counts;
};

// Votes to add to one round. A batch holds each round at most once, new rounds in the order in
// which they should be listed.
struct RoundIncrement
{
    RoundKey key;
    RoundCounts added;
};

struct LibraryNames
{
    std::string id;
    std::string nameEn;
    std::string nameRu;

    bool operator==(const LibraryNames&) const = default;
};

struct StoreResult
{
    bool ok = true;
    std::string error;

    static StoreResult Failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// Where votes and pack names are kept. The service keeps the live counts in memory and only
// writes through this interface, so a backend has to offer atomic batches and a full read at
// start-up, nothing more: SQLite is the embedded default, and a server database can take its
// place for deployments that outgrow one machine. Implementations must be safe to call from
// several threads.
class VoteStore
{
public:
    virtual ~VoteStore() = default;

    // A short description for the start-up log line ("sqlite /path/stats.db").
    virtual std::string Describe() const = 0;

    // Every stored round, in the order in which each was first stored.
    virtual StoreResult LoadRounds(std::vector<StoredRound>& out) = 0;
    // Adds every increment in one transaction: after a crash either all of them are stored or
    // none is. Rounds not stored yet are created, in the order of the batch.
    virtual StoreResult AddVotes(std::span<const RoundIncrement> batch) = 0;

    // Inserts or replaces the names of each pack, all in one transaction; a later entry for the
    // same pack wins.
    virtual StoreResult UpsertLibraries(std::span<const LibraryNames> libraries) = 0;
    // Every stored pack, ordered by ID.
    virtual StoreResult LoadLibraries(std::vector<LibraryNames>& out) = 0;

    // How many AddVotes calls the store carries out side by side, each on a connection of its own.
    // A commit waits for the disk; a store that can wait for several at once lets the writer
    // start the next batch before the previous one is durable.
    virtual int ConcurrentWriters() const { return 1; }

    // Whether writes can still reach the stored data: false, with the reason, when for example
    // the database file was removed or replaced under the running service. Cheap enough to call
    // every second.
    virtual StoreResult Check() { return {}; }

    // For a store that several service instances write to: the rounds whose stored counts changed
    // since the last call (or since LoadRounds), whoever changed them, with those counts, so that
    // this instance's snapshot follows the others'. Called about ten times a second from the
    // writer thread, so it must cost little when nothing changed. A store with one writer leaves
    // `out` empty.
    virtual StoreResult ChangedRounds(std::vector<StoredRound>& out)
    {
        out.clear();
        return {};
    }
    // Whether ChangedRounds has something to read now: another writer's commit was heard of, or a
    // periodic read is due. The writer holds its batches back for a read, so it asks this first;
    // cheap, and safe from any thread.
    virtual bool ChangesWaiting() { return false; }
};

} // namespace stats
