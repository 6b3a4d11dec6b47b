#pragma once

#include <cstddef>
#include <vector>

namespace soundgen {

// A mono buffer of float samples in [-1, 1]. A looping buffer wraps whatever is written past its
// end back to its start, so notes that ring over the loop point carry on seamlessly when the clip
// repeats; a one-shot buffer drops such samples instead.
class SoundBuffer
{
public:
    static constexpr int SampleRate = 44100;

    SoundBuffer() = default;
    SoundBuffer(double seconds, bool looping);

    std::size_t Length() const { return m_Samples.size(); }
    double Seconds() const { return static_cast<double>(m_Samples.size()) / SampleRate; }
    bool Looping() const { return m_Looping; }
    const std::vector<float>& Samples() const { return m_Samples; }
    std::vector<float>& Samples() { return m_Samples; }

    // The sample index of a time in seconds, rounded to the nearest sample.
    static std::size_t IndexOf(double seconds);
    void Add(std::size_t index, float value);

    float Peak() const;
    // Scales the whole buffer so that its loudest sample reaches `peak`; silence stays silent.
    void Normalize(float peak);
    // Ramps the last `seconds` down to zero, so a one-shot clip never ends on a click.
    void FadeOut(double seconds);

private:
    std::vector<float> m_Samples;
    bool m_Looping = false;
};

} // namespace soundgen
