#pragma once

#include "server/RoundsBody.h"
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
// are applied here before their votes are acknowledged. The body is rebuilt only when a request
// finds it older than the last applied batch, so a burst of readers shares one rebuild and a
// reader always sees every vote acknowledged before it asked. A rebuild touches only the blocks
// that changed since the last one, and within such a block writes only the rounds whose counts
// changed, copying the text of the others from the block's previous version. Rounds are listed in
// the order in which the service first stored them.
class RoundsSnapshot
{
public:
    // Rounds per block of the body: small enough that a vote dirties little, large enough that a
    // body of 100,000 rounds is a hundred pieces.
    static constexpr size_t BlockSize = 1024;

    RoundsSnapshot() = default;
    RoundsSnapshot(const RoundsSnapshot&) = delete;
    RoundsSnapshot& operator=(const RoundsSnapshot&) = delete;

    // Replaces everything with the rounds read from the store. Only before serving.
    void Reset(std::span<const StoredRound> rounds);
    // Adds a committed batch; rounds not known yet are appended in batch order.
    void Apply(std::span<const RoundIncrement> batch);
    // Takes the stored counts of rounds (another instance's votes among them); rounds not known
    // yet are appended in the given order. Rounds whose counts are what the snapshot holds already
    // are left alone, so a body is rebuilt only for a real change.
    void Assign(std::span<const StoredRound> rounds);

    // The counts of one round; zero for a round the service has never seen.
    RoundCounts Counts(const RoundKey& key) const;
    size_t RoundCount() const;

    // The compact get_rounds body: {"Items":[{"L_ID":..,"R_ID":..,"votes_total":..,"votes_A":..},...]}.
    std::shared_ptr<const RoundsBody> Body();
    // How often a body was built, and how many blocks were serialised for them; lets tests see
    // that readers share bodies and that unchanged blocks are reused.
    uint64_t Rebuilds() const { return m_Rebuilds.load(); }
    uint64_t BlocksSerialised() const { return m_BlocksSerialised.load(); }
    uint64_t RoundsSerialised() const { return m_RoundsSerialised.load(); }

private:
    // Serialised once per round: {"L_ID":"..","R_ID":"..","votes_total":
    static std::string MakePrefix(const RoundKey& key);
    void AppendLocked(const RoundKey& key, RoundCounts counts, uint64_t version);
    void TouchLocked(size_t index, uint64_t version);

    // Guards the counts; held only for lookups, updates and copying out what a rebuild needs.
    mutable std::mutex m_Mutex;
    std::unordered_map<RoundKey, uint32_t, RoundKeyHash> m_Index;
    std::vector<RoundCounts> m_Counts;
    // Per round, the version of the last batch that changed it (or added it).
    std::vector<uint64_t> m_RoundChanged;
    // Prefixes live in blocks that never move, so a rebuild can read them after letting go of the
    // lock while the writer keeps appending rounds.
    std::vector<std::unique_ptr<std::string[]>> m_Prefixes;
    // Per block, the version of the last batch that changed it.
    std::vector<uint64_t> m_BlockChanged;
    std::atomic<uint64_t> m_Version = 0;

    // Guards the built state; one rebuild at a time.
    std::mutex m_BuildMutex;
    std::vector<RoundsBody::Piece> m_BlockText;
    // Per block, where each round's text starts in it (one entry more: the end).
    std::vector<std::vector<uint32_t>> m_BlockOffsets;
    std::vector<uint64_t> m_BlockBuilt;
    struct Changed
    {
        uint32_t slot; // index within its block
        RoundCounts counts;
    };
    std::vector<Changed> m_Scratch;
    std::shared_ptr<const RoundsBody> m_Body;
    uint64_t m_BodyVersion = 0;
    std::atomic<uint64_t> m_Rebuilds = 0;
    std::atomic<uint64_t> m_BlocksSerialised = 0;
    std::atomic<uint64_t> m_RoundsSerialised = 0;
};

} // namespace stats
