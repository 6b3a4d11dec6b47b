// A get-rounds answer as the game takes it in: read as it streams into the catalogue's votes, then
// merged into the packs. Whatever the answer holds, the packs must end exactly as the literal
// record-by-record walk over the same records leaves them.
#include "engine/core/Log.h"
#include "game/Library/Database.h"
#include "game/Web/JsonHelper.h"
#include "game/Web/RoundsMerge.h"
#include "game/Web/WorldVotes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Quillmere::Library::Database;
using Quillmere::Library::Library;
using Quillmere::Library::Rounds::Round;
using Quillmere::Library::Rounds::RoundStatistics;
using Quillmere::Web::JsonHelper;
using Quillmere::Web::RoundsMerge;
using Quillmere::Web::WebStatObj;
using Quillmere::Web::WorldVotes;

namespace {

// Packs a, b and a second a (unreachable), with a round ID used twice in a.
std::unique_ptr<Database> MakeCatalogue()
{
    auto db = std::make_unique<Database>();
    std::vector<std::unique_ptr<Library>> packs;
    for (auto [id, rounds] : std::vector<std::pair<const char*, std::vector<const char*>>>{
             {"a", {"1", "2", "1"}}, {"b", {"1", "x"}}, {"a", {"3"}}}) {
        auto pack = std::make_unique<Library>();
        pack->SetID(id);
        std::vector<std::unique_ptr<Round>> list;
        for (const char* r : rounds) {
            auto round = std::make_unique<Round>(r);
            round->SetStatistics(std::make_shared<RoundStatistics>(r));
            list.push_back(std::move(round));
        }
        pack->SetRounds(std::move(list));
        packs.push_back(std::move(pack));
    }
    db->SetLibraries(std::move(packs));
    return db;
}

std::vector<std::pair<int32_t, int32_t>> Counts(const Database& db)
{
    std::vector<std::pair<int32_t, int32_t>> counts;
    for (const auto& pack : db.Libraries())
        for (const auto& round : pack->Rounds())
            counts.emplace_back(round->Votes_A(), round->Votes_B());
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        engine::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);

    auto streamed = MakeCatalogue();
    WorldVotes votes(*streamed);
    std::string error;
    bool read = JsonHelper::FromJson<WebStatObj>(text, votes, error);
    if (read && votes.Matched() > 0)
        RoundsMerge::Apply(*streamed, votes.Final());

    // The reference: every record kept, those with counts out of range left out, walked literally.
    auto literal = MakeCatalogue();
    std::string secondError;
    auto items = JsonHelper::FromJson<WebStatObj>(text, secondError);
    if (items.has_value() != read)
        std::abort();
    if (items) {
        std::vector<WebStatObj> kept;
        for (const auto& record : items->records)
            if (record.votes_A >= 0 && record.votes_A <= record.votes_total)
                kept.push_back(record);
        RoundsMerge::ApplyLiterally(*literal, kept);
        if (votes.Problems() != items->problems.size() + (items->records.size() - kept.size()))
            std::abort();
    }
    if (Counts(*streamed) != Counts(*literal))
        std::abort();
    return 0;
}
