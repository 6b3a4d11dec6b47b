/*
 * Changes letter case one UTF-16 unit at a time, using fixed ranges for Latin, Greek, Cyrillic,
 * Armenian and fullwidth letters. Each unit maps to exactly one unit, so the UTF-16 length never
 * changes, and units outside the ranges, surrogates included, come back as they are. The UTF-8
 * overloads convert to UTF-16, map and convert back.
 */
#include "engine/ui/TextCase.h"

#include "engine/ui/Utf8.h"

namespace engine {

namespace {

constexpr bool In(char16_t c, char16_t first, char16_t last)
{
    return c >= first && c <= last;
}
constexpr bool Even(char16_t c)
{
    return (c & 1) == 0;
}
constexpr char16_t Shift(char16_t c, int delta)
{
    return static_cast<char16_t>(static_cast<int>(c) + delta);
}

} // namespace

char16_t TextCase::ToUpper(char16_t c)
{
    if (c < 0x80)
        return In(c, u'a', u'z') ? Shift(c, -32) : c;
    // The division sign 0x00F7 lies among the small letters; shifting it would turn it into the
    // multiplication sign 0x00D7.
    if (In(c, 0x00E0, 0x00FE) && c != 0x00F7)
        return Shift(c, -32);
    if (c == 0x00FF)
        return 0x0178;
    if (c == 0x00B5)
        return 0x039C;
    if (In(c, 0x0100, 0x017F)) {
        // Dotless i and long s share their capitals with plain i and s, so lowering the result
        // gives the plain letter, not the original.
        if (c == 0x0131)
            return u'I';
        if (c == 0x017F)
            return u'S';
        // Here capitals and small letters alternate with the capital on the even code: 0x0101
        // becomes 0x0100.
        if (In(c, 0x0100, 0x012F) || In(c, 0x0132, 0x0137) || In(c, 0x014A, 0x0177))
            return Even(c) ? c : Shift(c, -1);
        // In these stretches the capital is on the odd code instead, so 0x013A becomes 0x0139.
        // Mixing up the two groups would pair neighbouring letters wrongly.
        if (In(c, 0x0139, 0x0148) || In(c, 0x0179, 0x017E))
            return Even(c) ? Shift(c, -1) : c;
        return c;
    }
    if (In(c, 0x03B1, 0x03CB) && c != 0x03C2)
        return Shift(c, -32);
    // Final sigma has the same capital as the ordinary one; ToLower gives 0x03C3 for it and never
    // the final form.
    if (c == 0x03C2)
        return 0x03A3;
    if (c == 0x03AC)
        return 0x0386;
    // The accented Greek vowels lie at irregular distances from their capitals, hence the separate
    // shifts of 37 and 63 and the single cases.
    if (In(c, 0x03AD, 0x03AF))
        return Shift(c, -37);
    if (c == 0x03CC)
        return 0x038C;
    if (In(c, 0x03CD, 0x03CE))
        return Shift(c, -63);
    if (In(c, 0x0430, 0x044F))
        return Shift(c, -32);
    if (In(c, 0x0450, 0x045F))
        return Shift(c, -80);
    if (In(c, 0x0460, 0x0481) || In(c, 0x048A, 0x04BF) || In(c, 0x04D0, 0x052F))
        return Even(c) ? c : Shift(c, -1);
    if (In(c, 0x04C1, 0x04CE))
        return Even(c) ? Shift(c, -1) : c;
    // This letter's capital sits just before the alternating range, at 0x04C0, so parity can't
    // find it.
    if (c == 0x04CF)
        return 0x04C0;
    if (In(c, 0x0561, 0x0586))
        return Shift(c, -48);
    if (In(c, 0x1E00, 0x1E95) || In(c, 0x1EA0, 0x1EFF))
        return Even(c) ? c : Shift(c, -1);
    if (In(c, 0xFF41, 0xFF5A))
        return Shift(c, -32);
    return c;
}

char16_t TextCase::ToLower(char16_t c)
{
    if (c < 0x80)
        return In(c, u'A', u'Z') ? Shift(c, 32) : c;
    // Skips the multiplication sign, as ToUpper skips the division sign.
    if (In(c, 0x00C0, 0x00DE) && c != 0x00D7)
        return Shift(c, 32);
    if (In(c, 0x0100, 0x017F)) {
        if (c == 0x0130)
            return u'i';
        if (In(c, 0x0100, 0x012F) || In(c, 0x0132, 0x0137) || In(c, 0x014A, 0x0177))
            return Even(c) ? Shift(c, 1) : c;
        // The small form of this capital lies in the Latin-1 block, outside the alternating pairs.
        if (c == 0x0178)
            return 0x00FF;
        if (In(c, 0x0139, 0x0148) || In(c, 0x0179, 0x017E))
            return Even(c) ? c : Shift(c, 1);
        return c;
    }
    if (In(c, 0x0391, 0x03AB) && c != 0x03A2)
        return Shift(c, 32);
    if (c == 0x0386)
        return 0x03AC;
    if (In(c, 0x0388, 0x038A))
        return Shift(c, 37);
    if (c == 0x038C)
        return 0x03CC;
    if (In(c, 0x038E, 0x038F))
        return Shift(c, 63);
    if (In(c, 0x0410, 0x042F))
        return Shift(c, 32);
    if (In(c, 0x0400, 0x040F))
        return Shift(c, 80);
    if (In(c, 0x0460, 0x0481) || In(c, 0x048A, 0x04BF) || In(c, 0x04D0, 0x052F))
        return Even(c) ? Shift(c, 1) : c;
    if (In(c, 0x04C1, 0x04CE))
        return Even(c) ? c : Shift(c, 1);
    if (c == 0x04C0)
        return 0x04CF;
    if (In(c, 0x0531, 0x0556))
        return Shift(c, 48);
    // One way only: ToUpper leaves 0x00DF unchanged, since its usual capital form "SS" would need
    // two units.
    if (c == 0x1E9E)
        return 0x00DF;
    if (In(c, 0x1E00, 0x1E95) || In(c, 0x1EA0, 0x1EFF))
        return Even(c) ? Shift(c, 1) : c;
    if (In(c, 0xFF21, 0xFF3A))
        return Shift(c, 32);
    return c;
}

std::u16string TextCase::ToUpper(std::u16string_view text)
{
    std::u16string out(text);
    for (auto& c : out)
        c = ToUpper(c);
    return out;
}

std::u16string TextCase::ToLower(std::u16string_view text)
{
    std::u16string out(text);
    for (auto& c : out)
        c = ToLower(c);
    return out;
}

std::string TextCase::ToUpper(std::string_view text)
{
    return Utf8::FromUtf16(ToUpper(Utf8::ToUtf16(text)));
}

std::string TextCase::ToLower(std::string_view text)
{
    return Utf8::FromUtf16(ToLower(Utf8::ToUtf16(text)));
}

} // namespace engine
