#include "engine/save/SaveStore.h"

#include "engine/core/Log.h"

#include <charconv>
#include <string>

// What the store does the same on every platform: the text forms of integers and flags, and the
// warnings about records that cannot be read. The storage itself is the platform's SaveStore.cpp.
namespace engine {

bool SaveStore::SaveInt(std::string_view key, int32_t value)
{
    return SaveText(key, std::to_string(value));
}

int32_t SaveStore::LoadInt(std::string_view key, int32_t fallback)
{
    auto text = LoadText(key);
    if (!text)
        return fallback;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) {
        WarnUnreadable(key, "not an integer");
        return fallback;
    }
    return value;
}

bool SaveStore::SaveBool(std::string_view key, bool value)
{
    return SaveText(key, value ? "true" : "false");
}

bool SaveStore::LoadBool(std::string_view key, bool fallback)
{
    auto text = LoadText(key);
    if (!text)
        return fallback;
    if (*text == "true")
        return true;
    if (*text == "false")
        return false;
    WarnUnreadable(key, "not a boolean");
    return fallback;
}

void SaveStore::WarnUnreadable(std::string_view key, const std::string& why)
{
    Log::Warning("Save store: record '" + std::string(key) + "' cannot be read (" + why +
                 "); it counts as absent");
}

void SaveStore::WarnFields(std::string_view key, const std::string& why)
{
    Log::Warning("Save store: record '" + std::string(key) + "' has fields of the wrong type (" + why +
                 "); they keep their defaults");
}

} // namespace engine
