#pragma once

#include <string>
#include <string_view>

namespace engine {

// Letter-case conversion of whole texts, one UTF-16 code unit at a time, the way the game's
// languages expect: Latin (Basic, Latin-1, Extended-A, Extended Additional), Greek, Cyrillic
// (with its supplement), Armenian and fullwidth Latin letters change case; everything else is
// kept. The mapping is the language-neutral one, which is also the English and Russian one;
// language-specific rules such as the Turkish dotted i are not applied.
class TextCase
{
public:
    static char16_t ToUpper(char16_t c);
    static char16_t ToLower(char16_t c);

    static std::u16string ToUpper(std::u16string_view text);
    static std::u16string ToLower(std::u16string_view text);
    // UTF-8 in and out.
    static std::string ToUpper(std::string_view text);
    static std::string ToLower(std::string_view text);
};

} // namespace engine
