/*
 * Reads the message keys and the per-language message tables from resources and finds a table by
 * name. Load fills only the keys, so LoadLocalizedMessages has to run before GetLanguageByName can
 * find a table.
 */
#include "game/Localization/LanguageLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/json/Mapper.h"

namespace {
constexpr const char* kTranslationsFolder = "Localization/Translations";
}

LanguageLibrary LanguageLibrary::Load(const std::string& resourcePath)
{
    LanguageLibrary library;
    auto text = engine::Resources::LoadText(resourcePath);
    if (!text) {
        engine::Log::Error("Localization: cannot load the language library '" + resourcePath + "'");
        return library;
    }
    auto result = engine::json::FromJson(*text, library);
    // A broken library is logged but still returned, as the mapper left it.
    if (!result.Clean())
        engine::Log::Error("Localization: the language library '" + resourcePath +
                           "' is broken: " + result.Describe());
    return library;
}

void LanguageLibrary::LoadLocalizedMessages()
{
    // Clearing first keeps a repeated call from listing the same tables twice.
    LocalizedMessages.clear();
    for (const auto& name : engine::Resources::List(kTranslationsFolder)) {
        std::string path = std::string(kTranslationsFolder) + "/" + name;
        auto text = engine::Resources::LoadText(path);
        if (!text)
            continue;
        ::LocalizedMessages messages;
        auto result = engine::json::FromJson(*text, messages);
        // A failed parse drops the whole table, while one with bad entries is logged and kept.
        if (!result.ok) {
            engine::Log::Error("Localization: the message table '" + path +
                               "' is broken: " + result.Describe());
            continue;
        }
        if (!result.problems.empty())
            engine::Log::Error("Localization: the message table '" + path +
                               "' has bad entries: " + result.Describe());
        // MapFields does not fill this name. Lookups compare it, not the LanguageName read from
        // the table.
        messages.name = name;
        LocalizedMessages.push_back(std::move(messages));
    }
}

// The pointer leads into this library's own list, so it is good only until the library is
// destroyed or its tables are loaded again.
const std::vector<std::string>* LanguageLibrary::GetLanguageByName(const std::string& languageName) const
{
    for (const auto& messages : LocalizedMessages)
        if (messages.name == languageName)
            return &messages.Messages;
    return nullptr;
}
