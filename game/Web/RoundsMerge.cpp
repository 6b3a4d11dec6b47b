#include "game/Web/RoundsMerge.h"

#include "engine/core/Jobs.h"
#include "engine/json/Mapper.h"
#include "engine/save/SaveData.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quillmere::Web {

using Pack = Quillmere::Library::Library;
using Round = Quillmere::Library::Rounds::Round;

int32_t RoundsMerge::VotesB(const WebStatObj& record)
{
    return static_cast<int32_t>(static_cast<uint32_t>(record.votes_total) -
                                static_cast<uint32_t>(record.votes_A));
}

namespace {

// How many records ahead the merge asks for memory.
constexpr uint32_t kLookAhead = 16;

void Prefetch(const WebStatObj* record)
{
#if defined(__GNUC__)
    __builtin_prefetch(record);
    __builtin_prefetch(record->R_ID.data());
#else
    (void)record;
#endif
}

void SetCounts(Round& round, const WebStatObj& record)
{
    round.SetVotes_A(record.votes_A);
    round.SetVotes_B(RoundsMerge::VotesB(record));
}

// Gives a container's memory back on a job thread: handing megabytes back to the system is paid
// page by page, and the records of 100,000 votes alone took 4.7 ms of a frame to let go.
template <class T> void LetGo(T& value)
{
    T gone = std::move(value);
    value = T();
    if (engine::Jobs* jobs = engine::Jobs::Current())
        jobs->Discard(std::move(gone));
}

// Units of one stretch of work between looks at the clock: well under a millisecond each.
constexpr size_t kRecordsPerStretch = 2048;
// Rounds written per stretch. Their packs are serialised here, on the main thread: handing them
// to the engine's job threads made the total shorter but a frame longer, as a slice then waits for
// the slowest thread, and on a busy machine that may be a thread that is not running at all.
constexpr size_t kRoundsPerStretch = 2048;
} // namespace

RoundsMerge::RoundsMerge(Quillmere::Library::Database& database, std::vector<WebStatObj> records)
    : m_Database(database), m_Records(std::move(records))
{
    if (m_Records.empty()) {
        m_Phase = Phase::Done;
        return;
    }
    // The first pack of each ID.
    const auto& libraries = m_Database.Libraries();
    m_FirstPack.reserve(libraries.size());
    for (size_t i = 0; i < libraries.size(); ++i)
        m_FirstPack.try_emplace(libraries[i]->ID(), static_cast<uint32_t>(i));
    m_PackOf.assign(m_Records.size(), UINT32_MAX);
    m_Start.assign(libraries.size() + 1, 0);
}

RoundsMerge::~RoundsMerge()
{
    // A commit already started is the store's to finish.
    if (m_Batch)
        engine::SaveData::Store().AbandonBatch();
    LetGo(m_Records);
    LetGo(m_PackOf);
    LetGo(m_Grouped);
}

bool RoundsMerge::Step(const Budget& budget)
{
    using Clock = std::chrono::steady_clock;
    const bool timed = budget.milliseconds < std::numeric_limits<double>::infinity();
    const Clock::time_point start = timed ? Clock::now() : Clock::time_point();
    size_t left = std::max<size_t>(budget.units, 1);
    for (bool first = true; m_Phase != Phase::Done && left > 0; first = false) {
        // The commit writes what the batch left in SQLite's cache, some milliseconds' worth: it
        // starts a step of its own when the budget is one of time.
        if (m_Phase == Phase::Commit && timed && !first)
            break;
        // A commit in flight is waited for across frames; a budget of work alone waits for it here.
        if (m_Phase == Phase::Committing) {
            if (timed && engine::SaveData::Store().CommitInFlight())
                break;
            if (!timed)
                engine::SaveData::Store().FinishCommit();
            m_Phase = Phase::Done;
            break;
        }
        size_t used = 0;
        switch (m_Phase) {
        case Phase::Count:
            used = CountSome(left);
            break;
        case Phase::Group:
            used = GroupSome(left);
            break;
        case Phase::Apply:
            used = ApplySome(left);
            break;
        case Phase::Write:
            used = WriteSome(left);
            break;
        case Phase::Commit:
            Finish();
            used = 1;
            break;
        case Phase::Committing:
        case Phase::Done:
            break;
        }
        left -= std::min(used, left);
        if (timed &&
            std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= budget.milliseconds)
            break;
    }
    return Done();
}

size_t RoundsMerge::CountSome(size_t units)
{
    const size_t end = std::min(m_Records.size(), m_Next + std::min(units, kRecordsPerStretch));
    for (size_t i = m_Next; i < end; ++i) {
        auto it = m_FirstPack.find(m_Records[i].L_ID);
        if (it == m_FirstPack.end()) {
            ++m_Outcome.skipped;
            continue;
        }
        m_PackOf[i] = it->second;
        ++m_Start[it->second + 1];
    }
    const size_t used = end - m_Next;
    m_Next = end;
    if (m_Next == m_Records.size()) {
        for (size_t p = 0; p + 1 < m_Start.size(); ++p)
            m_Start[p + 1] += m_Start[p];
        m_Grouped.resize(m_Start.back());
        m_Fill.assign(m_Start.begin(), m_Start.end() - 1);
        m_FirstPack.clear();
        m_Next = 0;
        m_Phase = Phase::Group;
    }
    return std::max<size_t>(used, 1);
}

