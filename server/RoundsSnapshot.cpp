#include "server/RoundsSnapshot.h"

#include <nlohmann/json.hpp>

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

} // namespace

std::string RoundsSnapshot::MakePrefix(const RoundKey& key)
{
    return "{\"L_ID\":" + JsonString(key.libraryId) + ",\"R_ID\":" + JsonString(key.roundId) + ",\"votes_total\":";
}

void RoundsSnapshot::AppendLocked(const RoundKey& key, RoundCounts counts)
{
    size_t index = m_Counts.size();
    if (index % ChunkSize == 0)
        m_PrefixChunks.push_back(std::make_unique<std::string[]>(ChunkSize));
    std::string& prefix = m_PrefixChunks.back()[index % ChunkSize];
    prefix = MakePrefix(key);
    m_PrefixBytes += prefix.size();
    m_Counts.push_back(counts);
    m_Index.emplace(key, static_cast<uint32_t>(index));
}

void RoundsSnapshot::Reset(std::span<const StoredRound> rounds)
{
    std::lock_guard lock(m_Mutex);
    m_Index.clear();
    m_Counts.clear();
    m_PrefixChunks.clear();
    m_PrefixBytes = 0;
    m_Index.reserve(rounds.size());
    m_Counts.reserve(rounds.size());
    for (const StoredRound& round : rounds) {
        auto found = m_Index.find(round.key);
        if (found != m_Index.end()) {
            m_Counts[found->second].votesTotal += round.counts.votesTotal;
            m_Counts[found->second].votesA += round.counts.votesA;
        } else {
            AppendLocked(round.key, round.counts);
        }
    }
    m_Version.fetch_add(1);
}

void RoundsSnapshot::Apply(std::span<const RoundIncrement> batch)
{
    if (batch.empty())
        return;
    std::lock_guard lock(m_Mutex);
    for (const RoundIncrement& inc : batch) {
        auto found = m_Index.find(inc.key);
        if (found == m_Index.end()) {
            AppendLocked(inc.key, inc.added);
            continue;
        }
        RoundCounts& counts = m_Counts[found->second];
        counts.votesTotal += inc.added.votesTotal;
        counts.votesA += inc.added.votesA;
    }
    m_Version.fetch_add(1);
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

std::shared_ptr<const std::string> RoundsSnapshot::Body()
{
    // Any body built from this version on holds every vote acknowledged before the request came.
    uint64_t wanted = m_Version.load();
    std::lock_guard build(m_BuildMutex);
    if (m_Body && m_BodyVersion >= wanted)
        return m_Body;

    std::vector<RoundCounts>& counts = m_CountsCopy;
    std::vector<const std::string*> chunks;
    size_t prefixBytes;
    uint64_t version;
    {
        std::lock_guard lock(m_Mutex);
        version = m_Version.load();
        counts = m_Counts;
        chunks.reserve(m_PrefixChunks.size());
        for (const auto& chunk : m_PrefixChunks)
            chunks.push_back(chunk.get());
        prefixBytes = m_PrefixBytes;
    }

    std::shared_ptr<std::string> body;
    if (m_Spare && m_Spare.use_count() == 1) {
        // Copies are only made under m_BuildMutex, so no reader can appear now; the fence orders
        // the last reader's use of the text before this write.
        std::atomic_thread_fence(std::memory_order_acquire);
        body = std::move(m_Spare);
        body->clear();
    } else {
        body = std::make_shared<std::string>();
    }
    body->reserve(prefixBytes + counts.size() * 36 + 16);
    body->append("{\"Items\":[");
    for (size_t i = 0; i < counts.size(); ++i) {
        if (i > 0)
            body->push_back(',');
        body->append(chunks[i / ChunkSize][i % ChunkSize]);
        AppendNumber(*body, counts[i].votesTotal);
        body->append(",\"votes_A\":");
        AppendNumber(*body, counts[i].votesA);
        body->push_back('}');
    }
    body->append("]}");

    m_Spare = std::move(m_Body);
    m_Body = std::move(body);
    m_BodyVersion = version;
    m_Rebuilds.fetch_add(1);
    return m_Body;
}

} // namespace stats
