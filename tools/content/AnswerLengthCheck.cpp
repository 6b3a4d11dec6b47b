/*
 * Measures the answers in the packs a catalogue lists and reports those too long for the answer
 * area. Check reads the catalogue and hands each acceptable pack name to CheckPack, which walks
 * rounds, languages and sides down to CheckAnswer. A missing field or one of the wrong type is
 * passed over in silence at every level, so the problems added here are about length alone.
 */
#include "tools/content/AnswerLengthCheck.h"

#include "engine/core/Resources.h"
#include "engine/json/Mapper.h"

#include <algorithm>
#include <filesystem>

namespace content {

namespace fs = std::filesystem;
using Json = engine::json::Json;

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continuation bytes
// have. "Ёж" is four bytes, two of them continuations, so it counts as 2. A combining accent
// counts as a character of its own.
size_t AnswerLengthCheck::CharacterCount(std::string_view text)
{
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

namespace {

std::optional<Json> ReadObject(const std::string& file)
{
    auto text = engine::Resources::ReadFile(file);
    if (!text)
        return std::nullopt;
    // The false turns exceptions off: a syntax error gives a value that is not an object, and the
    // next test rejects it.
    Json json = Json::parse(*text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    return json;
}

void CheckAnswer(const Json& answer, const std::string& file, const std::string& where,
                 std::vector<ContentProblem>& problems)
{
    // An answer is either a plain string or an object with the string under "text"; the pointer
    // lets both share the code below.
    const Json* text = &answer;
    if (answer.is_object()) {
        auto it = answer.find("text");
        if (it == answer.end())
            return;
        text = &*it;
    }
    if (!text->is_string())
        return;
    size_t length = AnswerLengthCheck::CharacterCount(text->get<std::string>());
    std::string count = "the answer is " + std::to_string(length) + " characters long; ";
    // Both bounds are inclusive: 70 characters pass, 71 to 90 give a warning and 91 gives an
    // error. The last field of the problem marks a warning.
    if (length > AnswerLengthCheck::Limit)
        problems.push_back(
            {file, where,
             count + "the answer area holds " + std::to_string(AnswerLengthCheck::Limit) + " at most",
             false});
    else if (length > AnswerLengthCheck::Aim)
        problems.push_back({file, where,
                            count + "keep it to " + std::to_string(AnswerLengthCheck::Aim) +
                                " or fewer so that it reads comfortably in the answer area",
                            true});
}

void CheckPack(const std::string& file, std::vector<ContentProblem>& problems)
{
    auto pack = ReadObject(file);
    if (!pack)
        return;
    auto rounds = pack->find("rounds");
    if (rounds == pack->end() || !rounds->is_array())
        return;
    for (size_t i = 0; i < rounds->size(); ++i) {
        const Json& round = (*rounds)[i];
        if (!round.is_object())
            continue;
        auto answers = round.find("answers");
        if (answers == round.end() || !answers->is_object())
            continue;
        // An iterator is used because the language name is the member's key, needed for a location
        // such as rounds[0].answers.English[1].
        for (auto language = answers->begin(); language != answers->end(); ++language) {
            if (!language->is_array())
                continue;
            for (size_t side = 0; side < language->size(); ++side)
                CheckAnswer((*language)[side], file,
                            "rounds[" + std::to_string(i) + "].answers." + language.key() + "[" +
                                std::to_string(side) + "]",
                            problems);
        }
    }
}

} // namespace

void AnswerLengthCheck::Check(const std::string& catalogueFile, std::vector<ContentProblem>& problems)
{
    auto catalogue = ReadObject(catalogueFile);
    if (!catalogue)
        return;
    auto packs = catalogue->find("packs");
    if (packs == catalogue->end() || !packs->is_array())
        return;
    fs::path folder = fs::path(catalogueFile).parent_path();
    for (const Json& entry : *packs) {
        if (!entry.is_string())
            continue;
        // The test goes by path component, so "a/../b.json" is refused while "..b.json" is not.
        fs::path name(entry.get<std::string>());
        // The loader refuses names that leave the catalogue's folder; so does this check.
        if (name.empty() || name.is_absolute() ||
            std::any_of(name.begin(), name.end(), [](const fs::path& part) { return part == ".."; }))
            continue;
        CheckPack((folder / name).string(), problems);
    }
}

} // namespace content
