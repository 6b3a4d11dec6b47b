#pragma once

#include "engine/json/FieldKinds.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine::json {

// Reads a wrapper object whose one array, under a given key, holds the records of T ({"Items":[...]}
// on the statistics wire), as one pass over the text, without building a document: a response of a
// hundred thousand records would otherwise be held twice over as a tree of small allocations before
// a single record exists. It follows the record mapper's rules for fields (FieldKinds.h): the top
// level must be an object, keys are matched to field names exactly, keys without a field are
// ignored (whatever they hold), an absent field keeps its default, a later duplicate key wins, and
// a value of the wrong type or out of range is described as the mapper describes it. T has fields
// of scalar types only (strings, integers, floating point, bool).
template <class T> class ItemsReader final : public nlohmann::json_sax<nlohmann::ordered_json>
{
public:
    struct Result
    {
        std::vector<T> records;
        // One description per item left out, or of the array's key when it holds no array.
        std::vector<std::string> problems;
    };

    // Where the records go as they are read, one at a time, so that a reader that keeps only some
    // of them needs no memory for the rest. Restart() comes when a later occurrence of the array's
    // key replaces everything read so far (the last duplicate key wins).
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void Record(T&& record) = 0;
        virtual void Problem(std::string&& description) = 0;
        virtual void Restart() = 0;
    };

    // False, with `error` set, when the text is not JSON or its top level is not an object.
    static bool Read(std::string_view text, std::string_view arrayKey, Result& out, std::string& error)
    {
        Collect collect(out);
        return ReadEach(text, arrayKey, collect, error);
    }

    // The same, handing each record and each problem to `sink` as it is read.
    static bool ReadEach(std::string_view text, std::string_view arrayKey, Sink& out, std::string& error)
    {
        ItemsReader reader(out, arrayKey);
        bool parsed = Json::sax_parse(text.begin(), text.end(), &reader);
        if (!parsed) {
            error = reader.m_Error.empty() ? "the text cannot be read as JSON" : reader.m_Error;
            return false;
        }
        if (reader.m_TopLevel != "object") {
            error = "the top level is " + reader.m_TopLevel + ", not an object";
            return false;
        }
        return true;
    }

