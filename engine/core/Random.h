#pragma once

#include <cstdint>

namespace engine {

// The game's random source: one seedable generator for the whole process, used on the main thread.
class Random
{
public:
    static void Seed(uint64_t seed);
    // A float in the closed range [min, max].
    static float Range(float min, float max);
    // An int in the half-open range [min, max); min when the range is empty.
    static int Range(int min, int max);
};

} // namespace engine
