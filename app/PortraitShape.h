#pragma once

#include "engine/ui/Vector2.h"

namespace app {

// The shape of the game's canvas on a given screen. The screens are designed on a portrait
// 1080 × 1920 canvas (9:16); a taller phone (up to 9:21) gets a canvas just as tall as its screen,
// 1080 units wide, so that nothing is letterboxed and the screens' layouts spread into the extra
// height. Wider screens (desktops, landscape) keep 9:16 with bars beside it, taller ones stop at
// 9:21 with bars above and below.
struct PortraitShape
{
    static constexpr float Width = 1080.0f;
    static constexpr float DesignHeight = 1920.0f;
    static constexpr float TallestHeight = Width * 21.0f / 9.0f;

    // The canvas's reference size for an output of `width` × `height` pixels.
    static engine::Vector2 ReferenceFor(int width, int height);
};

} // namespace app
