/*
 * Notes are summed into zeroed samples sized through IndexOf, and fading and scaling then rework
 * them in place.
 */
#include "tools/soundgen/SoundBuffer.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

SoundBuffer::SoundBuffer(double seconds, bool looping) : m_Samples(IndexOf(seconds), 0.0f), m_Looping(looping)
{
}

std::size_t SoundBuffer::IndexOf(double seconds)
{
    // A negative time cast to an unsigned index would become huge, so it counts as sample 0.
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * SampleRate));
}

void SoundBuffer::Add(std::size_t index, float value)
{
    // The modulo below would divide by zero on an empty looping buffer.
    if (m_Samples.empty()) {
        return;
    }
    if (index >= m_Samples.size()) {
        if (!m_Looping) {
            return;
        }
        index %= m_Samples.size();
    }
    m_Samples[index] += value;
}

float SoundBuffer::Peak() const
{
    float peak = 0.0f;
    for (float sample : m_Samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

void SoundBuffer::Normalize(float peak)
{
    const float current = Peak();
    if (current <= 0.0f) {
        return;
    }
    const float gain = peak / current;
    for (float& sample : m_Samples) {
        sample *= gain;
    }
}

void SoundBuffer::FadeOut(double seconds)
{
    // A fade longer than the clip covers the whole clip, so the subtraction below cannot wrap
    // round.
    const std::size_t count = std::min(IndexOf(seconds), m_Samples.size());
    const std::size_t start = m_Samples.size() - count;
    // With a count of 4 the gains are 1, 2/3, 1/3 and 0.
    for (std::size_t i = 0; i < count; ++i) {
        // The last sample lands exactly on zero.
        const float gain =
            static_cast<float>(count - 1 - i) / static_cast<float>(std::max<std::size_t>(count, 2) - 1);
        m_Samples[start + i] *= gain;
    }
}

} // namespace soundgen
