#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace stats {

// The longest pack or round ID the service accepts, in bytes of UTF-8.
inline constexpr size_t MaxIdBytes = 128;
// The most packs one update_libraries request may name.
inline constexpr size_t MaxLibrariesPerRequest = 10000;
// The longest pack name update_libraries stores, in bytes of UTF-8.
inline constexpr size_t MaxNameBytes = 256;
// The largest request body the service reads.
inline constexpr size_t MaxBodyBytes = 1024 * 1024;

// Well-formed UTF-8 as the standard defines it: no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Why `value` cannot serve as a pack or round ID, as one line naming `field`; nothing when it can.
std::optional<std::string> CheckId(std::string_view field, std::string_view value);

} // namespace stats
