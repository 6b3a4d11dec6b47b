/*
 * Resamples interleaved PCM by stepping through the source at the pitch factor and blending
 * neighbouring frames. QuantisePitch is separate: Resample uses the pitch exactly as given.
 */
#include "engine/audio/PcmResampler.h"

#include <algorithm>
#include <cmath>

namespace engine {

float PcmResampler::QuantisePitch(float pitch)
{
    if (!std::isfinite(pitch))
        return 1.0f;
    // Both limits are whole hundredths, so rounding cannot leave the range; 1.054 becomes 1.05.
    pitch = std::clamp(pitch, MinPitch, MaxPitch);
    return std::round(pitch * 100.0f) / 100.0f;
}

std::vector<std::int16_t> PcmResampler::Resample(std::span<const std::int16_t> samples, int channels,
                                                 float pitch)
{
    std::vector<std::int16_t> out;
    if (channels <= 0 || !std::isfinite(pitch) || pitch <= 0.0f)
        return out;
    const std::size_t ch = static_cast<std::size_t>(channels);
    // Integer division leaves out an incomplete last frame.
    const std::size_t frames = samples.size() / ch;
    if (frames == 0)
        return out;
    const double step = static_cast<double>(pitch);
    // The last output frame is the last one whose position still lies inside the source.
    const std::size_t outFrames =
        static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / step)) + 1;
    // Five frames at pitch 2 give floor(4 / 2) + 1 = 3 frames, read from positions 0, 2 and 4.
    out.resize(outFrames * ch);
    for (std::size_t i = 0; i < outFrames; ++i) {
        double position = static_cast<double>(i) * step;
        std::size_t left = std::min(static_cast<std::size_t>(position), frames - 1);
        // At the last source frame both neighbours are that frame, so nothing past the end is
        // read.
        std::size_t right = std::min(left + 1, frames - 1);
        double t = position - static_cast<double>(left);
        for (std::size_t c = 0; c < ch; ++c) {
            double a = samples[left * ch + c];
            double b = samples[right * ch + c];
            double v = std::lround(a + (b - a) * t);
            out[i * ch + c] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return out;
}

} // namespace engine
