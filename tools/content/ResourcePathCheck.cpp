/*
 * Walks the parsed packs and sends each icon, image and sound value it finds through one routine,
 * which judges the written form first and looks on disk only if the form passes. Values of an
 * unexpected type are stepped over in silence. Findings are appended to the caller's list as
 * errors, with a JSON-like position such as "rounds[2].answers.en[0].image".
 */
#include "tools/content/ResourcePathCheck.h"

#include <filesystem>

namespace content {

namespace fs = std::filesystem;
using Json = engine::json::Json;

namespace {

enum class Kind
{
    Icon,
    Image,
    Sound
};

const std::vector<std::string>& Extensions(Kind kind)
{
    static const std::vector<std::string> pictures = {".svg", ".png", ".jpg"};
    static const std::vector<std::string> sounds = {".wav", ".ogg"};
    return kind == Kind::Sound ? sounds : pictures;
}

const char* Noun(Kind kind)
{
    return kind == Kind::Icon ? "icon" : kind == Kind::Image ? "picture" : "sound";
}

bool Exists(const fs::path& folder, const std::string& path, Kind kind)
{
    // Passing an error code makes a failed lookup count as "not a file" instead of throwing and
    // ending the whole check.
    std::error_code ec;
    if (fs::is_regular_file(folder / path, ec))
        return true;
    // The extension is appended, not substituted, so "cat.v2" is tried as "cat.v2.svg" and keeps
    // its own dot.
    for (const auto& extension : Extensions(kind))
        if (fs::is_regular_file(folder / (path + extension), ec))
            return true;
    return false;
}

// Holds only references to the arguments of Check, so it must not outlive that call.
struct Context
{
    const std::optional<std::string>& resources;
    const std::string& generated;
    std::vector<ContentProblem>& problems;
};

void CheckPath(const Json& value, Kind kind, const std::string& file, const std::string& where,
               Context& context)
{
    if (!value.is_string())
        return; // the loader reports the type
    const std::string path = value.get<std::string>();
    // An empty icon is let through on purpose: the form test below then reports it as empty.
    if (path.empty() && kind != Kind::Icon)
        return; // no picture or sound: nothing to find
    if (std::string problem = ResourcePathCheck::FormProblem(path); !problem.empty()) {
        context.problems.push_back(
            {file, where, std::string("the ") + Noun(kind) + " path " + problem, false});
        return;
    }
    // The form has been judged by now; without a resource folder there is nothing to search.
    if (!context.resources)
        return;
    // Only sounds fall back to the generated folder, and an empty folder name turns that fallback
    // off.
    bool found = Exists(*context.resources, path, kind) ||
                 (kind == Kind::Sound && !context.generated.empty() && Exists(context.generated, path, kind));
    if (!found) {
        std::string tried;
        for (const auto& extension : Extensions(kind))
            tried += (tried.empty() ? "" : ", ") + extension;
        context.problems.push_back({file, where,
                                    std::string("no ") + Noun(kind) + " '" + path + "' under " +
                                        *context.resources + " (tried " + tried + ")",
                                    false});
    }
}

} // namespace

std::string ResourcePathCheck::FormProblem(const std::string& path)
{
    if (path.empty())
        return "is empty";
    fs::path p(path);
    // On Windows "C:cat" has a root name and "/cat" a root directory, yet neither counts as
    // absolute, hence the separate tests. The leading backslash is compared by hand because
    // elsewhere it is an ordinary character.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory() || path.front() == '\\')
        return "'" + path + "' is absolute; resource paths are relative to the resource folder";
    for (const auto& part : p)
        if (part == "..")
            return "'" + path + "' leaves the resource folder";
    if (path.find('\\') != std::string::npos)
        return "'" + path + "' uses a backslash; resource paths separate folders with '/'";
    return {};
}

void ResourcePathCheck::Check(const std::vector<PackFile>& packs, const std::optional<std::string>& resources,
                              const std::string& generated, std::vector<ContentProblem>& problems)
{
    Context context{resources, generated, problems};
    for (const auto& pack : packs) {
        if (auto icon = pack.json.find("icon"); icon != pack.json.end())
            CheckPath(*icon, Kind::Icon, pack.file, "icon", context);
        auto rounds = pack.json.find("rounds");
        if (rounds == pack.json.end() || !rounds->is_array())
            continue;
        for (size_t i = 0; i < rounds->size(); ++i) {
            const Json& round = (*rounds)[i];
            auto answers = round.is_object() ? round.find("answers") : round.end();
            // For a round that is not an object, the iterator above is a mere placeholder; the
            // first condition stops before it is used.
            if (!round.is_object() || answers == round.end() || !answers->is_object())
                continue;
            for (auto language = answers->begin(); language != answers->end(); ++language) {
                if (!language->is_array())
                    continue;
                for (size_t side = 0; side < language->size(); ++side) {
                    const Json& answer = (*language)[side];
                    if (!answer.is_object())
                        continue;
                    std::string at = "rounds[" + std::to_string(i) + "].answers." + language.key() + "[" +
                                     std::to_string(side) + "]";
                    if (auto image = answer.find("image"); image != answer.end())
                        CheckPath(*image, Kind::Image, pack.file, at + ".image", context);
                    if (auto sound = answer.find("sound"); sound != answer.end())
                        CheckPath(*sound, Kind::Sound, pack.file, at + ".sound", context);
                }
            }
        }
    }
}

} // namespace content
