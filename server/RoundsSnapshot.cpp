#include "server/RoundsSnapshot.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace stats {

namespace {

void AppendNumber(std::string& out, int64_t value)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out.append(buf, end);
}

std::string JsonString(const std::string& text)
{
    // IDs were checked to be valid UTF-8 on the way in; non-ASCII letters are written as they are.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const RoundsBody::Piece& Opening()
{
    static const RoundsBody::Piece piece = std::make_shared<const std::string>("{\"Items\":[");
    return piece;
}

const RoundsBody::Piece& Closing()
{
    static const RoundsBody::Piece piece = std::make_shared<const std::string>("]}");
    return piece;
}

} // namespace

std::string RoundsSnapshot::MakePrefix(const RoundKey& key)
{
    return "{\"L_ID\":" + JsonString(key.libraryId) + ",\"R_ID\":" + JsonString(key.roundId) + ",\"votes_total\":";
}

void RoundsSnapshot::TouchLocked(size_t index, uint64_t version)
{
    m_BlockChanged[index / BlockSize] = version;
}

void RoundsSnapshot::AppendLocked(const RoundKey& key, RoundCounts counts)
{
    size_t index = m_Counts.size();
    if (index % BlockSize == 0) {
        m_Prefixes.push_back(std::make_unique<std::string[]>(BlockSize));
        m_BlockChanged.push_back(0);
    }
    m_Prefixes.back()[index % BlockSize] = MakePrefix(key);
    m_Counts.push_back(counts);
    m_Index.emplace(key, static_cast<uint32_t>(index));
}

void RoundsSnapshot::Reset(std::span<const StoredRound> rounds)
{
    std::lock_guard build(m_BuildMutex);
    std::lock_guard lock(m_Mutex);
    m_Index.clear();
    m_Counts.clear();
    m_Prefixes.clear();
    m_BlockChanged.clear();
    m_BlockText.clear();
    m_BlockBuilt.clear();
    m_Body.reset();
    m_Index.reserve(rounds.size());
    m_Counts.reserve(rounds.size());
    uint64_t version = m_Version.load() + 1;
    for (const StoredRound& round : rounds) {
        auto found = m_Index.find(round.key);
        if (found != m_Index.end()) {
            m_Counts[found->second].votesTotal += round.counts.votesTotal;
            m_Counts[found->second].votesA += round.counts.votesA;
        } else {
            AppendLocked(round.key, round.counts);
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
    uint64_t version = m_Version.load() + 1;
    for (const RoundIncrement& inc : batch) {
        auto found = m_Index.find(inc.key);
        size_t index;
        if (found == m_Index.end()) {
            index = m_Counts.size();
            AppendLocked(inc.key, inc.added);
        } else {
            index = found->second;
            m_Counts[index].votesTotal += inc.added.votesTotal;
            m_Counts[index].votesA += inc.added.votesA;
        }
        TouchLocked(index, version);
    }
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
    if (m_Body && m_BodyVersion >= wanted)
        return m_Body;

    struct Dirty
    {
        size_t block;
        size_t first; // index of its first count in m_Scratch
        size_t count;
        const std::string* prefixes;
    };
    std::vector<Dirty> dirty;
    uint64_t version;
    size_t blocks;
    m_Scratch.clear();
    {
        std::lock_guard lock(m_Mutex);
        version = m_Version.load();
        size_t rounds = m_Counts.size();
        blocks = m_BlockChanged.size();
        m_BlockText.resize(blocks);
        m_BlockBuilt.resize(blocks, 0);
        for (size_t b = 0; b < blocks; ++b) {
            if (m_BlockText[b] && m_BlockChanged[b] <= m_BlockBuilt[b])
                continue;
            size_t begin = b * BlockSize;
            size_t count = std::min(BlockSize, rounds - begin);
            dirty.push_back({b, m_Scratch.size(), count, m_Prefixes[b].get()});
            m_Scratch.insert(m_Scratch.end(), m_Counts.begin() + static_cast<ptrdiff_t>(begin),
                             m_Counts.begin() + static_cast<ptrdiff_t>(begin + count));
        }
    }

    for (const Dirty& d : dirty) {
        auto text = std::make_shared<std::string>();
        text->reserve(d.count * 96);
        for (size_t i = 0; i < d.count; ++i) {
            // Blocks after the first start with the comma that follows the block before them.
            if (i > 0 || d.block > 0)
                text->push_back(',');
            const RoundCounts& counts = m_Scratch[d.first + i];
            text->append(d.prefixes[i]);
            AppendNumber(*text, counts.votesTotal);
            text->append(",\"votes_A\":");
            AppendNumber(*text, counts.votesA);
            text->push_back('}');
        }
        m_BlockText[d.block] = std::move(text);
        m_BlockBuilt[d.block] = version;
    }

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
    return m_Body;
}

} // namespace stats