private:
    using Json = nlohmann::ordered_json;

    class Collect final : public Sink
    {
    public:
        explicit Collect(Result& out) : m_Result(out) {}
        void Record(T&& record) override { m_Result.records.push_back(std::move(record)); }
        void Problem(std::string&& description) override
        {
            m_Result.problems.push_back(std::move(description));
        }
        void Restart() override
        {
            m_Result.records.clear();
            m_Result.problems.clear();
        }

    private:
        Result& m_Result;
    };

    // What one field of T accepts. Each conversion answers whether the value was of its type.
    struct Slot
    {
        void* member = nullptr;
        size_t index = 0;
        const char* expected = "";
        bool (*fromSigned)(void*, int64_t) = nullptr;
        bool (*fromUnsigned)(void*, uint64_t) = nullptr;
        bool (*fromFloat)(void*, double) = nullptr;
        bool (*fromBool)(void*, bool) = nullptr;
        bool (*fromString)(void*, std::string&) = nullptr;
    };

    template <class M> static Slot MakeSlot(M& member, size_t index)
    {
        Slot slot;
        slot.member = &member;
        slot.index = index;
        if constexpr (std::is_same_v<M, std::string>) {
            slot.expected = "a string";
            slot.fromString = [](void* m, std::string& v) {
                *static_cast<std::string*>(m) = std::move(v);
                return true;
            };
        } else if constexpr (std::is_same_v<M, bool>) {
            slot.expected = "a boolean";
            slot.fromBool = [](void* m, bool v) {
                *static_cast<bool*>(m) = v;
                return true;
            };
        } else if constexpr (std::is_integral_v<M>) {
            slot.expected = "an integer in range";
            slot.fromSigned = [](void* m, int64_t v) {
                if constexpr (std::is_signed_v<M>) {
                    if (v < static_cast<int64_t>(std::numeric_limits<M>::min()) ||
                        v > static_cast<int64_t>(std::numeric_limits<M>::max()))
                        return false;
                } else {
                    if (v < 0 ||
                        static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<M>::max()))
                        return false;
                }
                *static_cast<M*>(m) = static_cast<M>(v);
                return true;
            };
            slot.fromUnsigned = [](void* m, uint64_t v) {
                if (v > static_cast<uint64_t>(std::numeric_limits<M>::max()))
                    return false;
                *static_cast<M*>(m) = static_cast<M>(v);
                return true;
            };
        } else if constexpr (std::is_floating_point_v<M>) {
            slot.expected = "a number";
            slot.fromSigned = [](void* m, int64_t v) {
                *static_cast<M*>(m) = static_cast<M>(v);
                return true;
            };
            slot.fromUnsigned = [](void* m, uint64_t v) {
                *static_cast<M*>(m) = static_cast<M>(v);
                return true;
            };
            slot.fromFloat = [](void* m, double v) {
                *static_cast<M*>(m) = static_cast<M>(v);
                return true;
            };
        } else {
            static_assert(std::is_same_v<M, void>, "ItemsReader reads records of scalar fields only");
        }
        return slot;
    }

    // Finds the field of a key through the record's field list.
    struct Finder
    {
        std::string_view key;
        std::optional<Slot> found;
        size_t index = 0;
        template <class M> void Field(const char* name, M& member)
        {
            if (!found && key == name)
                found = MakeSlot(member, index);
            ++index;
        }
    };
    // Counts the fields.
    struct Counter
    {
        size_t count = 0;
        template <class M> void Field(const char* name, M&)
        {
            assert(IsFieldName(name));
            (void)name;
            ++count;
        }
    };

    // The role of each open level. Containers that nobody reads are not tracked as levels; their
    // depth is counted in m_Skip until they close.
    enum class Level
    {
        Top,   // inside the top-level object
        Items, // inside the array of records
        Item,  // inside one item object
    };

    ItemsReader(Sink& out, std::string_view arrayKey) : m_Out(out), m_ArrayKey(arrayKey)
    {
        T probe{};
        Counter counter;
        probe.MapFields(counter);
        m_FieldProblems.resize(counter.count);
    }

    // A scalar value arrived: the top level itself, the value of a key of the top level, an item
    // of the array, or the value of a key of an item.
    template <class Apply> void Scalar(const char* type, Apply apply)
    {
        if (m_Skip > 0)
            return;
        if (m_Levels.empty()) {
            m_TopLevel = type;
            return;
        }
        switch (m_Levels.back()) {
        case Level::Top:
            if (m_ValueIsItems) {
                m_ValueIsItems = false;
                m_Out.Restart();
                if (std::string_view(type) != "null")
                    m_Out.Problem(m_ArrayKey + ": expected an array, found " + type);
            }
            return;
        case Level::Items:
            m_Out.Problem(ItemPath() + ": expected an object, found " + type);
            ++m_ItemIndex;
            return;
        case Level::Item:
            if (m_Slot) {
                if (apply(*m_Slot))
                    m_FieldProblems[m_Slot->index].reset();
                else
                    m_FieldProblems[m_Slot->index] =
                        ItemPath() + "." + m_Key + ": expected " + m_Slot->expected + ", found " + type;
                m_Slot.reset();
            }
            return;
        }
    }

    // An object or array begins. Containers nobody reads are skipped whole.
    void Open(bool isObject)
    {
        const char* type = isObject ? "object" : "array";
        if (m_Skip > 0) {
            ++m_Skip;
            return;
        }
        if (m_Levels.empty()) {
            m_TopLevel = type;
            if (isObject)
                m_Levels.push_back(Level::Top);
            else
                m_Skip = 1;
            return;
        }
        switch (m_Levels.back()) {
        case Level::Top:
            if (m_ValueIsItems) {
                m_ValueIsItems = false;
                m_Out.Restart();
                if (!isObject) {
                    m_ItemIndex = 0;
                    m_Levels.push_back(Level::Items);
                    return;
                }
                m_Out.Problem(m_ArrayKey + ": expected an array, found " + type);
            }
            m_Skip = 1;
            return;
        case Level::Items:
            if (isObject) {
                m_Record = T{};
                for (auto& p : m_FieldProblems)
                    p.reset();
                m_Levels.push_back(Level::Item);
                return;
            }
            m_Out.Problem(ItemPath() + ": expected an object, found " + type);
            ++m_ItemIndex;
            m_Skip = 1;
            return;
        case Level::Item:
            if (m_Slot) {
                m_FieldProblems[m_Slot->index] =
                    ItemPath() + "." + m_Key + ": expected " + m_Slot->expected + ", found " + type;
                m_Slot.reset();
            }
            m_Skip = 1;
            return;
        }
    }

    void Close()
    {
        if (m_Skip > 0) {
            --m_Skip;
            return;
        }
        if (m_Levels.empty())
            return;
        Level level = m_Levels.back();
        m_Levels.pop_back();
        if (level != Level::Item)
            return;
        std::string described;
        for (auto& p : m_FieldProblems)
            if (p)
                described += (described.empty() ? "" : "; ") + *p;
        if (described.empty())
            m_Out.Record(std::move(m_Record));
        else
            m_Out.Problem(std::move(described));
        ++m_ItemIndex;
    }

    std::string ItemPath() const { return m_ArrayKey + "[" + std::to_string(m_ItemIndex) + "]"; }

