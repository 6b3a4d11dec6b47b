#pragma once

#include "engine/render/RenderTypes.h"

#include <cstdint>

namespace engine {

// Fills and copies blended straight into 32-bit ARGB pixels (0xAARRGGBB words), with the same
// integer arithmetic as SDL's software blitters for the same operation, so that a frame drawn here
// is byte for byte the frame SDL's software renderer draws; only faster, several pixels at a time.
// A fade is almost all translucent fills and alpha-modulated copies, which SDL blends a pixel or
// two at a time (the modulated copy through its generic per-pixel loop).
//
// Each operation is given the rectangle it may write (the clip, already inside the target).
class PixelBlend
{
public:
    struct Target
    {
        std::uint32_t* pixels = nullptr;
        int pitch = 0; // in pixels
        int width = 0;
        int height = 0;
    };
    struct Source
    {
        const std::uint32_t* pixels = nullptr;
        int pitch = 0; // in pixels
        int width = 0;
        int height = 0;
    };

    // `rgb` (0xRRGGBB) over the rectangle at `alpha`: opaque, a plain store of the colour; else each
    // channel moves from the pixel towards the colour by alpha/256 of the way (rounded down), and
    // the pixel becomes opaque, as SDL blends an opaque surface at a surface alpha.
    static void Fill(const Target& target, const PixelRect& rect, std::uint32_t rgb, std::uint8_t alpha);

    // `area` of the source (inside it) placed with its top-left corner at (x, y), blended by its own
    // alpha times `alpha` (SDL's blend mode "blend" with an alpha modulation and no colour
    // modulation), only inside `clip`.
    static void Copy(const Target& target, const PixelRect& clip, const Source& source, const PixelRect& area,
                     int x, int y, std::uint8_t alpha);
};

} // namespace engine
