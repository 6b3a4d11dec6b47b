#pragma once

#include "game/Library/ContentLoader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace content {

using Quillmere::Library::ContentProblem;

// Checks that every answer of every pack fits its answer area. The areas hold about 90
// characters at the answer font size; past 70 the text already runs to many lines and shrinks
// the margins, so that is where a writer is asked to tighten it.
class AnswerLengthCheck
{
public:
    static constexpr size_t Limit = 90;
    static constexpr size_t Aim = 70;

    // Reads the catalogue and its pack files directly. Files the loader cannot read are left to
    // the loader's own report.
    static void Check(const std::string& catalogueFile, std::vector<ContentProblem>& problems);

    // Characters as the player sees them: a Cyrillic letter is two bytes but one character.
    static size_t CharacterCount(std::string_view text);
};

} // namespace content
