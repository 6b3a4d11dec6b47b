#include "game/Localization/LocalizationService.h"

#include "engine/core/Log.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LanguageLibrary.h"
#include "game/Settings/Settings.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <string_view>

std::string LocalizationService::LocalizationPath = "Localization/LanguageLibrary";

namespace {
// The current language name is shared by every instance, and starts afresh with every run.
std::string& CurrentName()
{
    static std::string name;
    static unsigned run = 0;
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
    CurrentName() = name;
    localizationLibrary = ParseLocalizeFile();
    // A copy: a listener may add or remove listeners.
    auto listeners = m_Listeners;
    for (auto& [id, listener] : listeners)
        if (listener)
            listener();
}

std::string LocalizationService::GetLocalization()
{
    std::string name = engine::LanguageName(Quillmere::Settings::Settings::Language());
    if (name.empty())
        return DefaultLocalizationName;
    return name;
}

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
    size_t count = std::min(messages->size(), library.Keys.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string& key = library.Keys[i];
        if (dictionary.count(key)) {
            engine::Log::Error(fmt::format("Key {0} already exist", key));
            continue;
        }
        dictionary.emplace(key, (*messages)[i]);
    }
    return dictionary;
}

std::vector<std::string> LocalizationService::GetLocalizationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, text] : ParseLocalizeFile())
        keys.push_back(key);
    return keys;
}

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

int LocalizationService::AddListener(Listener listener)
{
    int id = m_NextListener++;
    m_Listeners.emplace_back(id, std::move(listener));
    return id;
}

void LocalizationService::RemoveListener(int id)
{
    std::erase_if(m_Listeners, [id](const auto& entry) { return entry.first == id; });
}

namespace {

// The widest field, and the longest precision, a message text may ask for. fmt honours whatever a
// text says, so a translation holding "{0:>2000000000}" would build a string of two gigabytes.
constexpr unsigned long kMaxFieldWidth = 1000;

// Whether a replacement field of the text asks for a width or precision above the limit. Every run
// of digits in a format spec (fill, width, precision) counts; fmt itself judges everything else.
bool HasOversizedField(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        size_t close = text.find('}', i);
        if (close == std::string_view::npos)
            return false;
        std::string_view field = text.substr(i + 1, close - i - 1);
        if (size_t colon = field.find(':'); colon != std::string_view::npos) {
            unsigned long run = 0;
            for (char c : field.substr(colon + 1)) {
                if (c < '0' || c > '9') {
                    run = 0;
                    continue;
                }
                run = run * 10 + static_cast<unsigned long>(c - '0');
                if (run > kMaxFieldWidth)
                    return true;
            }
        }
        i = close;
    }
    return false;
}

} // namespace

std::string LocalizationService::Format(const std::string& message, const std::vector<std::string>& args)
{
    const std::string text = CountText::ChoosePluralForms(message, args);
    auto refuse = [&](const std::string& why) {
        engine::Log::Warning("Localization: cannot format '" + text + "' with " +
                             std::to_string(args.size()) + " arguments (" + why + "); showing it as it is");
        return text;
    };
    if (HasOversizedField(text))
        return refuse("a field asks for a width or precision above " + std::to_string(kMaxFieldWidth));
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const auto& arg : args)
        store.push_back(arg);
    try {
        return fmt::vformat(text, store);
    } catch (const fmt::format_error& e) {
        return refuse(e.what());
    }
}
