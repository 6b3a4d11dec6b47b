#pragma once

#include <string>
#include <string_view>

namespace engine {

namespace detail {
template <class T> constexpr std::string_view RawTypeName()
{
    return __PRETTY_FUNCTION__;
}

// Extracts "T" from the compiler's signature text of RawTypeName<T>().
constexpr std::string_view ExtractTypeName(std::string_view raw)
{
    // g++: "... [with T = Ns::Type; std::string_view = ...]"; clang: "... [T = Ns::Type]".
    auto start = raw.find("T = ");
    if (start == std::string_view::npos)
        return raw;
    start += 4;
    auto end = raw.find_first_of(";]", start);
    return raw.substr(start, end - start);
}
} // namespace detail

// The namespace-qualified name of T, e.g. "Quillmere::Settings::Settings".
template <class T> std::string FullTypeName()
{
    return std::string(detail::ExtractTypeName(detail::RawTypeName<T>()));
}

// The name of T without its namespaces, e.g. "Settings".
template <class T> std::string ShortTypeName()
{
    std::string full = FullTypeName<T>();
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

} // namespace engine
