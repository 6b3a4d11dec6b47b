/*
 * Supplies the voices with table-read sines, note pitches and repeatable noise.
 */
#include "tools/soundgen/Wave.h"

#include <array>
#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

constexpr int TableSize = 4096;

// The extra last entry lets Sine read index + 1 at the final step without wrapping.
const std::array<float, TableSize + 1>& SineTable()
{
    static const std::array<float, TableSize + 1> table = [] {
        std::array<float, TableSize + 1> values{};
        for (int i = 0; i <= TableSize; ++i) {
            values[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * i / TableSize));
        }
        return values;
    }();
    return table;
}

} // namespace

float Sine(double cycles)
{
    // Subtracting the floor also handles negative phases: -0.25 becomes 0.75, table position 3072,
    // which reads -1.
    const double wrapped = cycles - std::floor(cycles);
    const double position = wrapped * TableSize;
    // A phase a hair below a whole cycle can round up to exactly one cycle: read it as zero.
    const int index = position >= TableSize ? 0 : static_cast<int>(position);
    const float fraction = position >= TableSize ? 0.0f : static_cast<float>(position - index);
    const auto& table = SineTable();
    const float a = table[static_cast<std::size_t>(index)];
    const float b = table[static_cast<std::size_t>(index + 1)];
    return a + (b - a) * fraction;
}

double NoteFrequency(double note)
{
    // Twelve notes up doubles the frequency, so 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

float Noise::Next()
{
    m_State ^= m_State << 13;
    m_State ^= m_State >> 17;
    m_State ^= m_State << 5;
    // The top 24 bits fit a float exactly; dividing by 2^23 gives [0, 2), and subtracting 1
    // centres it on zero.
    return static_cast<float>(m_State >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

} // namespace soundgen
