#pragma once

#include "game/Library/ContentLoader.h"
#include "tools/content/PackFiles.h"

#include <string>
#include <string_view>
#include <vector>

namespace content {

using Quillmere::Library::ContentProblem;

// Warns about two rounds that ask the same thing in other words: an answer whose content words
// are mostly those of an answer of another round, or two rounds whose answers together share
// most of their content words. It compares every round with every other, within a pack and
// across packs, in each language on its own.
class NearDuplicateCheck
{
public:
    static void Check(const std::vector<PackFile>& packs, std::vector<ContentProblem>& problems);

    // The content words of a text, lower-cased and cut to a stem that ignores most endings
    // (Russian inflects, English adds -s, -ing, -ed), with function words left out.
    static std::vector<std::string> ContentWords(std::string_view text);
};

} // namespace content
