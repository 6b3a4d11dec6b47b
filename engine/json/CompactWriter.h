#pragma once

#include "engine/json/FieldKinds.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <charconv>
#include <string>
#include <type_traits>

namespace engine::json {

// Writes a record as compact JSON text (no white space at all) straight into a string, without
// building a document: serialising many large records at once (the packs a merge of the world
// votes touched) was mostly the building and destroying of a tree of small values. This is the
// record mapper's compact form (ToJson). Strings that need escaping, floating-point numbers and raw
// JSON values are handed to the JSON library itself, so that they come out exactly as it writes
// them.
class CompactWriter
{
public:
    template <class T> static std::string Write(const T& record)
    {
        CompactWriter writer;
        writer.Value(record);
        return std::move(writer.m_Out);
    }

    // The record mapper's field visitor.
    template <class M> void Field(const char* name, const M& member)
    {
        assert(IsFieldName(name));
        m_Out += m_First ? "\"" : ",\"";
        m_First = false;
        m_Out += name;
        m_Out += "\":";
        Value(member);
    }

private:
    using Json = nlohmann::ordered_json;

    template <class T> void Value(const T& value)
    {
        if constexpr (std::is_same_v<T, Json>) {
            m_Out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
        } else if constexpr (std::is_same_v<T, bool>) {
            m_Out += value ? "true" : "false";
        } else if constexpr (std::is_enum_v<T>) {
            Integer(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_integral_v<T>) {
            Integer(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            m_Out += Json(value).dump();
        } else if constexpr (std::is_same_v<T, std::string>) {
            String(value);
        } else if constexpr (kIsVector<T>) {
            m_Out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first)
                    m_Out += ',';
                first = false;
                Value(item);
            }
            m_Out += ']';
        } else if constexpr (kIsOptional<T> || kIsShared<T>) {
            if (value)
                Value(*value);
            else
                m_Out += "null";
        } else {
            bool outer = m_First;
            m_First = true;
            m_Out += '{';
            // The field lists take the record as non-const; they only read it here.
            const_cast<T&>(value).MapFields(*this);
            m_Out += '}';
            m_First = outer;
        }
    }

    template <class I> void Integer(I value)
    {
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_Out.append(buffer, result.ptr);
    }

    void String(const std::string& value)
    {
        // Printable ASCII other than the quote and the backslash is written as it is, which is
        // what the library does; anything else takes its own escaping and UTF-8 handling.
        for (unsigned char c : value)
            if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
                m_Out += Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
                return;
            }
        m_Out += '"';
        m_Out += value;
        m_Out += '"';
    }

    std::string m_Out;
    bool m_First = true;
};

} // namespace engine::json
