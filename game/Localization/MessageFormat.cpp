/*
 * Copies a message from left to right, replacing numbered placeholders with values and doubled
 * braces with single ones. The first malformed or unmatched placeholder ends the work with an
 * error that gives its position.
 */
#include "game/Localization/MessageFormat.h"

namespace {

MessageFormat::Result Refused(std::string why)
{
    MessageFormat::Result result;
    result.error = std::move(why);
    return result;
}

// Offsets count from zero, the reported position from one.
std::string At(size_t offset)
{
    return " at byte " + std::to_string(offset + 1);
}

} // namespace

MessageFormat::Result MessageFormat::Apply(std::string_view text, const std::vector<std::string>& values)
{
    Result result;
    result.text.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c != '{' && c != '}') {
            size_t next = text.find_first_of("{}", i);
            if (next == std::string_view::npos)
                next = text.size();
            result.text.append(text.substr(i, next - i));
            i = next;
            continue;
        }
        // Pairs are handled before placeholders, so "{{0}}" comes out as "{0}" and takes no value.
        if (i + 1 < text.size() && text[i + 1] == c) {
            result.text.push_back(c);
            i += 2;
            continue;
        }
        if (c == '}')
            return Refused("'}'" + At(i) + " closes no placeholder");
        size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos)
            return Refused("'{'" + At(i) + " is never closed");
        std::string_view inside = text.substr(i + 1, close - i - 1);
        // Both "{}" and "{0:x}" stop here, which leaves only digits for the loop below.
        if (inside.empty() || inside.find_first_not_of("0123456789") != std::string_view::npos)
            return Refused("'" + std::string(text.substr(i, close - i + 1)) + "'" + At(i) +
                           " is not a plain numbered placeholder such as {0}");
        // Past the values already at the first digit too many, so this never overflows.
        size_t index = 0;
        for (char digit : inside) {
            index = index * 10 + static_cast<size_t>(digit - '0');
            // With three values, "{12}" passes 1 and stops at 12; "{002}" is index 2, the third
            // value.
            if (index >= values.size())
                break;
        }
        if (index >= values.size())
            return Refused("'" + std::string(text.substr(i, close - i + 1)) + "'" + At(i) +
                           " has no value; there are " + std::to_string(values.size()) + " values");
        // The value is appended as it is and not scanned again, so braces inside it have no
        // effect.
        result.text.append(values[index]);
        i = close + 1;
    }
    // Set only once the whole text is through; a refusal returns a fresh result without the
    // partial text.
    result.ok = true;
    return result;
}
