// A catalogue and the pack files it lists, as a content author (or a broken export) might leave
// them: the input holds the catalogue's text and then the texts of a.json, b.json and c.json, each
// ended by a NUL byte. Whatever loads must hold together: packs with distinct IDs, each problem
// naming its file.
#include "engine/core/Log.h"
#include "game/Library/ContentLoader.h"
#include "tests/fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

using Quillmere::Library::ContentLoader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz_support::FuzzFolder folder("catalogue");
    static bool quiet = [] {
        engine::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;

    auto parts = fuzz_support::SplitFiles(std::string_view(reinterpret_cast<const char*>(data), size), 4);
    static const std::vector<std::string> names = {"catalogue.json", "a.json", "b.json", "sub/c.json"};
    folder.WriteAll(names, parts);

    auto result = ContentLoader::LoadCatalogue((folder.Root() / "catalogue.json").string());
    if (!result.database)
        std::abort();
    std::set<std::string> ids;
    for (const auto& pack : result.database->Libraries()) {
        if (!ids.insert(pack->ID()).second)
            std::abort();
        (void)pack->Alias();
        (void)pack->RoundsNumberTotal();
        (void)pack->RoundsNumberUnanswered();
        for (const auto& round : pack->Rounds()) {
            (void)round->VotesPrecentage_A();
            (void)round->VotesPrecentage_B();
        }
    }
    for (const auto& problem : result.problems)
        if (problem.file.empty() || problem.ToString().empty())
            std::abort();
    return 0;
}
