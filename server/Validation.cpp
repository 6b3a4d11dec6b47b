/*
 * Checks identifiers from requests, returning the reason for a refusal as text or nothing when the
 * value is acceptable.
 */
#include "server/Validation.h"

#include <cstdint>

namespace stats {

bool IsValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* end = p + text.size();
    while (p < end) {
        uint8_t c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        size_t length;
        // The allowed range of the second byte depends on the first; this is what rules out
        // overlong forms, surrogates and code points past U+10FFFF.
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        // C0 and C1 are left out because they could only encode values below 0x80, which take a
        // single byte.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // E0 80 80 would be an overlong zero and ED A0 80 the surrogate U+D800; the narrowed
            // ranges refuse both.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // Must precede the reads of p[1] and beyond, which a sequence cut off at the end would put
        // out of bounds.
        if (static_cast<size_t>(end - p) < length)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (size_t i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

std::optional<std::string> CheckId(std::string_view field, std::string_view value)
{
    if (value.empty())
        return std::string(field) + " must not be empty";
    // Counted in bytes, and tested first so that overlong input is not scanned.
    if (value.size() > MaxIdBytes)
        return std::string(field) + " is longer than " + std::to_string(MaxIdBytes) + " bytes";
    if (!IsValidUtf8(value))
        return std::string(field) + " is not valid UTF-8";
    return std::nullopt;
}

} // namespace stats
