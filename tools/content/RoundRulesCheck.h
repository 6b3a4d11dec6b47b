#pragma once

#include "game/Library/ContentLoader.h"
#include "tools/content/PackFiles.h"

#include <string>
#include <vector>

namespace content {

using Quillmere::Library::ContentProblem;

// Rules on rounds that the loader does not enforce because the game works either way:
// - a seeded split more one-sided than 70/30 tells a new player the round is no dilemma;
// - an ID on the retired list belongs to votes cast on an older text, so it is never reused.
class RoundRulesCheck
{
public:
    // The largest share, in percent, that one answer may hold in a round's seeded votes.
    static constexpr int MaxSeedShare = 70;

    // The retired list sits beside the catalogue; a catalogue without one retires nothing.
    static constexpr const char* RetiredFile = "retired.json";

    static void Check(const std::string& catalogueFile, const std::vector<PackFile>& packs,
                      std::vector<ContentProblem>& problems);
};

} // namespace content