// A record only ever touches its own pack, so taking the packs one after another leaves every
// pack exactly as the record-by-record walk does, and keeps one pack's rounds in the cache while
// its records are applied.
size_t RoundsMerge::GroupSome(size_t units)
{
    constexpr uint32_t none = UINT32_MAX;
    const size_t end = std::min(m_Records.size(), m_Next + std::min(units, kRecordsPerStretch));
    for (size_t i = m_Next; i < end; ++i)
        if (m_PackOf[i] != none)
            m_Grouped[m_Fill[m_PackOf[i]]++] = static_cast<uint32_t>(i);
    const size_t used = end - m_Next;
    m_Next = end;
    if (m_Next == m_Records.size()) {
        LetGo(m_PackOf);
        m_Fill = {};
        m_Next = 0;
        m_Pack = 0;
        m_Phase = Phase::Apply;
    }
    return std::max<size_t>(used, 1);
}

size_t RoundsMerge::ApplySome(size_t units)
{
    const auto& libraries = m_Database.Libraries();
    size_t used = 0;
    while (m_Pack < libraries.size() && used < units && used < kRecordsPerStretch) {
        const size_t first = m_Start[m_Pack], last = m_Start[m_Pack + 1];
        if (first == last) {
            ++m_Pack;
            continue;
        }
        Pack& pack = *libraries[m_Pack];
        if (!m_PackIndexed) {
            m_Rounds.clear();
            m_Rounds.reserve(pack.Rounds().size());
            for (const auto& round : pack.Rounds())
                m_Rounds.try_emplace(round->ID(), round.get());
            m_PackIndexed = true;
            m_PackTouched = false;
            m_Next = first;
        }
        const size_t end = std::min(last, m_Next + std::min(units, kRecordsPerStretch) - used);
        for (size_t k = m_Next; k < end; ++k) {
            // A pack's records lie all over the response; asking for the next ones early hides
            // most of the wait for memory.
            if (k + kLookAhead < m_Grouped.size())
                Prefetch(&m_Records[m_Grouped[k + kLookAhead]]);
            const WebStatObj& record = m_Records[m_Grouped[k]];
            auto it = m_Rounds.find(record.R_ID);
            if (it == m_Rounds.end()) {
                ++m_Outcome.skipped;
                continue;
            }
            SetCounts(*it->second, record);
            m_PackTouched = true;
            ++m_Outcome.matched;
        }
        used += end - m_Next;
        m_Next = end;
        if (m_Next == last) {
            if (m_PackTouched)
                m_Touched.push_back(&pack);
            m_PackIndexed = false;
            ++m_Pack;
        }
    }
    if (m_Pack == libraries.size()) {
        m_Rounds = {};
        LetGo(m_Grouped);
        m_Start = {};
        LetGo(m_Records);
        m_Next = 0;
        m_Phase = m_Touched.empty() ? Phase::Done : Phase::Write;
    }
    return std::max<size_t>(used, 1);
}

// Every pack is in its final state once applied, which is what its last Save() in the
// record-by-record walk would write. A pack's text is made and written in one slice, so nothing
// the game does between slices is written over.
size_t RoundsMerge::WriteSome(size_t units)
{
    engine::SaveStore& store = engine::SaveData::Store();
    if (m_Next == 0)
        m_Batch = store.BeginBatch();
    std::vector<Pack*> group;
    size_t rounds = 0;
    while (m_Next < m_Touched.size()) {
        const size_t size = m_Touched[m_Next]->Rounds().size();
        if (!group.empty() && (rounds + size > units || rounds + size > kRoundsPerStretch))
            break;
        group.push_back(m_Touched[m_Next++]);
        rounds += size;
    }
    if (!m_WriteFailed) {
        for (size_t i = 0; i < group.size() && !m_WriteFailed; ++i) {
            const std::string text = engine::json::ToJson(group[i]->SavedInformation());
            if (!m_Batch) {
                // No batch of its own (another one is open, or the store cannot begin one): each
                // pack is saved like any other record, inside the open batch if there is one.
                store.SaveText(group[i]->SaveKey(), text);
            } else if (!store.AddToBatch(group[i]->SaveKey(), text)) {
                // The store took the batch back and said why; the counts stay in memory.
                m_Batch = false;
                m_WriteFailed = true;
            }
        }
    }
    if (m_Next == m_Touched.size())
        m_Phase = Phase::Commit;
    return std::max<size_t>(rounds, 1);
}

// The commit goes to another thread (SaveStore::StartCommit); the merge is done once it has ended.
void RoundsMerge::Finish()
{
    const bool started = m_Batch && engine::SaveData::Store().StartCommit();
    m_Batch = false;
    m_Touched = {};
    m_Phase = started ? Phase::Committing : Phase::Done;
}

RoundsMerge::Outcome RoundsMerge::Apply(Quillmere::Library::Database& database,
                                        const std::vector<WebStatObj>& records)
{
    RoundsMerge merge(database, records);
    while (!merge.Step({}))
        ;
    return merge.Result();
}

RoundsMerge::Outcome RoundsMerge::ApplyLiterally(Quillmere::Library::Database& database,
                                                 const std::vector<WebStatObj>& records)
{
    Outcome outcome;
    for (const auto& record : records) {
        Pack* pack = nullptr;
        for (const auto& candidate : database.Libraries())
            if (candidate->ID() == record.L_ID) {
                pack = candidate.get();
                break;
            }
        Round* round = nullptr;
        if (pack)
            for (const auto& candidate : pack->Rounds())
                if (candidate->ID() == record.R_ID) {
                    round = candidate.get();
                    break;
                }
        if (!round) {
            ++outcome.skipped;
            continue;
        }
        SetCounts(*round, record);
        pack->Save();
        ++outcome.matched;
    }
    return outcome;
}

} // namespace Quillmere::Web
