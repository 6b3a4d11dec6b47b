/*
 * Applies two independent rules to the parsed packs. The retired list is loaded once, into a map
 * from ID to its place in that list, and pack and round IDs are looked up in it; each round's
 * seeded votes are then measured against the allowed share. Reused IDs are errors, while one-sided
 * seeds are warnings. Problems in the retired list itself are appended before those of the packs.
 */
#include "tools/content/RoundRulesCheck.h"

#include "engine/core/Resources.h"

#include <filesystem>
#include <map>

namespace content {

namespace fs = std::filesystem;
using Json = engine::json::Json;

namespace {

// The retired IDs by kind ("packs", "rounds") with their place in the list, for the report.
std::map<std::string, std::string> ReadRetired(const std::string& file, std::vector<ContentProblem>& problems)
{
    std::map<std::string, std::string> retired;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return retired;
    auto text = engine::Resources::ReadFile(file);
    // An unreadable file becomes a null value here, so it shares the error below with text that
    // does not parse.
    Json json = text ? Json::parse(*text, nullptr, false) : Json();
    if (!json.is_object()) {
        problems.push_back(
            {file, "", "the retired list must be one object with the lists \"packs\" and \"rounds\"", false});
        return retired;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "packs" && it.key() != "rounds") {
            problems.push_back({file, it.key(), "unknown key, ignored", true});
            continue;
        }
        if (!it->is_array()) {
            problems.push_back({file, it.key(), "must be a list of IDs", false});
            continue;
        }
        // The kinds share one map, and these distinct prefixes keep a pack ID from matching a
        // round ID.
        const char* prefix = it.key() == "packs" ? "L-" : "R-";
        for (size_t i = 0; i < it->size(); ++i) {
            std::string where = it.key() + "[" + std::to_string(i) + "]";
            const Json& id = (*it)[i];
            // The type is tested first because get<std::string>() throws on any other type.
            if (!id.is_string() || !id.get<std::string>().starts_with(prefix)) {
                problems.push_back(
                    {file, where, std::string("must be an ID starting with ") + prefix, false});
                continue;
            }
            // emplace keeps the existing entry, so a repeated ID is still reported at its first
            // place in the list.
            if (!retired.emplace(id.get<std::string>(), where).second)
                problems.push_back({file, where, "'" + id.get<std::string>() + "' is listed twice", true});
        }
    }
    return retired;
}

void CheckSeed(const Json& round, const std::string& file, const std::string& where,
               std::vector<ContentProblem>& problems)
{
    auto votes = round.find("votes");
    if (votes == round.end() || !votes->is_object())
        return;
    // A side that is absent or not an integer counts as 0, so {"A": 40} is read as 40 : 0 and
    // draws the warning.
    auto count = [&](const char* side) -> long long {
        auto it = votes->find(side);
        return it != votes->end() && it->is_number_integer() ? it->get<long long>() : 0;
    };
    const long long a = count("A"), b = count("B");
    // Without votes there is no share to judge, and a zero total would be divided by in the
    // message below.
    if (a < 0 || b < 0 || a + b == 0)
        return;
    const long long larger = std::max(a, b);
    // Cross-multiplying keeps the limit exact in integers: 70 : 30 gives 7000 > 7000 and passes,
    // while 71 : 29 gives 7100 > 7000 and warns. Adding half the total rounds the printed share: 5
    // : 2 becomes (500 + 3) / 7 = 71.
    if (larger * 100 > RoundRulesCheck::MaxSeedShare * (a + b))
        problems.push_back({file, where + ".votes",
                            "the seeded split " + std::to_string(a) + " : " + std::to_string(b) +
                                " gives one answer " +
                                std::to_string((larger * 100 + (a + b) / 2) / (a + b)) +
                                "%; keep seeds within " + std::to_string(RoundRulesCheck::MaxSeedShare) +
                                "/" + std::to_string(100 - RoundRulesCheck::MaxSeedShare) +
                                " so that a new player meets a dilemma",
                            true});
}

} // namespace

void RoundRulesCheck::Check(const std::string& catalogueFile, const std::vector<PackFile>& packs,
                            std::vector<ContentProblem>& problems)
{
    // For a catalogue named without a folder the parent path is empty, so the list is looked for
    // in the working directory.
    const std::string retiredFile = (fs::path(catalogueFile).parent_path() / RetiredFile).string();
    const auto retired = ReadRetired(retiredFile, problems);
    // An empty `where` stands for the pack itself and gives the position "id"; a round gives
    // "rounds[3].id". IDs that are absent or not strings are passed over.
    auto checkId = [&](const Json& object, const std::string& file, const std::string& where) {
        auto id = object.find("id");
        if (id == object.end() || !id->is_string())
            return;
        if (auto it = retired.find(id->get<std::string>()); it != retired.end())
            problems.push_back({file, where.empty() ? "id" : where + ".id",
                                "'" + it->first + "' is retired (" + retiredFile + ": " + it->second +
                                    "); its world votes belong to an older text, so give this a new ID",
                                false});
    };
    for (const auto& pack : packs) {
        checkId(pack.json, pack.file, "");
        auto rounds = pack.json.find("rounds");
        if (rounds == pack.json.end() || !rounds->is_array())
            continue;
        for (size_t i = 0; i < rounds->size(); ++i) {
            const Json& round = (*rounds)[i];
            if (!round.is_object())
                continue;
            std::string where = "rounds[" + std::to_string(i) + "]";
            checkId(round, pack.file, where);
            CheckSeed(round, pack.file, where, problems);
        }
    }
}

} // namespace content
