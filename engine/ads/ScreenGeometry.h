#pragma once

namespace engine {

// The screen an advertisement is laid out on: its size in pixels in the current orientation and its
// density, the number of pixels per density-independent pixel (dp).
struct ScreenMetrics
{
    int WidthPixels = 1080;
    int HeightPixels = 1920;
    float Density = 3.0f;

    bool IsLandscape() const { return WidthPixels > HeightPixels; }
    // A density of zero or less counts as 1, so that a badly configured screen still lays out.
    float EffectiveDensity() const { return Density > 0.0f ? Density : 1.0f; }
    float WidthDp() const { return static_cast<float>(WidthPixels) / EffectiveDensity(); }
    float HeightDp() const { return static_cast<float>(HeightPixels) / EffectiveDensity(); }
};

// A size in screen pixels.
struct PixelSize
{
    int Width = 0;
    int Height = 0;

    bool operator==(const PixelSize&) const = default;
};

// A rectangle in screen pixels, measured from the top-left corner of the screen with y growing
// downwards, as the renderer and the pointer see the screen.
struct AdRect
{
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    bool Contains(float x, float y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
    bool operator==(const AdRect&) const = default;
};

} // namespace engine
