// Records read back from the save store: the settings and a pack's progress.
#include "engine/json/Mapper.h"
#include "game/Library/LibrarySavedInformation.h"
#include "game/Settings/SettingsValues.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Quillmere::Settings::SettingsValues settings;
    if (engine::json::FromJson(text, settings))
        (void)engine::json::ToJson(settings);
    Quillmere::Library::LibrarySavedInformation pack;
    if (engine::json::FromJson(text, pack) && pack.RoundStatistics)
        for (const auto& record : *pack.RoundStatistics)
            if (record)
                (void)record->ID();
    return 0;
}
