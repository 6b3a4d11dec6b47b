// Automation scripts.
#include "app/ScriptParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The explicit length keeps embedded NUL bytes and needs no terminator in the input.
    auto result = app::ParseScript(std::string(reinterpret_cast<const char*>(data), size));
    (void)result;
    return 0;
}
