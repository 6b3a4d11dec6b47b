/*
 * Finds and loads the game's catalogue, flattening the packs read by Simulator into one set of
 * pack IDs and one of (pack, round) pairs for quick lookups.
 */
#include "server/RoundCatalogue.h"

#include "server/Simulator.h"

#include <BuildSettings.h>

#include <cstdlib>
#include <filesystem>

namespace stats {

std::string RoundCatalogue::DefaultFolder()
{
    // A variable that is set but empty counts as unset.
    const char* assets = std::getenv("DUALMIND_ASSETS");
    return (std::filesystem::path(assets && *assets ? assets : BuildSettings::AssetsDir) / "packs").string();
}

std::shared_ptr<const RoundCatalogue> RoundCatalogue::Load(const std::string& folderOrFile,
                                                           std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file = folderOrFile;
    // The overload with ec does not throw: a path that cannot be examined counts as a file and
    // goes to LoadCatalogue unchanged.
    if (fs::is_directory(file, ec))
        file /= "catalogue.json";
    auto packs = Simulator::LoadCatalogue(file.string(), error);
    if (!packs)
        return nullptr;
    auto catalogue = std::make_shared<RoundCatalogue>();
    catalogue->m_Source = folderOrFile;
    for (const Simulator::Pack& pack : *packs) {
        catalogue->m_Packs.insert(pack.id);
        for (const std::string& round : pack.rounds)
            catalogue->m_Rounds.insert({pack.id, round});
    }
    return catalogue;
}

} // namespace stats
