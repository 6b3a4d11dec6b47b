#include "game/Common/Colorator.h"

#include "engine/core/Log.h"
#include "engine/ui/TextCase.h"
#include "engine/ui/Utf8.h"

#include <fmt/format.h>

#include <cmath>

namespace {

std::u16string ApplyCase(const std::string& str, FontCase fontCase)
{
    std::u16string text = engine::Utf8::ToUtf16(str);
    switch (fontCase) {
    case FontCase::Upper:
        return engine::TextCase::ToUpper(text);
    case FontCase::Lower:
        return engine::TextCase::ToLower(text);
    case FontCase::None:
        break;
    }
    return text;
}

std::string CaseStep(const std::string& str, FontCase fontCase)
{
    if (fontCase == FontCase::None)
        return str;
    return engine::Utf8::FromUtf16(ApplyCase(str, fontCase));
}

int Channel(float value)
{
    // Single-precision product, as the colour channels are single precision; rint rounds an exact
    // half to the even neighbour under the default rounding mode.
    float scaled = value * 255.0f;
    if (std::isnan(scaled))
        return 0;
    float rounded = std::rint(scaled);
    if (rounded < 0.0f)
        return 0;
    if (rounded > 255.0f)
        return 255;
    return static_cast<int>(rounded);
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

bool Colorator::IsWhiteSpace(char16_t c)
{
    switch (c) {
    case 0x0009: // tab
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return
    case 0x0020: // space
    case 0x0085: // next line
    case 0x00A0: // no-break space
    case 0x1680: // ogham space mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0x202F: // narrow no-break space
    case 0x205F: // medium mathematical space
    case 0x3000: // ideographic space
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A; // en quad .. hair space
    }
}

std::string Colorator::Hex(engine::Color color)
{
    return fmt::format("{:02X}{:02X}{:02X}", Channel(color.r), Channel(color.g), Channel(color.b));
}

std::string Colorator::SizeText(float size)
{
    if (std::isnan(size))
        return "NaN";
    if (std::isinf(size))
        return size > 0 ? "Infinity" : "-Infinity";
    // Seven significant digits of the single-precision value: 66.15f prints as 66.15, not as the
    // double 66.1500015...
    return fmt::format("{:.7G}", static_cast<double>(size));
}

std::string Colorator::ColorSequence(const std::string& str, std::span<const engine::Color> colors,
                                     FontCase fontCase, bool applyQuotes)
{
    std::u16string text = ApplyCase(str, fontCase);
    const size_t n = text.size();

    if (colors.empty()) {
        for (char16_t c : text) {
            if (!IsWhiteSpace(c)) {
                engine::Log::Error("Colorator.ColorSequence: the colour list is empty, so \"" + str +
                                   "\" is returned without colours");
                return engine::Utf8::FromUtf16(text);
            }
        }
        return engine::Utf8::FromUtf16(text);
    }

    std::u16string result;
    result.reserve(n * 20);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = text[i];
        if (IsWhiteSpace(c)) {
            result.push_back(c);
            continue;
        }
        // A surrogate pair is one character on screen; splitting it would write half a character
        // into each tag, so it stays whole and the cycle moves on by both of its units.
        size_t units = (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) ? 2 : 1;
        size_t last = i + units - 1;

        std::u16string piece;
        if (applyQuotes && i == 0)
            piece.push_back(u'"');
        piece.append(text, i, units);
        if (applyQuotes && i != 0 && last == n - 1)
            piece.push_back(u'"');

        result += u"<#";
        result += engine::Utf8::ToUtf16(Hex(colors[k]));
        result += u">";
        result += piece;
        result += u"</color>";

        k = (k + units) % colors.size();
        i = last;
    }
    return engine::Utf8::FromUtf16(result);
}

std::string Colorator::ColorString(const std::string& str, engine::Color color, FontCase fontCase)
{
    return "<#" + Hex(color) + ">" + CaseStep(str, fontCase) + "</color>";
}

std::string Colorator::FontSize(const std::string& str, float size, FontCase fontCase)
{
    return "<size=" + SizeText(size) + "%>" + CaseStep(str, fontCase) + "</size>";
}

std::string Colorator::Font(const std::string& str, const std::string& font, FontCase fontCase)
{
    return "<font=\"" + font + "\">" + CaseStep(str, fontCase) + "</font>";
}
