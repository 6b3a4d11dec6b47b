#pragma once

#include <cstdint>

namespace engine {

// How a looping timeline repeats: from the start each time, or forwards and backwards in turn
// (every second repetition plays the whole timeline backwards, its delay and intervals included).
enum class LoopType : std::uint8_t
{
    Restart,
    Yoyo
};

} // namespace engine
