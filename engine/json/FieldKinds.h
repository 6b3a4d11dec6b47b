#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// What the record mapper, the compact writer and the items reader agree on about a record's
// fields. A record lists its fields once, in MapFields, and every one of them walks that list:
// - names are plain identifiers (letters, digits, underscores), written as they are and never
//   escaped, each at most once per record;
// - fields are written in the order MapFields lists them;
// - on reading, a key is matched to a field name exactly, keys without a field are ignored, an
//   absent field keeps its value, and a later duplicate key wins.
namespace engine::json {

template <class T> inline constexpr bool kIsVector = false;
template <class T, class A> inline constexpr bool kIsVector<std::vector<T, A>> = true;

template <class T> inline constexpr bool kIsOptional = false;
template <class T> inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T> inline constexpr bool kIsShared = false;
template <class T> inline constexpr bool kIsShared<std::shared_ptr<T>> = true;

// Whether a field name follows the rule above; the visitors check it in debug builds.
constexpr bool IsFieldName(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

} // namespace engine::json
