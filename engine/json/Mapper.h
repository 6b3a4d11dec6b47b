#pragma once

#include "engine/json/CompactWriter.h"
#include "engine/json/FieldKinds.h"

#include <nlohmann/json.hpp>

#include <cassert>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The record mapper: writes a record's fields as a JSON object in field order and fills a record
// from one. A record lists its fields once, for both directions:
//
//     template <class V> void MapFields(V& v) { v.Field("L_ID", L_ID); v.Field("votes_A", votes_A); }
//
// Supported field types: bool, integers, floats, strings, enums (as their integer), nested
// records, std::vector, std::optional and std::shared_ptr of any of these, and raw Json values
// (kept as they are, for callers that judge them piece by piece). The rules for field names and
// order, shared with the compact writer and the items reader, are in FieldKinds.h.
namespace engine::json {

using Json = nlohmann::ordered_json;

// The outcome of a read. A parse failure (not JSON, or not an object at the top) leaves the
// record untouched; field problems (a value of the wrong type) leave that field at its default.
struct ReadResult
{
    bool ok = true;
    std::string error;
    std::vector<std::string> problems;

    explicit operator bool() const { return ok; }
    bool Clean() const { return ok && problems.empty(); }
    // "error" for a parse failure, else the problems joined by "; ", else empty.
    std::string Describe() const;
};

// Reads an integer of type I from a JSON number; false (and `out` untouched) when the value is not
// an integer or out of I's range.
template <class I> bool ReadInteger(const Json& json, I& out)
{
    if (json.is_number_unsigned()) {
        auto v = json.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<I>::max()))
            return false;
        out = static_cast<I>(v);
        return true;
    }
    if (json.is_number_integer()) {
        auto v = json.get<int64_t>();
        if constexpr (std::is_signed_v<I>) {
            if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<I>::max()))
                return false;
        } else {
            if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<I>::max()))
                return false;
        }
        out = static_cast<I>(v);
        return true;
    }
    return false;
}

namespace detail {

template <class T> Json ToValue(const T& value);

struct Writer
{
    Json object = Json::object();
    template <class T> void Field(const char* name, const T& value)
    {
        assert(IsFieldName(name));
        object[name] = ToValue(value);
    }
};

template <class T> Json ToValue(const T& value)
{
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (kIsVector<T>) {
        Json array = Json::array();
        for (const auto& item : value)
            array.push_back(ToValue(item));
        return array;
    } else if constexpr (kIsOptional<T> || kIsShared<T>) {
        if (!value)
            return nullptr;
        return ToValue(*value);
    } else {
        Writer w;
        const_cast<T&>(value).MapFields(w);
        return std::move(w.object);
    }
}

template <class T>
bool FromValue(const Json& json, T& out, const std::string& path, std::vector<std::string>& problems);

struct Reader
{
    const Json& object;
    const std::string& path;
    std::vector<std::string>& problems;

    template <class T> void Field(const char* name, T& member)
    {
        auto it = object.find(name);
        if (it == object.end())
            return;
        std::string fieldPath = path.empty() ? std::string(name) : path + "." + name;
        FromValue(*it, member, fieldPath, problems);
    }
};

template <class T>
bool FromValue(const Json& json, T& out, const std::string& path, std::vector<std::string>& problems)
{
    auto fail = [&](const char* expected) {
        problems.push_back(path + ": expected " + expected + ", found " + json.type_name());
        return false;
    };
    if constexpr (std::is_same_v<T, Json>) {
        out = json;
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean())
            return fail("a boolean");
        out = json.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!ReadInteger(json, raw))
            return fail("an integer");
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (!ReadInteger(json, out))
            return fail("an integer in range");
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!json.is_number())
            return fail("a number");
        out = static_cast<T>(json.get<double>());
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string())
            return fail("a string");
        out = json.get<std::string>();
        return true;
    } else if constexpr (kIsVector<T>) {
        if (!json.is_array())
            return fail("an array");
        T result;
        size_t index = 0;
        for (const auto& item : json) {
            typename T::value_type element{};
            if (FromValue(item, element, path + "[" + std::to_string(index) + "]", problems))
                result.push_back(std::move(element));
            ++index;
        }
        out = std::move(result);
        return true;
    } else if constexpr (kIsOptional<T>) {
        if (json.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type value{};
        if (!FromValue(json, value, path, problems))
            return false;
        out = std::move(value);
        return true;
    } else if constexpr (kIsShared<T>) {
        if (json.is_null()) {
            out.reset();
            return true;
        }
        auto value = std::make_shared<typename T::element_type>();
        if (!FromValue(json, *value, path, problems))
            return false;
        out = std::move(value);
        return true;
    } else {
        if (!json.is_object())
            return fail("an object");
        Reader r{json, path, problems};
        out.MapFields(r);
        return true;
    }
}

std::string Dump(const Json& json, bool indented);
// Parses text; on failure returns a discarded value and fills `error` with the reason and position.
Json Parse(std::string_view text, std::string& error);

} // namespace detail

// The record's JSON text: compact (no white space at all) or indented.
template <class T> std::string ToJson(const T& record, bool indented = false)
{
    if (!indented)
        return CompactWriter::Write(record);
    return detail::Dump(detail::ToValue(record), true);
}

template <class T> Json ToJsonValue(const T& record)
{
    return detail::ToValue(record);
}

// Fills `record` from `text`. Unknown keys are ignored and absent fields keep their values.
template <class T> ReadResult FromJson(std::string_view text, T& record)
{
    ReadResult result;
    Json json = detail::Parse(text, result.error);
    if (json.is_discarded()) {
        result.ok = false;
        return result;
    }
    if (!json.is_object()) {
        result.ok = false;
        result.error = std::string("the top level is ") + json.type_name() + ", not an object";
        return result;
    }
    const std::string root;
    detail::Reader reader{json, root, result.problems};
    record.MapFields(reader);
    return result;
}

// Fills `record` from a value already parsed (an item of an array the caller walks itself). A value
// that is not an object is a problem, as is a field of the wrong type; problems are described under
// `path`.
template <class T> ReadResult FromJsonValue(const Json& value, T& record, const std::string& path = {})
{
    ReadResult result;
    detail::FromValue(value, record, path, result.problems);
    return result;
}

} // namespace engine::json
