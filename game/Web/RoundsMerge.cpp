#include "game/Web/RoundsMerge.h"

#include "engine/core/Jobs.h"
#include "engine/json/Mapper.h"
#include "engine/save/SaveData.h"

#include <algorithm>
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

// The record text of each pack, as Save() would write it. Many rounds' worth is shared among a
// few threads of the engine's jobs; that is only for packs that nothing changes meanwhile, as the
// caller waits here for all of them.
std::vector<std::string> SerialiseSideBySide(const std::vector<Pack*>& packs)
{
    std::vector<std::string> texts(packs.size());
    size_t rounds = 0;
    for (const Pack* pack : packs)
        rounds += pack->Rounds().size();
    auto work = [&](size_t i) { texts[i] = engine::json::ToJson(packs[i]->SavedInformation()); };
    // Another thread pays for handing work over from about this many rounds on.
    constexpr size_t roundsPerThread = 2000;
    size_t threads = 1 + rounds / roundsPerThread;
    if (engine::Jobs* jobs = engine::Jobs::Current()) {
        jobs->ForEach(packs.size(), threads, work);
    } else {
        for (size_t i = 0; i < packs.size(); ++i)
            work(i);
    }
    return texts;
}

} // namespace

RoundsMerge::Outcome RoundsMerge::Apply(Quillmere::Library::Database& database,
                                        const std::vector<WebStatObj>& records)
{
    Outcome outcome;
    if (records.empty())
        return outcome;

    // The first pack of each ID.
    const auto& libraries = database.Libraries();
    std::unordered_map<std::string_view, uint32_t> firstPack;
    firstPack.reserve(libraries.size());
    for (size_t i = 0; i < libraries.size(); ++i)
        firstPack.try_emplace(libraries[i]->ID(), static_cast<uint32_t>(i));

    // The records grouped by the pack they name, in response order within each pack. A record only
    // ever touches its own pack, so taking the packs one after another leaves every pack exactly as
    // the record-by-record walk does, and keeps one pack's rounds in the cache while its records are
    // applied.
    constexpr uint32_t none = UINT32_MAX;
    std::vector<uint32_t> packOf(records.size(), none);
    std::vector<uint32_t> start(libraries.size() + 1, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        auto it = firstPack.find(records[i].L_ID);
        if (it == firstPack.end()) {
            ++outcome.skipped;
            continue;
        }
        packOf[i] = it->second;
        ++start[it->second + 1];
    }
    for (size_t p = 0; p < libraries.size(); ++p)
        start[p + 1] += start[p];
    std::vector<uint32_t> grouped(start.back());
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < records.size(); ++i)
            if (packOf[i] != none)
                grouped[fill[packOf[i]]++] = static_cast<uint32_t>(i);
    }

    std::vector<Pack*> saved;
    std::unordered_map<std::string_view, Round*> rounds;
    for (size_t p = 0; p < libraries.size(); ++p) {
        if (start[p] == start[p + 1])
            continue;
        Pack& pack = *libraries[p];
        rounds.clear();
        rounds.reserve(pack.Rounds().size());
        for (const auto& round : pack.Rounds())
            rounds.try_emplace(round->ID(), round.get());
        bool savedOnce = false;
        for (uint32_t k = start[p]; k < start[p + 1]; ++k) {
            // A pack's records lie all over the response; asking for the next ones early hides
            // most of the wait for memory.
            if (k + kLookAhead < grouped.size())
                Prefetch(&records[grouped[k + kLookAhead]]);
            const WebStatObj& record = records[grouped[k]];
            auto it = rounds.find(record.R_ID);
            if (it == rounds.end()) {
                ++outcome.skipped;
                continue;
            }
            SetCounts(*it->second, record);
            savedOnce = true;
            ++outcome.matched;
        }
        if (savedOnce)
            saved.push_back(&pack);
    }
    // Every pack is now in its final state, which is what its last Save() in the record-by-record
    // walk would write. The texts are made side by side and written in one transaction.
    std::vector<std::string> texts = SerialiseSideBySide(saved);
    std::vector<std::pair<std::string, std::string>> packRecords(saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        packRecords[i] = {saved[i]->SaveKey(), std::move(texts[i])};
    engine::SaveData::Store().SaveMany(packRecords);
    return outcome;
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
