// Message-table texts, as a content author or a translator might write them, formatted with any
// number of arguments of any text. Whatever the text says, what it formats to is never longer than
// the text with every placeholder replaced by the longest value.
#include "engine/core/Log.h"
#include "game/Localization/LocalizationService.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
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
    std::string shown = LocalizationService::Format(text, args);
    size_t longest = 0;
    for (const auto& arg : args)
        longest = std::max(longest, arg.size());
    if (shown.size() > text.size() * (longest + 1))
        __builtin_trap();
    return 0;
}
