#pragma once

#include "tools/soundgen/SoundBuffer.h"

#include <cstdint>
#include <vector>

// The voices the clips are built from. Each one adds a single note into a buffer at a start time
// in seconds, scaled by `gain`; a note that runs past the end of a looping buffer wraps round.
namespace soundgen {

// A soft pop: a sine whose pitch falls quickly from `startHz` to `endHz`, with a short decay.
void Pop(SoundBuffer& buffer, double at, double startHz, double endHz, double sweepSeconds,
         double decaySeconds, float gain);

// A tick: a short high sine blip over a breath of low-passed noise.
void Tick(SoundBuffer& buffer, double at, double hz, double decaySeconds, float noiseGain, uint32_t seed,
          float gain);

// One partial of an additive voice: frequency as a multiple of the note, level, decay time.
struct Partial
{
    double ratio = 1.0;
    float level = 1.0f;
    double decaySeconds = 0.5;
};

// A struck voice made of decaying sine partials (marimba, knock, glass).
void Struck(SoundBuffer& buffer, double at, double hz, const std::vector<Partial>& partials, float gain);

// A two-operator FM bell: the modulator's depth decays faster than the tone, so the attack is
// bright and the tail is nearly a pure sine.
void Bell(SoundBuffer& buffer, double at, double hz, double ratio, double index, double decaySeconds,
          float gain);

// A plucked string (Karplus-Strong): a burst of filtered noise circulating in a damped delay line.
void Pluck(SoundBuffer& buffer, double at, double hz, double seconds, double damping, uint32_t seed,
           float gain);

// A soft square-ish tone from a few odd harmonics, held and then decaying (the coin blink).
void Chip(SoundBuffer& buffer, double at, double hz, double holdSeconds, double decaySeconds, float gain);

// A warm pad note: three slightly detuned sines with a little second and third harmonic, a
// smooth attack, a sustain for `seconds` and a smooth release after it.
void Pad(SoundBuffer& buffer, double at, double hz, double seconds, double attackSeconds,
         double releaseSeconds, float gain);

// A round sine bass note with a gentle attack and a long decay.
void Bass(SoundBuffer& buffer, double at, double hz, double decaySeconds, float gain);

// A feedback echo over the whole buffer. On a looping buffer it runs twice round the loop and
// keeps the second pass, so the echoes of the end already sound at the start.
void Echo(SoundBuffer& buffer, double delaySeconds, float feedback, float mix);

// A one-pole low-pass over the whole buffer (looping buffers again settle over a first pass).
void LowPass(SoundBuffer& buffer, double cutoffHz);

} // namespace soundgen
