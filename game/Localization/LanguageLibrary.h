#pragma once

#include "game/Localization/LocalizedMessages.h"

#include <optional>
#include <string>
#include <vector>

// The message keys, with the message lists of every language found next to them.
struct LanguageLibrary
{
    std::vector<std::string> Keys;
    // Qualified: inside the struct the plain name is this member.
    std::vector<::LocalizedMessages> LocalizedMessages;

    // Loads the library from a resource path; the keys are empty when it cannot be read (with one
    // error naming the path).
    static LanguageLibrary Load(const std::string& resourcePath);
    // Fills the message lists with every table under "Localization/Translations".
    void LoadLocalizedMessages();
    // The messages of the first table whose name equals the language name exactly, or none.
    const std::vector<std::string>* GetLanguageByName(const std::string& languageName) const;

    template <class V> void MapFields(V& v) { v.Field("Keys", Keys); }
};
