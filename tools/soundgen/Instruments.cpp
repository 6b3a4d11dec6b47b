/*
 * Synthesises notes sample by sample and filters finished buffers. A note function turns its start
 * time into a sample index, multiplies a waveform by an envelope and hands the result to the
 * buffer's Add. Sine takes its phase in turns, not radians, so a steady tone is simply hz * t.
 * Echo and LowPass replace the samples of the whole buffer, so they affect only notes added before
 * them, and their order matters to what they process.
 */
#include "tools/soundgen/Instruments.h"

#include "tools/soundgen/Wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

constexpr double Rate = SoundBuffer::SampleRate;

// A fast linear attack that keeps a note from starting with a click.
float Attack(double t, double seconds)
{
    return t >= seconds ? 1.0f : static_cast<float>(t / seconds);
}

// A raised-cosine ramp from 0 to 1 over `seconds`.
float Smooth(double t, double seconds)
{
    if (t <= 0.0) {
        return 0.0f;
    }
    if (t >= seconds) {
        return 1.0f;
    }
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * t / seconds));
}

// The number of samples until an exponential decay has fallen below -80 dB.
std::size_t DecayLength(double decaySeconds)
{
    // The factor comes from exp(-9.2), about 0.0001 or -80 dB: a decay of 0.1 s is rendered for
    // 0.92 s.
    return SoundBuffer::IndexOf(decaySeconds * 9.2);
}

} // namespace

void Pop(SoundBuffer& buffer, double at, double startHz, double endHz, double sweepSeconds,
         double decaySeconds, float gain)
{
    const std::size_t start = SoundBuffer::IndexOf(at);
    const std::size_t length = DecayLength(decaySeconds);
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        // The pitch closes in on endHz exponentially: going from 800 to 400 Hz, it has reached
        // about 547 Hz after sweepSeconds.
        const double hz = endHz + (startHz - endHz) * std::exp(-t / sweepSeconds);
        // With a moving pitch the phase has to be summed step by step; hz * t would apply the
        // current pitch to all the time already past.
        phase += hz / Rate;
        const float envelope = Attack(t, 0.0015) * static_cast<float>(std::exp(-t / decaySeconds));
        buffer.Add(start + i, gain * envelope * Sine(phase));
    }
}

void Tick(SoundBuffer& buffer, double at, double hz, double decaySeconds, float noiseGain, uint32_t seed,
          float gain)
{
    const std::size_t start = SoundBuffer::IndexOf(at);
    const std::size_t length = DecayLength(decaySeconds);
    Noise noise(seed);
    float low = 0.0f;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        // A one-pole low-pass: the value moves 18% of the way to each new noise sample, which
        // takes the hiss off the noise. It must carry over between samples.
        low += 0.18f * (noise.Next() - low);
        const float envelope = Attack(t, 0.0008) * static_cast<float>(std::exp(-t / decaySeconds));
        // Noise fades twice as fast as the tone: after decaySeconds it is at 0.14 and the tone at
        // 0.37, leaving a pitched tail.
        const float noiseEnvelope = static_cast<float>(std::exp(-t / (decaySeconds * 0.5)));
        buffer.Add(start + i, gain * (envelope * Sine(hz * t) + noiseGain * noiseEnvelope * low));
    }
}

void Struck(SoundBuffer& buffer, double at, double hz, const std::vector<Partial>& partials, float gain)
{
    double longest = 0.0;
    for (const Partial& partial : partials) {
        // The slowest partial sets the length, so none is cut off while still audible.
        longest = std::max(longest, partial.decaySeconds);
    }
    const std::size_t start = SoundBuffer::IndexOf(at);
    const std::size_t length = DecayLength(longest);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        float value = 0.0f;
        for (const Partial& partial : partials) {
            value += partial.level * static_cast<float>(std::exp(-t / partial.decaySeconds)) *
                     Sine(hz * partial.ratio * t);
        }
        buffer.Add(start + i, gain * Attack(t, 0.002) * value);
    }
}

void Bell(SoundBuffer& buffer, double at, double hz, double ratio, double index, double decaySeconds,
          float gain)
{
    const std::size_t start = SoundBuffer::IndexOf(at);
    const std::size_t length = DecayLength(decaySeconds);
    // The index is given in radians and converted to turns for Sine: an index of 2 swings the
    // phase by about 0.32 turns.
    const double depth = index / (2.0 * std::numbers::pi);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        // The modulation dies away at 0.3 of the note's decay time, so the overtones go first and
        // the tail nears a plain sine.
        const double modulation = depth * std::exp(-t / (decaySeconds * 0.3)) * Sine(hz * ratio * t);
        const float envelope = Attack(t, 0.002) * static_cast<float>(std::exp(-t / decaySeconds));
        buffer.Add(start + i, gain * envelope * Sine(hz * t + modulation));
    }
}

