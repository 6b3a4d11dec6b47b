#pragma once

#include "engine/json/ItemsReader.h"
#include "engine/json/Mapper.h"
#include "wire/StatsWire.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmere::Web {

// Turns arrays of wire records into JSON and back. An array never travels alone: it is the one
// field, Items, of a wrapper object.
class JsonHelper
{
public:
    // What reading a wrapper gave: the records, and one description per item that was left out
    // because it was not a record of the right shape (or of Items itself when it is no array).
    template <class T> struct Items
    {
        std::vector<T> records;
        std::vector<std::string> problems;
    };

    // The records of the wrapper text, in order; none when it has no Items. Null (with `error`
    // set) when the text is not JSON or not an object. An item that is not an object, or has a
    // field of the wrong type, is left out whole and described in `problems`: half a record must
    // never overwrite good data with defaults.
    template <class T> static std::optional<Items<T>> FromJson(const std::string& json, std::string& error)
    {
        typename engine::json::ItemsReader<T>::Result read;
        if (!engine::json::ItemsReader<T>::Read(json, wire::Items, read, error))
            return std::nullopt;
        return Items<T>{std::move(read.records), std::move(read.problems)};
    }

    // The same reading, handing each record and each item left out to `sink` as it is read instead
    // of keeping them: for a reader that keeps only what it needs of a response of any size.
    template <class T>
    static bool FromJson(std::string_view json, typename engine::json::ItemsReader<T>::Sink& sink,
                         std::string& error)
    {
        return engine::json::ItemsReader<T>::ReadEach(json, wire::Items, sink, error);
    }

    // The compact text of a wrapper holding the array: {"Items":[...]} with no white space.
    template <class T> static std::string ToJson(const std::vector<T>& array) { return ToJson(array, false); }
    template <class T> static std::string ToJson(const std::vector<T>& array, bool prettyPrint)
    {
        Wrapper<T> wrapper;
        wrapper.Items = array;
        return engine::json::ToJson(wrapper, prettyPrint);
    }

    // Removes every {"Items": and then the last character: compact wrapper text becomes the bare
    // array.
    static std::string FixToJson(const std::string& json);

private:
    // The one field of the wrapper object. Reading fills the same shape, item by item
    // (ItemsReader), so that each item is judged on its own.
    template <class T> struct Wrapper
    {
        std::optional<std::vector<T>> Items;
        template <class V> void MapFields(V& v) { v.Field(wire::Items, Items); }
    };
};

} // namespace Quillmere::Web
