#pragma once

#include "game/Library/Database.h"
#include "game/Library/Rounds/RoundStatistics.h"

#include <memory>
#include <string>
#include <vector>

namespace web_tests {

// One pack of a test catalogue: its ID, names and round IDs.
struct PackShape
{
    std::string id;
    std::vector<std::string> rounds;
    std::string nameEn;
    std::string nameRu; // none when empty: Alias_RU then falls back to the first name
};

// Round IDs "R-0" ... "R-(count-1)".
inline std::vector<std::string> RoundIds(int count)
{
    std::vector<std::string> ids;
    ids.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ids.push_back("R-" + std::to_string(i));
    return ids;
}

// A catalogue whose every round starts at one vote for each answer.
inline std::unique_ptr<Quillmere::Library::Database> MakeCatalogue(const std::vector<PackShape>& packs)
{
    using namespace Quillmere::Library;
    auto db = std::make_unique<Database>();
    std::vector<std::unique_ptr<Library>> list;
    for (const auto& shape : packs) {
        auto pack = std::make_unique<Library>();
        pack->SetID(shape.id);
        std::vector<LibraryAlias> aliases{
            LibraryAlias(LanguageId::English, shape.nameEn.empty() ? shape.id : shape.nameEn, "")};
        if (!shape.nameRu.empty())
            aliases.emplace_back(LanguageId::Russian, shape.nameRu, "");
        pack->SetAliases(std::move(aliases));
        std::vector<std::unique_ptr<Rounds::Round>> rounds;
        rounds.reserve(shape.rounds.size());
        for (const auto& id : shape.rounds) {
            auto round = std::make_unique<Rounds::Round>(id);
            auto stats = std::make_shared<Rounds::RoundStatistics>(id);
            stats->SetVotes_A(1);
            stats->SetVotes_B(1);
            round->SetStatistics(std::move(stats));
            rounds.push_back(std::move(round));
        }
        pack->SetRounds(std::move(rounds));
        list.push_back(std::move(pack));
    }
    db->SetLibraries(std::move(list));
    return db;
}

// `packs` packs "P-0" ... of `rounds` rounds each.
inline std::unique_ptr<Quillmere::Library::Database> MakeUniformCatalogue(int packs, int rounds)
{
    std::vector<PackShape> shapes;
    for (int p = 0; p < packs; ++p)
        shapes.push_back({"P-" + std::to_string(p), RoundIds(rounds), "", ""});
    return MakeCatalogue(shapes);
}

} // namespace web_tests
