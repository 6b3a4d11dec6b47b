#pragma once

#include "tools/soundgen/SoundBuffer.h"

#include <string>

namespace soundgen {

// The bytes of a 16-bit PCM mono WAV file holding the buffer (samples are clamped to [-1, 1]
// and rounded to the nearest step).
std::string EncodeWav(const SoundBuffer& buffer);

// Writes the file through a temporary beside it and a rename, so an interrupted build never
// leaves a half-written clip behind. Returns false, with the reason in `error`, when it fails.
bool WriteWav(const std::string& path, const SoundBuffer& buffer, std::string& error);

} // namespace soundgen
