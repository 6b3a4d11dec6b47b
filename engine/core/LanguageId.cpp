/*
 * Maps ISO codes, POSIX locale names and the process environment to a LanguageId, and an id back
 * to its English name. One table serves both directions. Device::Language() returns the override
 * if one is set; otherwise it passes the first non-empty locale variable to LanguageFromLocale(),
 * which cuts out the language part and leaves the lookup to LanguageFromIsoCode(). What cannot be
 * matched ends as Unknown.
 */
#include "engine/core/LanguageId.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {

namespace {
struct LanguageEntry
{
    LanguageId id;
    const char* name;
    const char* iso;
};

// Both lookups scan this table from the top and stop at the first match. An enum value without a
// row here is named "Unknown", and its ISO code is not recognised.
constexpr std::array kLanguages{
    LanguageEntry{LanguageId::Unknown, "Unknown", ""},
    LanguageEntry{LanguageId::Arabic, "Arabic", "ar"},
    LanguageEntry{LanguageId::Bulgarian, "Bulgarian", "bg"},
    LanguageEntry{LanguageId::Catalan, "Catalan", "ca"},
    LanguageEntry{LanguageId::Chinese, "Chinese", "zh"},
    LanguageEntry{LanguageId::Czech, "Czech", "cs"},
    LanguageEntry{LanguageId::Danish, "Danish", "da"},
    LanguageEntry{LanguageId::Dutch, "Dutch", "nl"},
    LanguageEntry{LanguageId::Estonian, "Estonian", "et"},
    LanguageEntry{LanguageId::Finnish, "Finnish", "fi"},
    LanguageEntry{LanguageId::English, "English", "en"},
    LanguageEntry{LanguageId::French, "French", "fr"},
    LanguageEntry{LanguageId::German, "German", "de"},
    LanguageEntry{LanguageId::Greek, "Greek", "el"},
    LanguageEntry{LanguageId::Hebrew, "Hebrew", "he"},
    LanguageEntry{LanguageId::Hungarian, "Hungarian", "hu"},
    LanguageEntry{LanguageId::Icelandic, "Icelandic", "is"},
    LanguageEntry{LanguageId::Indonesian, "Indonesian", "id"},
    LanguageEntry{LanguageId::Italian, "Italian", "it"},
    LanguageEntry{LanguageId::Japanese, "Japanese", "ja"},
    LanguageEntry{LanguageId::Korean, "Korean", "ko"},
    LanguageEntry{LanguageId::Latvian, "Latvian", "lv"},
    LanguageEntry{LanguageId::Lithuanian, "Lithuanian", "lt"},
    LanguageEntry{LanguageId::Norwegian, "Norwegian", "no"},
    LanguageEntry{LanguageId::Polish, "Polish", "pl"},
    LanguageEntry{LanguageId::Portuguese, "Portuguese", "pt"},
    LanguageEntry{LanguageId::Romanian, "Romanian", "ro"},
    LanguageEntry{LanguageId::Slovak, "Slovak", "sk"},
    LanguageEntry{LanguageId::Slovenian, "Slovenian", "sl"},
    LanguageEntry{LanguageId::Spanish, "Spanish", "es"},
    LanguageEntry{LanguageId::Russian, "Russian", "ru"},
    LanguageEntry{LanguageId::Swedish, "Swedish", "sv"},
    LanguageEntry{LanguageId::Thai, "Thai", "th"},
    LanguageEntry{LanguageId::Turkish, "Turkish", "tr"},
    LanguageEntry{LanguageId::Ukrainian, "Ukrainian", "uk"},
    LanguageEntry{LanguageId::Vietnamese, "Vietnamese", "vi"},
    LanguageEntry{LanguageId::Belarusian, "Belarusian", "be"},
    LanguageEntry{LanguageId::Kazakh, "Kazakh", "kk"},
    LanguageEntry{LanguageId::Georgian, "Georgian", "ka"},
    LanguageEntry{LanguageId::Armenian, "Armenian", "hy"},
    LanguageEntry{LanguageId::Serbian, "Serbian", "sr"},
    LanguageEntry{LanguageId::Croatian, "Croatian", "hr"},
    LanguageEntry{LanguageId::Afrikaans, "Afrikaans", "af"},
    LanguageEntry{LanguageId::Basque, "Basque", "eu"},
    LanguageEntry{LanguageId::Faroese, "Faroese", "fo"},
};

// Holds the override shared by the Device methods, returned by reference so that they can assign
// and reset it. No lock guards it.
std::optional<LanguageId>& Override()
{
    static std::optional<LanguageId> value;
    return value;
}
} // namespace

std::string LanguageName(LanguageId id)
{
    for (const auto& e : kLanguages)
        if (e.id == id)
            return e.name;
    return "Unknown";
}

LanguageId LanguageFromIsoCode(std::string_view code)
{
    std::string lower;
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    for (char c : code)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Norwegian has separate codes for its two written forms, while the table has one row, so
    // "nb_NO" and "nn_NO" both end as Norwegian.
    if (lower == "nb" || lower == "nn")
        lower = "no";
    if (lower.empty())
        return LanguageId::Unknown;
    for (const auto& e : kLanguages)
        if (lower == e.iso)
            return e.id;
    return LanguageId::Unknown;
}

LanguageId LanguageFromLocale(std::string_view locale)
{
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return LanguageId::Unknown;
    // language[_territory][.codeset][@modifier]
    auto end = locale.find_first_of("_.@-");
    // "pt_BR.UTF-8" is cut at index 2 and gives "pt". With no separator, as in "en", end is npos
    // and substr keeps the whole name.
    return LanguageFromIsoCode(locale.substr(0, end));
}

LanguageId Device::Language()
{
    if (Override())
        return *Override();
    // The first variable that is set and not empty decides, even when it names no known language:
    // LC_ALL=C with LANG=ru_RU.UTF-8 gives Unknown, not Russian.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return LanguageFromLocale(value);
    }
    return LanguageId::Unknown;
}

void Device::SetLanguageOverride(LanguageId id)
{
    // Unknown counts as an override too and hides the environment; ClearLanguageOverride() is the
    // way back to it.
    Override() = id;
}

void Device::ClearLanguageOverride()
{
    Override().reset();
}

} // namespace engine
