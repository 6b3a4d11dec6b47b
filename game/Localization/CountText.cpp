/*
 * Writes integers with a language's thousands grouping and rewrites plural fields in a message
 * into the one word form that fits a count. ChoosePluralForms scans the text once, cuts a field
 * into forms with SplitForms, reads the count back out of the argument's string with CountIn and
 * lets PluralForm pick the index. Text outside a well-formed plural field is copied through, so
 * the result still has its plain placeholders and doubled braces for a later formatting step. No
 * state is kept between calls.
 */
#include "game/Localization/CountText.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view PluralTag = ":plural|";
// A no-break space keeps a grouped number on one line.
constexpr std::string_view RussianGroupSeparator = "\xC2\xA0";

// Non-digits are skipped, so "12,345" and "12 345" both give 12345. Only a '-' in first place
// makes the count negative, which is where Number writes it.
std::optional<int64_t> CountIn(const std::string& text)
{
    int64_t value = 0;
    bool digits = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            continue;
        digits = true;
        // Tested before the multiplication: at or below this limit, value * 10 + 9 still fits in
        // an int64.
        if (value > (INT64_MAX - 9) / 10)
            return value; // far beyond any plural rule's reach
        value = value * 10 + (c - '0');
    }
    if (!digits)
        return std::nullopt;
    return text.starts_with('-') ? -value : value;
}

// There is at least one form, even for empty text, so the caller may use size() - 1 as an index.
// The views point into the caller's text and must not outlive it.
std::vector<std::string_view> SplitForms(std::string_view forms)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t bar = forms.find('|', start);
        out.push_back(
            forms.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            return out;
        start = bar + 1;
    }
}

} // namespace

std::string CountText::Number(int64_t value, LanguageId language)
{
    const bool negative = value < 0;
    // The magnitude as unsigned, so that the lowest value has one too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    const bool russian = language == LanguageId::Russian;
    std::string_view separator = russian ? RussianGroupSeparator : std::string_view(",");
    const size_t minimumToGroup = russian ? 5 : 4;
    std::string out;
    if (digits.size() >= minimumToGroup) {
        for (size_t i = 0; i < digits.size(); ++i) {
            // A separator precedes a digit when the digits left, this one included, are a multiple
            // of three: in 12345 that is at i = 2, giving 12,345. Without i > 0, 123456 would
            // start with a separator.
            if (i > 0 && (digits.size() - i) % 3 == 0)
                out += separator;
            out += digits[i];
        }
    } else {
        out = digits;
    }
    return negative ? "-" + out : out;
}

size_t CountText::PluralForm(int64_t count, size_t forms)
{
    if (forms == 0)
        return 0;
    const uint64_t n = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    if (forms == 2)
        return n == 1 ? 0 : 1;
    if (forms == 3) {
        // 1 and 21 give form 0, 3 and 22 give form 1; 0, 5, 11 and 12 to 14 give form 2.
        const uint64_t last = n % 10, lastTwo = n % 100;
        if (last == 1 && lastTwo != 11)
            return 0;
        if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
            return 1;
        return 2;
    }
    return forms - 1;
}

std::string CountText::ChoosePluralForms(const std::string& text, const std::vector<std::string>& args)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('{', i);
        if (open == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        // A doubled brace is a literal one; fmt reads it later.
        if (open + 1 < text.size() && text[open + 1] == '{') {
            out.append(text, i, open + 2 - i);
            i = open + 2;
            continue;
        }
        size_t digitsEnd = open + 1;
        while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9')
            ++digitsEnd;
        size_t close = text.find('}', open);
        // The difference counts the brace too, so an index has one to three digits. The closing
        // brace must come before the next opening one, so a field cannot contain another
        // placeholder.
        const bool plural = digitsEnd > open + 1 && digitsEnd - open <= 4 && close != std::string::npos &&
                            std::string_view(text).substr(digitsEnd, PluralTag.size()) == PluralTag &&
                            text.find('{', open + 1) > close;
        if (!plural) {
            // Just the brace is copied; the characters after it are scanned as ordinary text.
            out.append(text, i, open + 1 - i);
            i = open + 1;
            continue;
        }
        const size_t index = std::strtoul(text.c_str() + open + 1, nullptr, 10);
        if (index >= args.size()) {
            // Left for the formatter, which reports the missing argument like any other.
            out.append(text, i, close + 1 - i);
            i = close + 1;
            continue;
        }
        out.append(text, i, open - i);
        const size_t formsStart = digitsEnd + PluralTag.size();
        auto forms = SplitForms(std::string_view(text).substr(formsStart, close - formsStart));
        std::optional<int64_t> count = CountIn(args[index]);
        // For "{0} {0:plural|vote|votes}" with the argument "1", the count is 1, the form is 0 and
        // the output is "{0} vote".
        const size_t form = count ? PluralForm(*count, forms.size()) : forms.size() - 1;
        out += forms[form];
        i = close + 1;
    }
    return out;
}
