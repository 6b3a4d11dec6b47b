#pragma once

#include "engine/ui/Color.h"

// The game's palette and type scale, shared by every screen so that the whole game reads as one.
namespace app::Palette {

constexpr engine::Color Hex(unsigned rgb, float alpha = 1.0f)
{
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

inline constexpr engine::Color Night = Hex(0x1D1B2E);     // backgrounds
inline constexpr engine::Color Dusk = Hex(0x2C2947);      // cards and panels
inline constexpr engine::Color DuskLight = Hex(0x3A3660); // raised panels, rows
inline constexpr engine::Color Coral = Hex(0xFF6B5E);     // answer A
inline constexpr engine::Color CoralDeep = Hex(0xC9483E);
inline constexpr engine::Color Teal = Hex(0x2EC4B6); // answer B
inline constexpr engine::Color TealDeep = Hex(0x1E8C82);
inline constexpr engine::Color Gold = Hex(0xFFC53D);     // coins
inline constexpr engine::Color Lavender = Hex(0x9D8CF2); // accents, main buttons
inline constexpr engine::Color Mist = Hex(0x6F6A8F);     // secondary text, frames
inline constexpr engine::Color Cream = Hex(0xF6F0E6);    // text
// The answer colours of the colour-blind-safe palette: an orange and a sky blue, which differ in
// the blue-yellow axis that red-green colour blindness leaves intact, and in lightness, so that
// they stay apart for deuteranopes and protanopes too. The dark text of the panels reads on both.
inline constexpr engine::Color SafeA = Hex(0xF0A202);
inline constexpr engine::Color SafeADeep = Hex(0xB37700);
inline constexpr engine::Color SafeB = Hex(0x5AB4F0);
inline constexpr engine::Color SafeBDeep = Hex(0x2F7FBF);
inline constexpr engine::Color Shade = Hex(0x0E0D18, 0.72f); // dims what lies beneath a dialogue

// Type scale in canvas units (the canvas is 1080 × 1920).
inline constexpr float TitleSize = 128.0f;
inline constexpr float HeadingSize = 72.0f;
inline constexpr float AnswerSize = 62.0f;
inline constexpr float BodySize = 46.0f;
inline constexpr float ButtonSize = 50.0f;
inline constexpr float SmallSize = 36.0f;

inline constexpr const char* BoldFont = "DejaVu Sans:bold";

} // namespace app::Palette
