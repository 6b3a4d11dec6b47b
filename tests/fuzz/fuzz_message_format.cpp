// Message-table texts, as a content author or a translator might write them, formatted with any
// number of arguments of any text.
#include "engine/core/Log.h"
#include "game/Localization/LocalizationService.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        engine::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;

    FuzzedDataProvider input(data, size);
    std::vector<std::string> args(input.ConsumeIntegralInRange<size_t>(0, 12));
    for (auto& arg : args)
        arg = input.ConsumeRandomLengthString(32);
    std::string text = input.ConsumeRemainingBytesAsString();
    (void)LocalizationService::Format(text, args);
    return 0;
}
