/*
 * Finds folders for the player's pictures and writes each picture there under a fresh name.
 * FromProcess captures the environment, and Candidates combines it with the user-dirs file, parsed
 * by FromUserDirs, into an ordered list of absolute paths. WriteNew then takes one folder, cleans
 * the name through SafeName and numbers it until a file can be created. Failures come back as text
 * in Written, so a caller can go on to the next candidate.
 */
#include "engine/save/PicturesFolder.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Unset and empty variables both become nullopt, so callers have one case to test.
std::optional<std::string> Variable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

bool Absolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

// The root "/" keeps its slash, while "/a//" becomes "/a"; paths can then be compared as plain
// strings.
std::string TrimSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

PicturesFolder::Environment PicturesFolder::FromProcess()
{
    return {Variable("HOME"), Variable("XDG_CONFIG_HOME"), Variable("XDG_PICTURES_DIR")};
}

// Scans line by line; each well-formed setting replaces the result of the one before, and a
// malformed line is skipped without disturbing it.
std::optional<std::string> PicturesFolder::FromUserDirs(std::string_view text, const std::string& home)
{
    std::optional<std::string> found;
    bool disabled = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this passes text.size(), which ends the loop.
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        constexpr std::string_view key = "XDG_PICTURES_DIR=";
        if (line.substr(0, key.size()) != key)
            continue;
        line.remove_prefix(key.size());
        if (line.empty() || line.front() != '"')
            continue;
        line.remove_prefix(1);
        // The value up to the closing quote, with the shell's backslash escapes undone.
        std::string value;
        bool closed = false;
        for (size_t i = 0; i < line.size(); ++i) {
            // An escaped quote is taken as a character here, before the test below could see it as
            // the closing one.
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
                continue;
            }
            if (line[i] == '"') {
                closed = true;
                break;
            }
            value += line[i];
        }
        if (!closed)
            continue;
        std::string path;
        if (value == "$HOME" || value == "$HOME/") {
            path = home;
        } else if (value.rfind("$HOME/", 0) == 0) {
            // Without a home, "$HOME/Pics" would turn into "/Pics" at the root.
            if (home.empty())
                continue;
            // Dropping the five characters of "$HOME" keeps the slash: with home "/home/u/",
            // "$HOME/Pics" becomes "/home/u/Pics".
            path = TrimSlashes(home) + value.substr(5);
        } else if (Absolute(value)) {
            path = value;
        } else {
            continue; // the format allows no other form
        }
        path = TrimSlashes(path);
        // Recomputed for each accepted line, so a later real folder undoes an earlier "no such
        // folder".
        disabled = !home.empty() && path == TrimSlashes(home);
        found = path;
    }
    if (disabled)
        return std::nullopt;
    return found;
}

std::vector<std::string> PicturesFolder::Candidates(const Environment& env, const std::string& dataDir)
{
    std::vector<std::string> folders;
    // Keeps the order of preference: "/home/u/Pictures/" after "/home/u/Pictures" is a duplicate
    // and the earlier place stands.
    auto add = [&folders](const std::string& path) {
        if (!Absolute(path))
            return;
        const std::string clean = TrimSlashes(path);
        for (const std::string& known : folders)
            if (known == clean)
                return;
        folders.push_back(clean);
    };
    const std::string home = env.home.value_or(std::string());
    std::optional<std::string> configured;
    std::string config = env.configHome && Absolute(*env.configHome) ? *env.configHome : std::string();
    if (config.empty() && Absolute(home))
        config = TrimSlashes(home) + "/.config";
    if (!config.empty())
        if (std::optional<std::string> text = ReadFile(TrimSlashes(config) + "/user-dirs.dirs"))
            configured = FromUserDirs(*text, home);
    // The file's nullopt covers both "not set" and "set to home", so the variable gets its turn in
    // either case, under the same rule against home itself.
    if (!configured && env.picturesDir && Absolute(*env.picturesDir) &&
        TrimSlashes(*env.picturesDir) != TrimSlashes(home))
        configured = *env.picturesDir;
    if (configured)
        add(*configured);
    if (Absolute(home))
        add(TrimSlashes(home) + "/Pictures");
    // A relative data folder is dropped by add, so the list can be empty.
    add(dataDir);
    return folders;
}

// A gap is only remembered and written as '-' before the next kept character, so gaps at either
// end vanish: "Mona Lisa!" becomes "Mona-Lisa".
std::string PicturesFolder::SafeName(std::string_view name)
{
    std::string safe;
    bool gap = false;
    for (char c : name) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.') {
            if (gap && !safe.empty())
                safe += '-';
            gap = false;
            safe += c;
        } else {
            gap = true;
        }
    }
    // Neither hidden nor read as an option by a command it is handed to.
    while (!safe.empty() && (safe.front() == '.' || safe.front() == '-'))
        safe.erase(safe.begin());
    return safe.empty() ? "picture" : safe;
}

PicturesFolder::Written PicturesFolder::WriteNew(const std::string& folder, const std::string& name,
                                                 const std::string& bytes)
{
    Written result;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This check decides, not the result of the creation above, and it sets ec anew for the
    // message.
    if (!std::filesystem::is_directory(folder, ec)) {
        result.error = folder + ": " + (ec ? ec.message() : std::string("not a folder"));
        return result;
    }
    const std::string base = TrimSlashes(folder) + "/" + SafeName(name);
    // Tries base.png, base-2.png and so on up to base-9999.png; only an existing file moves it on,
    // other errors end the call.
    for (int n = 1; n < 10000; ++n) {
        const std::string path = n == 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png";
        // "x": fails when the file exists, so an existing picture is never replaced.
        std::FILE* file = std::fopen(path.c_str(), "wbx");
        if (!file) {
            if (errno == EEXIST)
                continue;
            result.error = path + ": " + std::strerror(errno);
            return result;
        }
        std::string why;
        // Flushing brings out write errors such as a full disk while the file can still be given
        // up.
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
            why = std::strerror(errno);
        // The file is closed even after a failed write, and the first error is the one reported.
        if (std::fclose(file) != 0 && why.empty())
            why = std::strerror(errno);
        if (!why.empty()) {
            std::filesystem::remove(path, ec);
            result.error = path + ": " + why;
            return result;
        }
        result.path = path;
        return result;
    }
    result.error = base + ": no free file name";
    return result;
}

} // namespace engine
