#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Loads the game's resources by path relative to the resource folder (assets/Resources by
// default). Paths are given without extension, as "Localization/LanguageLibrary".
class Resources
{
public:
    static void SetRoot(std::string root);
    static const std::string& Root();
    // The folder of the assets the build generates (the synthesised sounds), searched by
    // FilePath after the resource folder, so that a file dropped into the resource folder
    // replaces a generated one. Empty: none.
    static void SetGeneratedRoot(std::string root);
    static const std::string& GeneratedRoot();
    // The text of a resource: the path as given, then with ".json" and ".txt" appended.
    static std::optional<std::string> LoadText(std::string_view path);
    // The resource names (without extension) directly inside a folder, sorted.
    static std::vector<std::string> List(std::string_view folder);
    // The file behind a resource path, if one exists (tries the same extensions as LoadText,
    // plus ".svg", ".png", ".wav" and ".ogg"), in the resource folder, then in the generated one.
    static std::optional<std::string> FilePath(std::string_view path);
    // Reads a whole file; nullopt when it cannot be read.
    static std::optional<std::string> ReadFile(const std::string& path);

private:
    static bool IsSafe(std::string_view path);
};

} // namespace engine
