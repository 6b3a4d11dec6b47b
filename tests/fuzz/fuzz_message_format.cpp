// Message-table texts formatted with any number of arguments.
#include "engine/core/Log.h"
#include "game/Localization/LocalizationService.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        engine::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    // The first byte chooses how many arguments the text gets.
    size_t count = data[0] % 6;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> args;
    for (size_t i = 0; i < count; ++i)
        args.push_back(std::to_string(i * 37));
    (void)LocalizationService::Format(text, args);
    return 0;
}
