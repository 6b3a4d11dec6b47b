#include "tools/soundgen/Sounds.h"

#include "tools/soundgen/Instruments.h"
#include "tools/soundgen/Wave.h"

#include <array>
#include <cstdint>
#include <string>

namespace soundgen {

namespace {

// Peak levels: buttons sit under the answers, and the music under everything it plays beneath.
constexpr float ButtonPeak = 0.5f;
constexpr float AnswerPeak = 0.7f;
constexpr float CoinPeak = 0.6f;
constexpr float RewardPeak = 0.7f;
constexpr float MusicPeak = 0.45f;

SoundBuffer Finish(SoundBuffer buffer, float peak)
{
    buffer.FadeOut(0.004);
    buffer.Normalize(peak);
    return buffer;
}

} // namespace

SoundBuffer ButtonSound(int variant)
{
    SoundBuffer buffer(0.12, false);
    switch (variant) {
    case 1: // a round, low bubble pop
        Pop(buffer, 0.0, 720.0, 250.0, 0.012, 0.028, 1.0f);
        break;
    case 2: // a light, dry tick
        Tick(buffer, 0.0, 1750.0, 0.010, 0.35f, 0x5EED0002u, 1.0f);
        Pop(buffer, 0.0, 900.0, 600.0, 0.004, 0.008, 0.5f);
        break;
    default: // a soft wooden knock
        Struck(buffer, 0.0, 540.0, {{1.0, 1.0f, 0.030}, {2.42, 0.35f, 0.012}, {4.1, 0.12f, 0.005}}, 1.0f);
        break;
    }
    return Finish(buffer, ButtonPeak);
}

SoundBuffer AnswerSound(int variant)
{
    switch (variant) {
    case 1: { // a glassy two-note bell, a fifth apart
        SoundBuffer buffer(0.9, false);
        Bell(buffer, 0.0, NoteFrequency(81), 2.0, 1.6, 0.22, 1.0f);  // A5
        Bell(buffer, 0.07, NoteFrequency(88), 2.0, 1.2, 0.20, 0.7f); // E6
        return Finish(buffer, AnswerPeak);
    }
    case 2: { // two plucked strings, rising a fifth
        SoundBuffer buffer(0.8, false);
        Pluck(buffer, 0.0, NoteFrequency(79), 0.8, 0.996, 0x5EED0102u, 1.0f);   // G5
        Pluck(buffer, 0.06, NoteFrequency(86), 0.74, 0.995, 0x5EED0103u, 0.8f); // D6
        return Finish(buffer, AnswerPeak);
    }
    default: { // a marimba-like major third
        SoundBuffer buffer(0.7, false);
        const std::vector<Partial> bar = {{1.0, 1.0f, 0.16}, {3.93, 0.30f, 0.045}, {9.2, 0.08f, 0.015}};
        Struck(buffer, 0.0, NoteFrequency(72), bar, 1.0f);   // C5
        Struck(buffer, 0.075, NoteFrequency(76), bar, 0.9f); // E5
        return Finish(buffer, AnswerPeak);
    }
    }
}

SoundBuffer CoinSound()
{
    SoundBuffer buffer(0.45, false);
    Chip(buffer, 0.0, NoteFrequency(83), 0.06, 0.012, 0.8f);       // B5, short
    Chip(buffer, 0.07, NoteFrequency(88), 0.02, 0.09, 1.0f);       // E6, ringing
    Bell(buffer, 0.07, NoteFrequency(100), 3.0, 0.8, 0.06, 0.15f); // a glint on top
    return Finish(buffer, CoinPeak);
}

SoundBuffer RewardSound()
{
    SoundBuffer buffer(1.8, false);
    // A rising C major arpeggio, then the whole chord rings with a sparkle above it.
    const std::array<int, 4> run = {72, 76, 79, 84};
    for (std::size_t i = 0; i < run.size(); ++i) {
        const double at = 0.085 * static_cast<double>(i);
        Pluck(buffer, at, NoteFrequency(run[i]), 0.5, 0.994, 0x5EED0200u + static_cast<uint32_t>(i), 0.7f);
        Bell(buffer, at, NoteFrequency(run[i]), 2.0, 1.0, 0.12, 0.35f);
    }
    const std::array<int, 5> chord = {72, 76, 79, 84, 88};
    for (int note : chord) {
        Bell(buffer, 0.36, NoteFrequency(note), 2.0, 0.9, 0.42, 0.28f);
    }
    Bell(buffer, 0.52, NoteFrequency(91), 3.0, 0.6, 0.18, 0.12f); // G6
    Bell(buffer, 0.64, NoteFrequency(96), 3.0, 0.6, 0.16, 0.10f); // C7
    Pad(buffer, 0.34, NoteFrequency(60), 0.5, 0.08, 0.9, 0.25f);
    return Finish(buffer, RewardPeak);
}

SoundBuffer MusicLoop()
{
    // Four chords of four beats at 80 beats a minute: exactly 12 seconds.
    constexpr double Beat = 0.75;
    constexpr double Bar = 4 * Beat;
    struct Chord
    {
        int bass;
        std::array<int, 4> tones;
    };
    const std::array<Chord, 4> progression = {{
        {48, {60, 64, 67, 71}}, // Cmaj7
        {45, {57, 60, 64, 67}}, // Am7
        {41, {53, 57, 60, 64}}, // Fmaj7
        {43, {55, 59, 62, 64}}, // G6
    }};
    // Eighth-note arpeggio over the chord tones an octave up; -1 is a rest.
    constexpr std::array<int, 8> pattern = {0, 2, 3, 1, -1, 2, 3, 2};
    constexpr std::array<float, 8> accent = {1.0f, 0.55f, 0.75f, 0.5f, 0.0f, 0.6f, 0.7f, 0.45f};

    SoundBuffer buffer(progression.size() * Bar, true);
    uint32_t seed = 0x5EED1000u;
    for (std::size_t c = 0; c < progression.size(); ++c) {
        const Chord& chord = progression[c];
        const double start = static_cast<double>(c) * Bar;
        for (int tone : chord.tones) {
            // The release overlaps the next chord and, for the last one, wraps to the first.
            Pad(buffer, start, NoteFrequency(tone), Bar - 0.4, 0.9, 1.6, 0.06f);
        }
        Bass(buffer, start, NoteFrequency(chord.bass), 0.9, 0.22f);
        Bass(buffer, start + 2 * Beat, NoteFrequency(chord.bass), 0.7, 0.14f);
        for (std::size_t step = 0; step < pattern.size(); ++step) {
            if (pattern[step] < 0) {
                continue;
            }
            const int note = chord.tones[static_cast<std::size_t>(pattern[step])] + 12;
            const double at = start + static_cast<double>(step) * Beat / 2;
            Pluck(buffer, at, NoteFrequency(note), 1.6, 0.9965, seed++, 0.16f * accent[step]);
        }
        // A quiet bell on the top tone marks each change of chord.
        Bell(buffer, start + 0.02, NoteFrequency(chord.tones[3] + 12), 2.0, 0.7, 0.6, 0.04f);
    }
    Echo(buffer, 3 * Beat / 4, 0.32f, 0.28f);
    LowPass(buffer, 5200.0);
    buffer.Normalize(MusicPeak);
    return buffer;
}

std::vector<Clip> AllClips()
{
    std::vector<Clip> clips;
    for (int i = 1; i <= ButtonVariants; ++i) {
        clips.push_back({"Button_" + std::to_string(i) + ".wav", ButtonSound(i)});
    }
    for (int i = 1; i <= AnswerVariants; ++i) {
        clips.push_back({"Answer_" + std::to_string(i) + ".wav", AnswerSound(i)});
    }
    clips.push_back({"Coin.wav", CoinSound()});
    clips.push_back({"Reward.wav", RewardSound()});
    clips.push_back({"Music.wav", MusicLoop()});
    return clips;
}

} // namespace soundgen
