/*
 * Picks the data folder from the override, the environment or a relative fallback, and creates it
 * on demand.
 */
#include "engine/save/DataFolder.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

std::string DataFolder::Resolve(const std::optional<std::string>& overridePath)
{
    if (overridePath && !overridePath->empty())
        return *overridePath;
    // A relative value counts as unset, as the XDG rules ask: "data" falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::string(xdg) + "/dualmind";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/dualmind";
    return ".dualmind";
}

bool DataFolder::Ensure(const std::string& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    fs::create_directories(path, ec);
    if (ec)
        return false;
    // Reached just for a folder created here; an existing one keeps its mode.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
}

} // namespace engine
