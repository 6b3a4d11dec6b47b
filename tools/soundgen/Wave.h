#pragma once

#include <cstdint>

namespace soundgen {

// A sine of a phase given in cycles, read from a table: several times faster than std::sin, which
// keeps generating every clip well under a second even in an unoptimised build, and bit-for-bit
// repeatable.
float Sine(double cycles);

// The frequency of a MIDI note number (69 is A4 at 440 Hz).
double NoteFrequency(double note);

// A small deterministic noise source (xorshift), so that every run writes the same bytes.
class Noise
{
public:
    explicit Noise(uint32_t seed) : m_State(seed == 0 ? 0x9E3779B9u : seed) {}
    // A value in [-1, 1).
    float Next();

private:
    uint32_t m_State = 0x9E3779B9u;
};

} // namespace soundgen
