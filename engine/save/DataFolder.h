#pragma once

#include <optional>
#include <string>

namespace engine {

// Where the player's data lives: --data-dir, else $XDG_DATA_HOME/dualmind, else
// ~/.local/share/dualmind. Created (owner only) when missing.
class DataFolder
{
public:
    static std::string Resolve(const std::optional<std::string>& overridePath);
    // Creates the folder and its parents; false when it cannot be created.
    static bool Ensure(const std::string& path);
    static constexpr const char* DatabaseName = "save.db";
};

} // namespace engine
