#pragma once

#include "game/Library/ContentLoader.h"

#include <cstddef>
#include <string>
#include <vector>

namespace content {

using Quillmere::Library::ContentProblem;

// A message key that the game's code looks up and formats, with what each of the values it
// supplies stands for: values[0] is {0}, values[1] is {1}.
struct CodeKey
{
    std::string key;
    std::vector<std::string> values;
    // The values the Russian table receives instead, when they differ (empty: the same).
    std::vector<std::string> russianValues;

    const std::vector<std::string>& ValuesFor(const std::string& language) const;
};

struct MessageTableSummary
{
    size_t keys = 0;
    // The names of the tables that were read, in file-name order.
    std::vector<std::string> languages;
};

// Checks the message tables of a localization folder: the key list in LanguageLibrary.json and
// every table under Translations/, against each other and against what the code formats into
// them.
class MessageTableCheck
{
public:
    // The keys the game looks up in code, in table order.
    static const std::vector<CodeKey>& CodeKeys();
    // The languages the game offers; each needs a table.
    static const std::vector<std::string>& RequiredLanguages();

    static MessageTableSummary Check(const std::string& folder, std::vector<ContentProblem>& problems);

    // What is wrong with one message text that the code formats with `values` values ({0} up to
    // {values - 1}). With no values the text is shown as written, so it must hold no braces.
    static std::vector<std::string> PlaceholderProblems(const std::string& text,
                                                        const std::vector<std::string>& values);
};

} // namespace content