public:
    bool null() override
    {
        Scalar("null", [](Slot&) { return false; });
        return true;
    }
    bool boolean(bool value) override
    {
        Scalar("boolean", [value](Slot& s) { return s.fromBool && s.fromBool(s.member, value); });
        return true;
    }
    bool number_integer(number_integer_t value) override
    {
        Scalar("number", [value](Slot& s) { return s.fromSigned && s.fromSigned(s.member, value); });
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        Scalar("number", [value](Slot& s) { return s.fromUnsigned && s.fromUnsigned(s.member, value); });
        return true;
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        Scalar("number", [value](Slot& s) { return s.fromFloat && s.fromFloat(s.member, value); });
        return true;
    }
    bool string(string_t& value) override
    {
        Scalar("string", [&value](Slot& s) { return s.fromString && s.fromString(s.member, value); });
        return true;
    }
    bool binary(binary_t&) override
    {
        Scalar("binary", [](Slot&) { return false; });
        return true;
    }
    bool start_object(std::size_t) override
    {
        Open(true);
        return true;
    }
    bool start_array(std::size_t) override
    {
        Open(false);
        return true;
    }
    bool end_object() override
    {
        Close();
        return true;
    }
    bool end_array() override
    {
        Close();
        return true;
    }
    bool key(string_t& name) override
    {
        if (m_Skip > 0 || m_Levels.empty())
            return true;
        if (m_Levels.back() == Level::Top) {
            m_ValueIsItems = name == m_ArrayKey;
        } else if (m_Levels.back() == Level::Item) {
            Finder finder{name, std::nullopt, 0};
            m_Record.MapFields(finder);
            m_Slot = finder.found;
            if (m_Slot)
                m_Key = name;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override
    {
        m_Error = e.what();
        return false;
    }

private:
    Sink& m_Out;
    std::string m_ArrayKey;
    std::vector<Level> m_Levels;
    size_t m_Skip = 0;
    bool m_ValueIsItems = false;
    std::string m_TopLevel;
    std::string m_Error;
    size_t m_ItemIndex = 0;
    T m_Record{};
    std::optional<Slot> m_Slot;
    std::string m_Key;
    std::vector<std::optional<std::string>> m_FieldProblems;
};

} // namespace engine::json
