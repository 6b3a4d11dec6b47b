#pragma once

#include "engine/core/Signal.h"
#include "game/Common/MonoSingleton.h"

#include <string>
#include <unordered_map>
#include <vector>

// The localization service: the message table of the current language as a dictionary, key
// lookups for the screens, and the listeners that refresh key-bound labels on a language change.
class LocalizationService : public MonoSingleton<LocalizationService>
{
public:
    static constexpr const char* DefaultLocalizationName = "English";
    static std::string LocalizationPath;

    const std::string& Localization() const;
    // Switches the language: rebuilds the dictionary, then tells every listener once, in order.
    void SetLocalization(const std::string& name);

    // The text of the key in the current language, "[EMPTY]" for an empty key, or
    // "[ERROR KEY key]" for a key the table lacks.
    std::string GetTextByKey(const std::string& key) const;
    std::string GetTextByKeyWithLocalize(const std::string& key, const std::string& localize) const;
    // The name of the language the settings ask for.
    static std::string GetLocalization();
    std::unordered_map<std::string, std::string> ParseLocalizeFile() const;
    std::vector<std::string> GetLocalizationKeys() const;

    // Emitted by every SetLocalization, once the new table is in.
    engine::Signal<>& OnChangeLocalization() { return m_OnChangeLocalization; }
    size_t ListenerCount() const { return m_OnChangeLocalization.ConnectionCount(); }

    // Formats a message text with plain {0}, {1}, ... placeholders (MessageFormat); plural fields
    // ({1:plural|vote|votes}) first take the word form that goes with their argument (CountText).
    // Anything else in braces, or a missing argument, gives the raw text and one warning.
    static std::string Format(const std::string& text, const std::vector<std::string>& args);

protected:
    void OnCreated() override;

private:
    std::unordered_map<std::string, std::string> localizationLibrary;
    engine::Signal<> m_OnChangeLocalization;
};