void Pluck(SoundBuffer& buffer, double at, double hz, double seconds, double damping, uint32_t seed,
           float gain)
{
    // The delay line holds one period, so its length sets the pitch, rounded to whole samples. The
    // minimum of 2 gives the averaging below two different neighbours. hz must be above zero.
    const std::size_t period = std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(Rate / hz)));
    std::vector<float> line(period);
    Noise noise(seed);
    // A low-passed burst gives a softer, rounder string than white noise would.
    float low = 0.0f;
    for (float& value : line) {
        low += 0.5f * (noise.Next() - low);
        value = low;
    }
    const std::size_t start = SoundBuffer::IndexOf(at);
    const std::size_t length = SoundBuffer::IndexOf(seconds);
    const std::size_t fade = SoundBuffer::IndexOf(0.05);
    const float keep = static_cast<float>(damping);
    std::size_t position = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t next = (position + 1) % period;
        const float out = line[position];
        // Each trip round the line averages neighbouring samples, which wears down high
        // frequencies fastest, as on a real string. A damping of at most 1 keeps the loop from
        // growing; smaller values shorten the ring.
        line[position] = keep * 0.5f * (line[position] + line[next]);
        position = next;
        const double t = static_cast<double>(i) / Rate;
        float envelope = Attack(t, 0.001);
        // The string may still be ringing at the end, so the last 0.05 s ramp down to avoid a
        // click. Writing the test as a sum keeps the unsigned values from wrapping when the note
        // is shorter than the fade.
        if (i + fade > length) {
            envelope *= static_cast<float>(length - i) / static_cast<float>(fade);
        }
        buffer.Add(start + i, gain * envelope * out);
    }
}

void Chip(SoundBuffer& buffer, double at, double hz, double holdSeconds, double decaySeconds, float gain)
{
    const std::size_t start = SoundBuffer::IndexOf(at);
    const std::size_t length = SoundBuffer::IndexOf(holdSeconds) + DecayLength(decaySeconds);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        // Stays 0 during the hold, which keeps the exponential at 1; the decay starts counting
        // only afterwards.
        const double released = std::max(0.0, t - holdSeconds);
        const float envelope = Attack(t, 0.002) * static_cast<float>(std::exp(-released / decaySeconds));
        // Odd harmonics alone give a hollow, square-like tone. Their levels add up to about 1.28,
        // so the peak can exceed `gain`.
        const float tone = Sine(hz * t) + Sine(3.0 * hz * t) / 5.0f + Sine(5.0 * hz * t) / 12.0f;
        buffer.Add(start + i, gain * envelope * tone);
    }
}

void Pad(SoundBuffer& buffer, double at, double hz, double seconds, double attackSeconds,
         double releaseSeconds, float gain)
{
    // Three slightly detuned voices beat slowly against each other: at 440 Hz the outer ones lie
    // about 1.5 Hz to either side.
    static constexpr double Detune[] = {0.9965, 1.0, 1.0035};
    const std::size_t start = SoundBuffer::IndexOf(at);
    const std::size_t length = SoundBuffer::IndexOf(seconds + releaseSeconds);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        float value = 0.0f;
        for (double detune : Detune) {
            const double f = hz * detune;
            value += Sine(f * t) + 0.22f * Sine(2.0 * f * t) + 0.06f * Sine(3.0 * f * t);
        }
        // Smooth returns 0 for negative times, so the release factor stays at 1 until `seconds`
        // and then falls to 0 over releaseSeconds.
        const float envelope = Smooth(t, attackSeconds) * (1.0f - Smooth(t - seconds, releaseSeconds));
        buffer.Add(start + i, gain * envelope * value / 3.0f);
    }
}

void Bass(SoundBuffer& buffer, double at, double hz, double decaySeconds, float gain)
{
    const std::size_t start = SoundBuffer::IndexOf(at);
    const std::size_t length = DecayLength(decaySeconds);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const float envelope = Smooth(t, 0.03) * static_cast<float>(std::exp(-t / decaySeconds));
        buffer.Add(start + i, gain * envelope * (Sine(hz * t) + 0.15f * Sine(2.0 * hz * t)));
    }
}

void Echo(SoundBuffer& buffer, double delaySeconds, float feedback, float mix)
{
    std::vector<float>& samples = buffer.Samples();
    const std::size_t delay = SoundBuffer::IndexOf(delaySeconds);
    // A zero delay would leave the line empty and make the modulo below divide by zero.
    if (samples.empty() || delay == 0) {
        return;
    }
    std::vector<float> line(delay, 0.0f);
    std::vector<float> out(samples.size());
    // A looping buffer is run twice: the second pass starts with the line still holding the end of
    // the first, so echoes cross the loop point. It overwrites `out`, while both passes read the
    // unchanged input.
    const int passes = buffer.Looping() ? 2 : 1;
    std::size_t position = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Reading before writing gives a delay of exactly the line's length. With mix 0.5 and
            // feedback 0.4, the repeats come at 0.5, 0.2 and 0.08; feedback must stay below 1 for
            // them to die out.
            const float delayed = line[position];
            line[position] = samples[i] + feedback * delayed;
            position = (position + 1) % delay;
            out[i] = samples[i] + mix * delayed;
        }
    }
    samples = std::move(out);
}

void LowPass(SoundBuffer& buffer, double cutoffHz)
{
    std::vector<float>& samples = buffer.Samples();
    // The share of the gap closed per sample: a cutoff at a tenth of the sample rate gives about
    // 0.47, and higher cutoffs approach 1, which passes the input nearly unchanged.
    const float coefficient = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / Rate));
    const int passes = buffer.Looping() ? 2 : 1;
    // Declared outside the passes so that a loop's second run starts from the state at its end,
    // avoiding a jump at the seam.
    float state = 0.0f;
    std::vector<float> out(samples.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            state += coefficient * (samples[i] - state);
            out[i] = state;
        }
    }
    samples = std::move(out);
}

} // namespace soundgen
