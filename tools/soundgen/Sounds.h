#pragma once

#include "tools/soundgen/SoundBuffer.h"

#include <string>
#include <vector>

namespace soundgen {

// One generated clip and the file name it is written under ("Button_1.wav").
struct Clip
{
    std::string name;
    SoundBuffer buffer;
};

// Button presses: short soft pops and ticks. `variant` counts from 1.
SoundBuffer ButtonSound(int variant);
// Answers: short pleasant chimes and plucks. `variant` counts from 1.
SoundBuffer AnswerSound(int variant);
// The blink of the coin counter.
SoundBuffer CoinSound();
// The jingle of a collected reward.
SoundBuffer RewardSound();
// A calm loop of pads, plucks and bass over four chords; it repeats without a seam.
SoundBuffer MusicLoop();

inline constexpr int ButtonVariants = 3;
inline constexpr int AnswerVariants = 3;

// Every clip the game ships, in a fixed order.
std::vector<Clip> AllClips();

} // namespace soundgen
