#pragma once

#include "game/Common/FontCase.h"

#include "engine/ui/Color.h"

#include <span>
#include <string>

// Wraps texts in the rich-text tags that labels read: per-character colours, one colour, a
// relative size, another font; each optionally changes the letter case first. Texts are UTF-8 at
// the boundary and walked as UTF-16 code units inside, which is how characters are counted.
// Stateless: every operation is a pure function of its arguments.
class Colorator
{
public:
    Colorator() = delete;

    // Every non-blank character in its own colour tag, the colours taken from `colors` in turn;
    // with `applyQuotes`, a double quotation mark before the character at the first position and
    // after the character at the last position, inside their tags. White space is copied bare
    // and does not advance the colour cycle. A surrogate pair stays whole in one tag, with the
    // colour of its first unit, and advances the cycle by its two units.
    //
    // The colour list must not be empty as soon as the text has a non-blank character: such a
    // call logs an error and returns the text after its case step, without any markup.
    static std::string ColorSequence(const std::string& str, std::span<const engine::Color> colors,
                                     FontCase fontCase, bool applyQuotes);
    // The whole text in one colour tag.
    static std::string ColorString(const std::string& str, engine::Color color, FontCase fontCase);
    // The whole text in one size tag; the size is in percent of the label's normal size.
    static std::string FontSize(const std::string& str, float size, FontCase fontCase);
    // The whole text in one font tag.
    static std::string Font(const std::string& str, const std::string& font, FontCase fontCase);

    // The six upper-case hexadecimal digits of red, green and blue; alpha is ignored. Each channel
    // is multiplied by 255, rounded to the nearest integer (an exact half to the even neighbour)
    // and clamped to 0..255.
    static std::string Hex(engine::Color color);
    // A size as the size tag writes it: general notation, at most seven significant digits, with
    // a decimal point whatever the language.
    static std::string SizeText(float size);
    // Unicode white space: the space separators, tab, line feed, vertical tab, form feed, carriage
    // return, next line, line separator and paragraph separator.
    static bool IsWhiteSpace(char16_t c);
};
