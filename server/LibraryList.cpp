/*
 * Turns a JSON text into a vector of packs in one streaming pass, without building a document
 * tree. The parser calls the reader's handlers token by token; the nesting depth, 0 outside, 1 in
 * the array and 2 in an object, decides which tokens are acceptable, and a handler that returns
 * false ends the parse. An object's strings gather in a scratch pack, which joins the result once
 * its closing brace passes the checks. A failed parse yields one reason and no packs, even when
 * earlier objects were sound.
 */
#include "server/LibraryList.h"

#include "server/Validation.h"
#include "wire/StatsWire.h"

#include <nlohmann/json.hpp>

namespace stats {

namespace {

// A SAX reader accepting exactly [ {"key": "string", ...}, ... ].
class LibrarySax
{
public:
    using Json = nlohmann::json;

    std::vector<LibraryNames> libraries;
    std::string error;

    bool null() { return WrongValue(); }
    bool boolean(bool) { return WrongValue(); }
    bool number_integer(Json::number_integer_t) { return WrongValue(); }
    bool number_unsigned(Json::number_unsigned_t) { return WrongValue(); }
    bool number_float(Json::number_float_t, const std::string&) { return WrongValue(); }
    bool binary(Json::binary_t&) { return WrongValue(); }

    bool string(std::string& value)
    {
        // Depth never exceeds 2, so this turns away strings at the top level or directly in the
        // array.
        if (m_Depth != 2)
            return WrongValue();
        std::string* target = nullptr;
        int bit = 0;
        if (m_Key == wire::LibraryId) {
            target = &m_Current.id;
            bit = 1;
        } else if (m_Key == wire::NameEn) {
            target = &m_Current.nameEn;
            bit = 2;
        } else if (m_Key == wire::NameRu) {
            target = &m_Current.nameRu;
            bit = 4;
        }
        // An unknown key leaves `target` null: its string is dropped, and repeating it is no
        // error.
        if (target) {
            if (m_Seen & bit)
                return Fail(ItemPrefix() + "field " + m_Key + " appears more than once");
            m_Seen |= bit;
            *target = std::move(value);
        }
        return true;
    }

    bool start_object(size_t)
    {
        if (m_Depth != 1)
            return Fail(m_Depth == 0 ? "json must be an array of objects"
                                     : ItemPrefix() + "fields must be strings");
        // Tested at the opening brace, so an object past the limit is refused before its fields
        // are read.
        if (libraries.size() >= MaxLibrariesPerRequest)
            return Fail("json holds more than " + std::to_string(MaxLibrariesPerRequest) + " packs");
        ++m_Depth;
        m_Current = {};
        m_Seen = 0;
        return true;
    }

    bool key(std::string& name)
    {
        m_Key = std::move(name);
        return true;
    }

    bool end_object()
    {
        --m_Depth;
        struct Required
        {
            const char* name;
            int bit;
        };
        // The bits are those string() sets: with only L_ID and name_ru seen, m_Seen is 1 | 4 = 5,
        // and 5 & 2 is 0, so name_en is reported missing. An empty string counts as present.
        for (Required field :
             {Required{wire::LibraryId, 1}, Required{wire::NameEn, 2}, Required{wire::NameRu, 4}}) {
            if (!(m_Seen & field.bit))
                return Fail(ItemPrefix() + "missing field " + field.name);
        }
        if (auto why = CheckId(wire::LibraryId, m_Current.id))
            return Fail(ItemPrefix() + *why);
        // Comes after the checks because ItemPrefix() uses the current size as the item's
        // zero-based number.
        libraries.push_back(std::move(m_Current));
        return true;
    }

    bool start_array(size_t)
    {
        if (m_Depth != 0)
            return Fail(m_Depth == 1 ? "json must be an array of objects"
                                     : ItemPrefix() + "fields must be strings");
        ++m_Depth;
        return true;
    }

    bool end_array()
    {
        --m_Depth;
        return true;
    }

    bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception&)
    {
        // The library's message quotes the offending input; the reason names the place instead.
        return Fail("json is not valid JSON (at byte " + std::to_string(position) + ")");
    }

private:
    bool WrongValue()
    {
        if (m_Depth < 2)
            return Fail("json must be an array of objects");
        return Fail(ItemPrefix() + "field " + m_Key + " must be a string");
    }

    bool Fail(std::string why)
    {
        // The first reason wins; a later failure cannot overwrite it.
        if (error.empty())
            error = std::move(why);
        return false;
    }

    std::string ItemPrefix() const { return "json item " + std::to_string(libraries.size()) + ": "; }

    int m_Depth = 0;
    std::string m_Key;
    LibraryNames m_Current;
    int m_Seen = 0;
};

} // namespace

std::optional<std::vector<LibraryNames>> LibraryList::Parse(std::string_view json, std::string& error)
{
    LibrarySax sax;
    bool ok = nlohmann::json::sax_parse(json.begin(), json.end(), &sax);
    if (!ok) {
        error = sax.error.empty() ? "json is not valid JSON" : sax.error;
        return std::nullopt;
    }
    return std::move(sax.libraries);
}

} // namespace stats
