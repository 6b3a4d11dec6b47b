/*
 * Draws floats and ints from one shared 64-bit Mersenne Twister, so each draw shifts what later
 * calls of either kind get. The fixed starting seed gives the same sequence every run until Seed()
 * is called.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937_64& Generator()
{
    static std::mt19937_64 generator(0x5eed5eedULL);
    return generator;
}
} // namespace

void Random::Seed(uint64_t seed)
{
    Generator().seed(seed);
}

float Random::Range(float min, float max)
{
    // Written as a negation so that a NaN bound also returns min.
    if (!(min < max))
        return min;
    // 24 random bits over 2^24 - 1 steps: both ends are reachable, so the range is closed.
    uint64_t bits = Generator()() >> 40;
    double t = static_cast<double>(bits) / static_cast<double>((1u << 24) - 1);
    double value = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * t;
    float result = static_cast<float>(value);
    if (result > max)
        result = max;
    if (result < min)
        result = min;
    return result;
}

int Random::Range(int min, int max)
{
    if (max <= min)
        return min;
    // Widened first, since max - min can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For a span of 10, limit ends in 610 and the top six values are redrawn.
    uint64_t draw;
    do {
        draw = Generator()();
    } while (draw >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

} // namespace engine
