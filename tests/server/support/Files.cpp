/*
 * Reads and writes whole files for the tests and builds a small catalogue of JSON files on top of
 * that.
 */
#include "tests/server/support/Files.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace stats::test {

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WriteFile(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string WriteCatalogue(const std::string& folder, const std::vector<CataloguePack>& packs)
{
    nlohmann::json files = nlohmann::json::array();
    for (size_t i = 0; i < packs.size(); ++i) {
        nlohmann::json rounds = nlohmann::json::array();
        for (const std::string& round : packs[i].second)
            rounds.push_back({{"id", round}});
        std::string name = "pack-" + std::to_string(i) + ".json";
        // A first pack "A" with round "r1" becomes pack-0.json holding
        // {"id":"A","rounds":[{"id":"r1"}]}, and catalogue.json lists that file name.
        WriteFile(folder + "/" + name, nlohmann::json{{"id", packs[i].first}, {"rounds", rounds}}.dump());
        files.push_back(name);
    }
    WriteFile(folder + "/catalogue.json", nlohmann::json{{"packs", files}}.dump());
    return folder;
}

} // namespace stats::test
