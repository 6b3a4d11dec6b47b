#pragma once

#include "engine/save/SaveStore.h"

#include <cstdint>
#include <string_view>

namespace engine {

// The save store of the current run, for game code: the store installed on the current engine,
// or an in-memory one created on first use.
class SaveData
{
public:
    static SaveStore& Store();
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    template <class T> static bool Save(std::string_view key, const T& record)
    {
        return Store().Save(key, record);
    }
    template <class T> static bool Load(std::string_view key, T& record) { return Store().Load(key, record); }
    static bool SaveInt(std::string_view key, int32_t v) { return Store().SaveInt(key, v); }
    static int32_t LoadInt(std::string_view key, int32_t fallback = 0)
    {
        return Store().LoadInt(key, fallback);
    }
    static bool SaveBool(std::string_view key, bool v) { return Store().SaveBool(key, v); }
    static bool LoadBool(std::string_view key, bool fallback = false)
    {
        return Store().LoadBool(key, fallback);
    }
};

} // namespace engine
