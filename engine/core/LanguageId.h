#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The platform's system-language code. English and Russian carry the codes the game's content
// and saves use (10 and 30); the other languages a locale can name have codes of our own.
enum class LanguageId : int32_t
{
    Unknown = 0,
    Arabic = 1,
    Bulgarian = 2,
    Catalan = 3,
    Chinese = 4,
    Czech = 5,
    Danish = 6,
    Dutch = 7,
    Estonian = 8,
    Finnish = 9,
    English = 10,
    French = 11,
    German = 12,
    Greek = 13,
    Hebrew = 14,
    Hungarian = 15,
    Icelandic = 16,
    Indonesian = 17,
    Italian = 18,
    Japanese = 19,
    Korean = 20,
    Latvian = 21,
    Lithuanian = 22,
    Norwegian = 23,
    Polish = 24,
    Portuguese = 25,
    Romanian = 26,
    Slovak = 27,
    Slovenian = 28,
    Spanish = 29,
    Russian = 30,
    Swedish = 31,
    Thai = 32,
    Turkish = 33,
    Ukrainian = 34,
    Vietnamese = 35,
    Belarusian = 36,
    Kazakh = 37,
    Georgian = 38,
    Armenian = 39,
    Serbian = 40,
    Croatian = 41,
    Afrikaans = 42,
    Basque = 43,
    Faroese = 44,
};

// "English", "Russian", ...; "Unknown" for codes without a name.
std::string LanguageName(LanguageId id);
// The language of an ISO 639-1 code ("ru", "en"); Unknown when the code names none we know.
LanguageId LanguageFromIsoCode(std::string_view code);
// The language a POSIX locale name stands for: "ru_RU.UTF-8" is Russian; "C", "POSIX" and the
// empty name are Unknown.
LanguageId LanguageFromLocale(std::string_view locale);

// The device's language, from the locale environment (LC_ALL, then LC_MESSAGES, then LANG), unless
// an override is set (the --lang option).
class Device
{
public:
    static LanguageId Language();
    static void SetLanguageOverride(LanguageId id);
    static void ClearLanguageOverride();
};

} // namespace engine
