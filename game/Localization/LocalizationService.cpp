/*
 * Keeps the current language's texts in a dictionary and serves them by key. SetLocalization
 * stores the language name, rebuilds the dictionary through LanguageLibrary and then signals the
 * listeners; creation runs the same path with the language from the settings. The name is shared
 * by all instances, while the dictionary and the signal belong to each one. Format is independent
 * of both and works on whatever message it is given.
 */
#include "game/Localization/LocalizationService.h"

#include "engine/core/Log.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LanguageLibrary.h"
#include "game/Localization/MessageFormat.h"
#include "game/Settings/Settings.h"

#include <fmt/format.h>

std::string LocalizationService::LocalizationPath = "Localization/LanguageLibrary";

namespace {
// The current language name is shared by every instance, and starts afresh with every run.
std::string& CurrentName()
{
    static std::string name;
    static unsigned run = 0;
    // The statics outlive an engine run, so a changed RunId is the cue to drop the name the
    // previous run left.
    if (run != engine::Engine::RunId()) {
        run = engine::Engine::RunId();
        name = LocalizationService::DefaultLocalizationName;
    }
    return name;
}
} // namespace

void LocalizationService::OnCreated()
{
    SetLocalization(GetLocalization());
}

const std::string& LocalizationService::Localization() const
{
    return CurrentName();
}

void LocalizationService::SetLocalization(const std::string& name)
{
    // The order matters: ParseLocalizeFile picks the table by the current name, and listeners read
    // the dictionary as soon as the signal is emitted.
    CurrentName() = name;
    localizationLibrary = ParseLocalizeFile();
    m_OnChangeLocalization.Emit();
}

std::string LocalizationService::GetLocalization()
{
    std::string name = engine::LanguageName(Quillmere::Settings::Settings::Language());
    if (name.empty())
        return DefaultLocalizationName;
    return name;
}

// Loads the resources anew on each call and changes no member. A language without a table gives an
// empty dictionary, after which lookups of non-empty keys return the error text.
std::unordered_map<std::string, std::string> LocalizationService::ParseLocalizeFile() const
{
    std::unordered_map<std::string, std::string> dictionary;
    LanguageLibrary library = LanguageLibrary::Load(LocalizationPath);
    library.LoadLocalizedMessages();
    const std::vector<std::string>* messages = library.GetLanguageByName(CurrentName());
    if (!messages)
        return dictionary;
    if (messages->size() < library.Keys.size())
        engine::Log::Error("Localization: the " + CurrentName() + " table is broken: it has " +
                           std::to_string(messages->size()) + " messages for " +
                           std::to_string(library.Keys.size()) +
                           " keys; the keys without a message are missing");
    // Keys and messages are paired by position. With five keys and three messages the first three
    // pairs are kept; messages beyond the last key are ignored.
    size_t count = std::min(messages->size(), library.Keys.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string& key = library.Keys[i];
        // The first message of a repeated key wins. The repeat still uses up its position, so the
        // pairs after it stay aligned.
        if (dictionary.count(key)) {
            engine::Log::Error(fmt::format("Key {0} already exist", key));
            continue;
        }
        dictionary.emplace(key, (*messages)[i]);
    }
    return dictionary;
}

// The order of the keys is unspecified, since they come out of an unordered map.
std::vector<std::string> LocalizationService::GetLocalizationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, text] : ParseLocalizeFile())
        keys.push_back(key);
    return keys;
}

// UILocalization::SetTextValue compares against these bracketed texts to colour a label, so their
// wording must stay the same in both places.
std::string LocalizationService::GetTextByKey(const std::string& key) const
{
    if (key.empty() || CurrentName().empty())
        return "[EMPTY]";
    auto it = localizationLibrary.find(key);
    if (it != localizationLibrary.end())
        return it->second;
    return "[ERROR KEY " + key + "]";
}

std::string LocalizationService::GetTextByKeyWithLocalize(const std::string& key,
                                                          const std::string& localize) const
{
    if (localize.empty())
        return "[EMPTY]";
    return GetTextByKey(key);
}

std::string LocalizationService::Format(const std::string& message, const std::vector<std::string>& args)
{
    // Plural fields must go first, because MessageFormat refuses a placeholder with anything but
    // digits in it. If it refuses the text, the caller gets the version with the word forms
    // already chosen.
    const std::string text = CountText::ChoosePluralForms(message, args);
    MessageFormat::Result result = MessageFormat::Apply(text, args);
    if (result.ok)
        return std::move(result.text);
    engine::Log::Warning("Localization: cannot format '" + text + "' with " + std::to_string(args.size()) +
                         " arguments (" + result.error + "); showing it as it is");
    return text;
}
