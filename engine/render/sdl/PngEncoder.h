#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Writes 32-bit pixels (0xAARRGGBB in native order, as the renderer's surfaces hold them) as an
// 8-bit RGBA PNG. Screenshots are written while the game runs (F12 in the window, every
// `screenshot` of a script), so the encoding favours speed over size: each row is filtered
// against the one above, which suits flat interface pictures, and compressed at zlib's fastest
// level; a frame of 540 x 960 takes a few milliseconds instead of the tens a general encoder
// spends searching filters and matches.
class PngEncoder
{
public:
    // False (and `png` left empty) when the size is not drawable or zlib fails.
    static bool Encode(const void* pixels, int width, int height, int pitchBytes, std::string& png);
};

} // namespace engine
