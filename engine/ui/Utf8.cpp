/*
 * Converts between UTF-8, UTF-16 and code points. Decode does the reading of UTF-8 and Append the
 * writing; Length and ToUtf16 advance by the length that Decode reports, and FromUtf16 joins
 * surrogate pairs before calling Append.
 */
#include "engine/ui/Utf8.h"

namespace engine {

char32_t Utf8::Decode(std::string_view text, size_t pos, size_t& length)
{
    // Set before any check, so each early return moves the caller on by one byte; only a complete,
    // valid sequence raises it. A position at the end also reports 1, so callers must test the
    // position themselves.
    length = 1;
    if (pos >= text.size())
        return Replacement;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80)
        return lead;

    size_t need = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The high bits of the lead byte give the number of bytes that follow, and min is the smallest
    // value that needs that many. For C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29, which is
    // 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        need = 1;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 2;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 3;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return Replacement;
    }
    // The last byte sits at pos + need, so this keeps the loop from reading past the end of a
    // cut-off sequence.
    if (pos + need >= text.size())
        return Replacement;
    for (size_t i = 1; i <= need; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80)
            return Replacement;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return Replacement;
    length = need + 1;
    return cp;
}

void Utf8::Append(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = Replacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // U+1F600 becomes F0 9F 98 80.
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A malformed byte counts as one code point: a three-byte sequence cut down to its first two bytes
// gives 2.
size_t Utf8::Length(std::string_view text)
{
    size_t count = 0;
    for (size_t pos = 0, len = 0; pos < text.size(); pos += len) {
        Decode(text, pos, len);
        ++count;
    }
    return count;
}

std::u16string Utf8::ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for the whole result, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    for (size_t pos = 0, len = 0; pos < text.size(); pos += len) {
        char32_t cp = Decode(text, pos, len);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten bits DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf8::FromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            Append(out, cp);
            // Steps over the low surrogate already used; without it, that half would be read again
            // as a lone one.
            ++i;
        } else {
            Append(out, unit); // a lone surrogate turns into U+FFFD here
        }
    }
    return out;
}

} // namespace engine
