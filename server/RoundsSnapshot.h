#pragma once

#include "server/VoteStore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace stats {

// The live counts of every known round, and the get_rounds body made from them. Committed batches
// are applied here before their votes are acknowledged; the body is serialised again only when a
// request finds it older than the last applied batch, so a burst of readers shares one rebuild and
// a reader always sees every vote acknowledged before it asked. Rounds are listed in the order in
// which the service first stored them.
class RoundsSnapshot
{
public:
    RoundsSnapshot() = default;
    RoundsSnapshot(const RoundsSnapshot&) = delete;
    RoundsSnapshot& operator=(const RoundsSnapshot&) = delete;

    // Replaces everything with the rounds read from the store at start-up.
    void Reset(std::span<const StoredRound> rounds);
    // Adds a committed batch; rounds not known yet are appended in batch order.
    void Apply(std::span<const RoundIncrement> batch);

    // The counts of one round; zero for a round the service has never seen.
    RoundCounts Counts(const RoundKey& key) const;
    size_t RoundCount() const;

    // The compact get_rounds body: {"Items":[{"L_ID":..,"R_ID":..,"votes_total":..,"votes_A":..},...]}.
    std::shared_ptr<const std::string> Body();
    // How often the body has been serialised; lets tests see that readers share snapshots.
    uint64_t Rebuilds() const { return m_Rebuilds.load(); }

private:
    // Serialised once per round: {"L_ID":"..","R_ID":"..","votes_total":
    static std::string MakePrefix(const RoundKey& key);
    void AppendLocked(const RoundKey& key, RoundCounts counts);

    // Prefixes live in fixed-size chunks that never move, so a rebuild can read them after
    // letting go of the lock while the writer keeps appending rounds.
    static constexpr size_t ChunkSize = 4096;

    mutable std::mutex m_Mutex;
    std::unordered_map<RoundKey, uint32_t, RoundKeyHash> m_Index;
    std::vector<RoundCounts> m_Counts;
    std::vector<std::unique_ptr<std::string[]>> m_PrefixChunks;
    size_t m_PrefixBytes = 0;
    std::atomic<uint64_t> m_Version = 0;

    std::mutex m_BuildMutex;
    std::shared_ptr<std::string> m_Body;
    // The body before the current one. Once no request is sending it any more its buffer is
    // filled again: a fresh 7 MB allocation costs more in page faults than the serialising does.
    std::shared_ptr<std::string> m_Spare;
    // The counts copied out for a rebuild, kept for its capacity.
    std::vector<RoundCounts> m_CountsCopy;
    uint64_t m_BodyVersion = 0;
    std::atomic<uint64_t> m_Rebuilds = 0;
};

} // namespace stats
