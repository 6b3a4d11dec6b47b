#pragma once

#include "game/Library/ContentLoader.h"
#include "tools/content/PackFiles.h"

#include <optional>
#include <string>
#include <vector>

namespace content {

using Quillmere::Library::ContentProblem;

// Checks the resource paths a pack names: its icon and the pictures and sounds of its answers.
// A path is relative to the resource folder and written without an extension; one that leaves
// the folder (an absolute path, a ".." step) is an error, and so is one that names no file.
class ResourcePathCheck
{
public:
    // `resources`: the resource folder the paths are relative to; none when there is no such
    // folder beside the packs (a fixture of packs alone), and then only the form is checked.
    // `generated`: a further folder where build output (the synthesised sounds) is found.
    static void Check(const std::vector<PackFile>& packs, const std::optional<std::string>& resources,
                      const std::string& generated, std::vector<ContentProblem>& problems);

    // Why `path` may not be used as a resource path, or empty when its form is sound.
    static std::string FormProblem(const std::string& path);
};

} // namespace content
