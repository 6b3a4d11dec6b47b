/*
 * Turns a catalogue into parsed pack objects: the same helper loads the catalogue and each pack it
 * lists, and listed names are resolved against the catalogue's own folder. Nothing is reported
 * from here; a missing or malformed piece only shortens the result.
 */
#include "tools/content/PackFiles.h"

#include "engine/core/Resources.h"

#include <algorithm>
#include <filesystem>

namespace content {

namespace fs = std::filesystem;
using Json = engine::json::Json;

namespace {

std::optional<Json> ReadObject(const std::string& file)
{
    auto text = engine::Resources::ReadFile(file);
    if (!text)
        return std::nullopt;
    // With exceptions switched off, broken JSON yields a discarded value, which is not an object,
    // so the next test catches it too.
    Json json = Json::parse(*text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    return json;
}

} // namespace

std::vector<PackFile> PackFiles::Read(const std::string& catalogueFile)
{
    std::vector<PackFile> out;
    auto catalogue = ReadObject(catalogueFile);
    if (!catalogue)
        return out;
    auto packs = catalogue->find("packs");
    if (packs == catalogue->end() || !packs->is_array())
        return out;
    fs::path folder = fs::path(catalogueFile).parent_path();
    for (const Json& entry : *packs) {
        if (!entry.is_string())
            continue;
        fs::path name(entry.get<std::string>());
        // Path parts are compared whole, so "a/../b.json" is skipped while "a..b.json" passes.
        if (name.empty() || name.is_absolute() ||
            std::any_of(name.begin(), name.end(), [](const fs::path& part) { return part == ".."; }))
            continue;
        std::string file = (folder / name).string();
        if (auto json = ReadObject(file))
            out.push_back({file, std::move(*json)});
    }
    return out;
}

} // namespace content
