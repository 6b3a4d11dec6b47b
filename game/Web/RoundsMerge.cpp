#include "game/Web/RoundsMerge.h"

#include "engine/save/SaveStore.h"

#include <string_view>
#include <unordered_map>

namespace Quillmere::Web {

using Pack = Quillmere::Library::Library;
using Round = Quillmere::Library::Rounds::Round;

int32_t RoundsMerge::VotesB(const WebStatObj& record)
{
    return static_cast<int32_t>(static_cast<uint32_t>(record.votes_total) -
                                static_cast<uint32_t>(record.votes_A));
}

namespace {
void SetCounts(Round& round, const WebStatObj& record)
{
    round.SetVotes_A(record.votes_A);
    round.SetVotes_B(RoundsMerge::VotesB(record));
}
} // namespace

RoundsMerge::Outcome RoundsMerge::Apply(Quillmere::Library::Database& database,
                                        const std::vector<WebStatObj>& records)
{
    Outcome outcome;
    if (records.empty())
        return outcome;

    std::unordered_map<std::string_view, Pack*> packs;
    packs.reserve(database.Libraries().size());
    for (const auto& pack : database.Libraries())
        packs.try_emplace(pack->ID(), pack.get());

    // Round indexes are built per pack on first use: a response usually touches few packs of a
    // large catalogue, or all rounds of a few.
    std::unordered_map<const Pack*, std::unordered_map<std::string_view, Round*>> rounds;

    engine::SaveStore& store = engine::SaveData::Store();
    store.BeginBatch();
    for (const auto& record : records) {
        auto packIt = packs.find(record.L_ID);
        if (packIt == packs.end()) {
            ++outcome.skipped;
            continue;
        }
        Pack* pack = packIt->second;
        auto [index, fresh] = rounds.try_emplace(pack);
        if (fresh) {
            index->second.reserve(pack->Rounds().size());
            for (const auto& round : pack->Rounds())
                index->second.try_emplace(round->ID(), round.get());
        }
        auto roundIt = index->second.find(record.R_ID);
        if (roundIt == index->second.end()) {
            ++outcome.skipped;
            continue;
        }
        SetCounts(*roundIt->second, record);
        pack->Save();
        ++outcome.matched;
    }
    store.CommitBatch();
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
