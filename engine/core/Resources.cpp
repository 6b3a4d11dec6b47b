/*
 * Finds and reads resource files by relative path, trying known extensions when the path has none.
 * Two process-wide folders are used, each taken from an environment variable or the build settings
 * at first use and replaceable by a setter. FilePath() searches both, while LoadText() and List()
 * look only in the main root. All three check the path with IsSafe() before touching the disk.
 */
#include "engine/core/Resources.h"

#include "BuildSettings.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string& RootStorage()
{
    // The lambda runs once, on the first call; later changes to the variable have no effect.
    static std::string root = [] {
        if (const char* env = std::getenv("DUALMIND_ASSETS"); env && *env)
            return std::string(env) + "/Resources";
        return std::string(BuildSettings::AssetsDir) + "/Resources";
    }();
    return root;
}

std::string& GeneratedRootStorage()
{
    static std::string root = [] {
        // Taken as it stands, with no "/Resources" added, unlike the main root.
        if (const char* env = std::getenv("DUALMIND_GENERATED_ASSETS"); env && *env)
            return std::string(env);
        return std::string(BuildSettings::GeneratedAssetsDir);
    }();
    return root;
}
} // namespace

void Resources::SetRoot(std::string root)
{
    RootStorage() = std::move(root);
}

const std::string& Resources::Root()
{
    return RootStorage();
}

void Resources::SetGeneratedRoot(std::string root)
{
    GeneratedRootStorage() = std::move(root);
}

const std::string& Resources::GeneratedRoot()
{
    return GeneratedRootStorage();
}

bool Resources::IsSafe(std::string_view path)
{
    // Resource paths come from content and code, but a path that climbs out of the resource
    // folder is refused all the same.
    if (path.empty() || path.front() == '/')
        return false;
    fs::path p{std::string(path)};
    // Compared by whole component: "a..b" passes, while "a/../b" is refused even though it stays
    // inside.
    for (const auto& part : p)
        if (part == "..")
            return false;
    return true;
}

std::optional<std::string> Resources::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // Only a read error fails here; an empty file gives an empty string.
    if (in.bad())
        return std::nullopt;
    return out.str();
}

std::optional<std::string> Resources::FilePath(std::string_view path)
{
    if (!IsSafe(path))
        return std::nullopt;
    // Every extension is tried in the main root before the generated one, so a .ogg there wins
    // over a generated .png of the same name.
    for (const std::string* folder : {&Root(), &GeneratedRoot()}) {
        // An empty root would make the candidate relative to the working directory.
        if (folder->empty())
            continue;
        for (const char* ext : {"", ".json", ".txt", ".svg", ".png", ".wav", ".ogg"}) {
            fs::path candidate = fs::path(*folder) / (std::string(path) + ext);
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec))
                return candidate.string();
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path)
{
    if (!IsSafe(path)) {
        Log::Warning("Resource path refused: " + std::string(path));
        return std::nullopt;
    }
    // The empty extension comes first, so a full file name matches as given. The first file that
    // exists decides, even if reading it then fails.
    for (const char* ext : {"", ".json", ".txt"}) {
        fs::path candidate = fs::path(Root()) / (std::string(path) + ext);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return ReadFile(candidate.string());
    }
    return std::nullopt;
}

std::vector<std::string> Resources::List(std::string_view folder)
{
    std::vector<std::string> names;
    if (!folder.empty() && !IsSafe(folder))
        return names;
    std::error_code ec;
    fs::path dir = fs::path(Root()) / std::string(folder);
    // A missing folder sets ec, so the loop is skipped and the list is empty.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            names.push_back(it->path().stem().string());
    }
    // std::unique drops only neighbouring duplicates, so sorting comes first: "a.json" and "a.txt"
    // become a single "a".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace engine
