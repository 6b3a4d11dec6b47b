#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// Changes the speed of 16-bit PCM sound: playing a clip at a pitch factor of 1.05 is playing it
// resampled to 1/1.05 of its length, which raises its pitch by the same factor.
class PcmResampler
{
public:
    static constexpr float MinPitch = 0.25f;
    static constexpr float MaxPitch = 4.0f;

    // Interleaved frames of `channels` samples, played `pitch` times as fast: about
    // frames / pitch frames, each interpolated linearly between its two nearest source frames.
    static std::vector<std::int16_t> Resample(std::span<const std::int16_t> samples, int channels,
                                              float pitch);
    // The pitch a resampled copy is made for: rounded to 0.01 (so nearby pitches share one copy)
    // and kept within MinPitch..MaxPitch; 1 for a value that is not a number.
    static float QuantisePitch(float pitch);
};

} // namespace engine
