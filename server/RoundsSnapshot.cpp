/*
 * Keeps vote counts in memory and turns them into a JSON body split into blocks of rounds. Writers
 * stamp the rounds and blocks they touch with a new version under m_Mutex. Body compares those
 * stamps with the version each block was built at, copies the changed counts out under the lock,
 * and writes the text after releasing it. m_BuildMutex covers the built text, and where both locks
 * are needed it is taken first.
 */
#include "server/RoundsSnapshot.h"

#include "wire/StatsWire.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace stats {

namespace {

void AppendNumber(std::string& out, int64_t value)
{
    // The longest int64_t takes 20 characters, sign included, so to_chars cannot run out of room.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out.append(buf, end);
}

// Returns the text quoted and escaped. The replace handler substitutes invalid bytes, where the
// default one would throw.
std::string JsonString(const std::string& text)
{
    // IDs were checked to be valid UTF-8 on the way in; non-ASCII letters are written as they are.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One piece shared by all bodies; a function-local static is initialised once even when threads
// race to it.
const RoundsBody::Piece& Opening()
{
    static const RoundsBody::Piece piece =
        std::make_shared<const std::string>(std::string("{\"") + wire::Items + "\":[");
    return piece;
}

// ,"votes_A":
const std::string& VotesAKey()
{
    static const std::string key = std::string(",\"") + wire::VotesA + "\":";
    return key;
}

const RoundsBody::Piece& Closing()
{
    static const RoundsBody::Piece piece = std::make_shared<const std::string>("]}");
    return piece;
}

} // namespace

// Ends right after the colon of the total, so a rebuild only has to append the numbers and the
// closing brace.
std::string RoundsSnapshot::MakePrefix(const RoundKey& key)
{
    return std::string("{\"") + wire::LibraryId + "\":" + JsonString(key.libraryId) + ",\"" + wire::RoundId +
           "\":" + JsonString(key.roundId) + ",\"" + wire::VotesTotal + "\":";
}

// Needs m_Mutex held. Both stamps matter: the block's decides whether a rebuild looks inside it,
// the round's whether its text is written again. Index 2050 belongs to block 2.
void RoundsSnapshot::TouchLocked(size_t index, uint64_t version)
{
    m_BlockChanged[index / BlockSize] = version;
    m_RoundChanged[index] = version;
}

// Needs m_Mutex held and a key not yet in m_Index. A new block starts with stamp 0, and the
// block's stamp is not raised here, so callers must do that themselves, through TouchLocked or the
// fill in Reset.
void RoundsSnapshot::AppendLocked(const RoundKey& key, RoundCounts counts, uint64_t version)
{
    size_t index = m_Counts.size();
    if (index % BlockSize == 0) {
        m_Prefixes.push_back(std::make_unique<std::string[]>(BlockSize));
        m_BlockChanged.push_back(0);
    }
    m_Prefixes.back()[index % BlockSize] = MakePrefix(key);
    m_Counts.push_back(counts);
    m_RoundChanged.push_back(version);
    m_Index.emplace(key, static_cast<uint32_t>(index));
}

void RoundsSnapshot::Reset(std::span<const StoredRound> rounds)
{
    // Same order as in Body; taking these two the other way round could deadlock with a rebuild.
    std::lock_guard build(m_BuildMutex);
    std::lock_guard lock(m_Mutex);
    m_Index.clear();
    m_Counts.clear();
    m_RoundChanged.clear();
    m_Prefixes.clear();
    m_BlockChanged.clear();
    m_BlockText.clear();
    m_BlockOffsets.clear();
    m_BlockBuilt.clear();
    m_Body.reset();
    m_Index.reserve(rounds.size());
    m_Counts.reserve(rounds.size());
    m_RoundChanged.reserve(rounds.size());
    // Versions go on counting across a reset instead of starting again, so they never run
    // backwards.
    uint64_t version = m_Version.load() + 1;
    for (const StoredRound& round : rounds) {
        auto found = m_Index.find(round.key);
        if (found != m_Index.end()) {
            // A key that occurs twice in the input has its counts added up, so it still gets a
            // single entry.
            m_Counts[found->second].votesTotal += round.counts.votesTotal;
            m_Counts[found->second].votesA += round.counts.votesA;
        } else {
            AppendLocked(round.key, round.counts, version);
        }
    }
    std::fill(m_BlockChanged.begin(), m_BlockChanged.end(), version);
    m_Version.store(version);
}

void RoundsSnapshot::Apply(std::span<const RoundIncrement> batch)
{
    if (batch.empty())
        return;
    std::lock_guard lock(m_Mutex);
    // The whole batch shares one version, which is published at the end. Body reads m_Version
    // before it takes a lock, so a number it sees there must stand for counts already in place.
    uint64_t version = m_Version.load() + 1;
    for (const RoundIncrement& inc : batch) {
        auto found = m_Index.find(inc.key);
        size_t index;
        if (found == m_Index.end()) {
            index = m_Counts.size();
            AppendLocked(inc.key, inc.added, version);
        } else {
            index = found->second;
            m_Counts[index].votesTotal += inc.added.votesTotal;
            m_Counts[index].votesA += inc.added.votesA;
        }
        TouchLocked(index, version);
    }
    m_Version.store(version);
}

// Overwrites counts where Apply adds to them, so giving the same rows twice changes nothing the
// second time.
void RoundsSnapshot::Assign(std::span<const StoredRound> rounds)
{
    if (rounds.empty())
        return;
    std::lock_guard lock(m_Mutex);
    uint64_t version = m_Version.load() + 1;
    bool changed = false;
    for (const StoredRound& round : rounds) {
        auto found = m_Index.find(round.key);
        size_t index;
        if (found == m_Index.end()) {
            index = m_Counts.size();
            AppendLocked(round.key, round.counts, version);
        } else {
            index = found->second;
            if (m_Counts[index] == round.counts)
                continue;
            m_Counts[index] = round.counts;
        }
        TouchLocked(index, version);
        changed = true;
    }
    // Without a change the version stays as it was, and the cached body goes on being served.
    if (changed)
        m_Version.store(version);
}

RoundCounts RoundsSnapshot::Counts(const RoundKey& key) const
{
    std::lock_guard lock(m_Mutex);
    auto found = m_Index.find(key);
    return found == m_Index.end() ? RoundCounts{} : m_Counts[found->second];
}

size_t RoundsSnapshot::RoundCount() const
{
    std::lock_guard lock(m_Mutex);
    return m_Counts.size();
}

std::shared_ptr<const RoundsBody> RoundsSnapshot::Body()
{
    // Any body built from this version on holds every vote acknowledged before the request came.
    uint64_t wanted = m_Version.load();
    std::lock_guard build(m_BuildMutex);
    // A reader that waited for another's rebuild usually ends here: if it wanted version 7 and the
    // finished body has 8, it takes that one.
    if (m_Body && m_BodyVersion >= wanted)
        return m_Body;

    // What the writing phase needs to know of one block, gathered under m_Mutex. The prefixes
    // pointer stays valid after unlocking because blocks of prefixes do not move and Reset, which
    // frees them, waits for m_BuildMutex.
    struct Dirty
    {
        size_t block;
        size_t count;       // rounds in the block now
        size_t firstChange; // its first entry in m_Scratch
        size_t changes;
        const std::string* prefixes;
    };
    std::vector<Dirty> dirty;
    uint64_t version;
    size_t blocks;
    m_Scratch.clear();
    {
        std::lock_guard lock(m_Mutex);
        // Read again under the lock, so it matches the counts copied below exactly; it may be
        // newer than wanted.
        version = m_Version.load();
        size_t rounds = m_Counts.size();
        blocks = m_BlockChanged.size();
        // Blocks added since the last build get a null text here, which marks them as not built.
        m_BlockText.resize(blocks);
        m_BlockOffsets.resize(blocks);
        m_BlockBuilt.resize(blocks, 0);
        for (size_t b = 0; b < blocks; ++b) {
            bool built = m_BlockText[b] != nullptr;
            if (built && m_BlockChanged[b] <= m_BlockBuilt[b])
                continue;
            size_t begin = b * BlockSize;
            // The last block may be partly filled: with 2500 rounds, block 2 begins at 2048 and
            // holds 452.
            size_t count = std::min(BlockSize, rounds - begin);
            Dirty d{b, count, m_Scratch.size(), 0, m_Prefixes[b].get()};
            // Only the rounds changed (or added) after the block's last build need new text.
            for (size_t slot = 0; slot < count; ++slot) {
                if (!built || m_RoundChanged[begin + slot] > m_BlockBuilt[b])
                    m_Scratch.push_back({static_cast<uint32_t>(slot), m_Counts[begin + slot]});
            }
            d.changes = m_Scratch.size() - d.firstChange;
            dirty.push_back(d);
        }
    }

    uint64_t roundsWritten = 0;
    // m_Mutex is free again, so votes can be applied while the text is written. They get a later
    // version, and the next call to Body picks them up.
    for (const Dirty& d : dirty) {
        const std::string* oldText = m_BlockText[d.block].get();
        const std::vector<uint32_t>& oldOffsets = m_BlockOffsets[d.block];
        auto text = std::make_shared<std::string>();
        // The old offsets hold one entry more than the old rounds, so the difference is the number
        // of rounds added: 11 offsets and 12 rounds now give 13 - 11 = 2. Each is allowed 96
        // bytes; this is only an estimate, and the string grows if needed.
        text->reserve(oldText ? oldText->size() + (d.count + 1 - oldOffsets.size()) * 96 + 64 : d.count * 96);
        std::vector<uint32_t> offsets(d.count + 1);
        const Changed* change = m_Scratch.data() + d.firstChange;
        const Changed* changesEnd = change + d.changes;
        for (size_t slot = 0; slot < d.count;) {
            // Changes were collected in slot order, so one pass merges them with the unchanged
            // rounds.
            if (change != changesEnd && change->slot == slot) {
                offsets[slot] = static_cast<uint32_t>(text->size());
                // Blocks after the first start with the comma that follows the block before them.
                if (slot > 0 || d.block > 0)
                    text->push_back(',');
                text->append(d.prefixes[slot]);
                AppendNumber(*text, change->counts.votesTotal);
                text->append(VotesAKey());
                AppendNumber(*text, change->counts.votesA);
                text->push_back('}');
                ++change;
                ++slot;
                ++roundsWritten;
                continue;
            }
            // A run of unchanged rounds is copied from the previous text in one piece; they were
            // all in it, since a round added later counts as changed.
            size_t end = change != changesEnd ? change->slot : d.count;
            uint32_t from = oldOffsets[slot];
            uint32_t base = static_cast<uint32_t>(text->size());
            // Shifts the old offsets to the new place: starts 100 and 190 copied to position 110
            // become 110 and 200. A round's leading comma belongs to its text and is copied with
            // it.
            for (size_t i = slot; i < end; ++i)
                offsets[i] = base + (oldOffsets[i] - from);
            text->append(*oldText, from, oldOffsets[end] - from);
            slot = end;
        }
        // The end entry lets a later rebuild copy a run that reaches the last round, where
        // oldOffsets[end] is read.
        offsets[d.count] = static_cast<uint32_t>(text->size());
        // Replaces the pointer, not the string, so bodies still being sent keep the old text.
        m_BlockText[d.block] = std::move(text);
        m_BlockOffsets[d.block] = std::move(offsets);
        m_BlockBuilt[d.block] = version;
    }

    // Only pointers are gathered, so unchanged blocks cost no copying of text. With no rounds, the
    // body is just the opening and closing pieces.
    std::vector<RoundsBody::Piece> pieces;
    pieces.reserve(blocks + 2);
    pieces.push_back(Opening());
    for (size_t b = 0; b < blocks; ++b)
        pieces.push_back(m_BlockText[b]);
    pieces.push_back(Closing());
    m_Body = std::make_shared<const RoundsBody>(std::move(pieces));
    m_BodyVersion = version;
    m_Rebuilds.fetch_add(1);
    m_BlocksSerialised.fetch_add(dirty.size());
    m_RoundsSerialised.fetch_add(roundsWritten);
    return m_Body;
}

} // namespace stats
