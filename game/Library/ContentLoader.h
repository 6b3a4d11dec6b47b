#pragma once

#include "game/Library/Database.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillmere::Library {

// One thing wrong with a content file: where it is and what is wrong. Errors leave the pack out
// of the catalogue; warnings (unknown keys) do not.
struct ContentProblem
{
    std::string file;
    // "line 3, column 7" for syntax errors, a field path such as "rounds[2].answers.ru[1]" else.
    std::string where;
    std::string message;
    bool warning = false;

    std::string ToString() const;
};

struct ContentLoadResult
{
    std::unique_ptr<Database> database;
    std::vector<ContentProblem> problems;

    bool HasErrors() const;
};

// Builds the catalogue from the content files: a catalogue file listing pack files, one JSON
// file per pack (the format is described in docs/CONTENT.md).
class ContentLoader
{
public:
    // The catalogue of the game's own content (assets/packs/catalogue.json, or below
    // $DUALMIND_ASSETS when that is set).
    // The largest price or reward a pack may name: far above any the game needs, and low enough
    // that a reward on top of any balance a player can earn stays a plain sum.
    static constexpr int32_t MaxCoins = 1000000;

    static std::string DefaultCatalogue();

    // Loads every pack the catalogue lists. Broken packs are reported and left out; the database
    // is never null (an unreadable catalogue gives an empty one).
    static ContentLoadResult LoadCatalogue(const std::string& catalogueFile);

    // Loads one pack from its JSON text; null when it has errors. `file` names it in problems.
    static std::unique_ptr<Library> ParsePack(const std::string& text, const std::string& file,
                                              std::vector<ContentProblem>& problems);
};

} // namespace Quillmere::Library
