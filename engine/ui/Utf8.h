#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// UTF-8 at the engine's text boundary. Strings in the engine are UTF-8; code that needs UTF-16
// code-unit semantics converts here. Malformed input never fails: each bad byte reads as U+FFFD.
class Utf8
{
public:
    static constexpr char32_t Replacement = 0xFFFD;

    // Decodes the code point that starts at `pos` and returns it; `length` receives the number of
    // bytes it takes (at least 1, so that a caller always moves on).
    static char32_t Decode(std::string_view text, size_t pos, size_t& length);
    // Appends the UTF-8 form of a code point; surrogates and values past U+10FFFF become U+FFFD.
    static void Append(std::string& out, char32_t codePoint);

    // Number of code points.
    static size_t Length(std::string_view text);

    static std::u16string ToUtf16(std::string_view text);
    // A lone surrogate cannot be written in UTF-8 and becomes U+FFFD.
    static std::string FromUtf16(std::u16string_view text);
};

} // namespace engine
