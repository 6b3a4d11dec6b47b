#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// A colour as four floats, nominally 0..1, in straight (not premultiplied) alpha.
struct Rgba
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// One pixel read back from a render target, 8 bits per channel.
struct Pixel
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// A rectangle in canvas units: origin at the top-left corner of the canvas, y growing downwards.
struct CanvasRect
{
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

// A rectangle in output pixels.
struct PixelRect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool Empty() const { return w <= 0 || h <= 0; }
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    PixelRect Intersect(const PixelRect& o) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline PixelRect PixelRect::Intersect(const PixelRect& o) const
{
    int left = x > o.x ? x : o.x;
    int top = y > o.y ? y : o.y;
    int right = Right() < o.Right() ? Right() : o.Right();
    int bottom = Bottom() < o.Bottom() ? Bottom() : o.Bottom();
    if (right <= left || bottom <= top)
        return PixelRect{left, top, 0, 0};
    return PixelRect{left, top, right - left, bottom - top};
}

enum class HorizontalAlignment
{
    Left,
    Center,
    Right
};

enum class VerticalAlignment
{
    Top,
    Middle,
    Bottom
};

// One run of rich text: a stretch of UTF-8 text in one style. A run without a colour takes the
// label's colour; a run without a font takes the label's font.
struct TextRun
{
    std::string text;
    std::optional<Rgba> color;
    // Size relative to the label's font size, in percent.
    float sizePercent = 100.0f;
    // A font name as the font library knows it ("DejaVu Sans:bold", "PerfectDOSVGA437"), or empty.
    std::string font;
};

// How a block of text sits in its rectangle.
struct TextStyle
{
    // The label's font size in canvas units (an em, as for any font size).
    float fontSize = 36.0f;
    // The label's colour. A run's own colour replaces its red, green and blue; the alphas multiply,
    // so fading the label fades every run.
    Rgba color{};
    std::string font;
    HorizontalAlignment horizontal = HorizontalAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
    // Breaks lines at spaces to fit the rectangle's width; an explicit '\n' always breaks.
    bool wrap = true;
    // Shrinks the text (never grows it) until no word is wider than the rectangle and the lines
    // are no taller than it (TextFit), so a long word is never broken inside.
    bool shrinkToFit = false;
};

// The size an image declares: a bitmap's pixels, an SVG's declared size or view box.
struct ImageSize
{
    float width = 0.0f;
    float height = 0.0f;

    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// How an image fills its rectangle.
struct ImageStyle
{
    // Multiplies the image's colours (white leaves them as they are); its alpha multiplies too.
    Rgba tint{};
    // Fits the whole image inside the rectangle, centred, keeping its proportions.
    bool preserveAspect = false;
};

// Work counters of a renderer, summed since it was created (or since ResetStats()).
struct RenderStats
{
    // Text, images and shapes turned into pixels: the expensive work a steady frame must not repeat.
    long textRasterisations = 0;
    long imageRasterisations = 0;
    long shapeRasterisations = 0;
    long textCacheHits = 0;
    long imageCacheHits = 0;
    // Line breaking of a label, which measures text with its fonts.
    long layouts = 0;
    long layoutCacheHits = 0;
    long drawCalls = 0;
    // Frames begun from the kept picture of earlier frames' first calls, and pictures kept.
    long layersReused = 0;
    long layersKept = 0;
    // Frames drawn over the last one, only where their changed calls drew then and draw now.
    long framesRepainted = 0;

    long Rasterisations() const { return textRasterisations + imageRasterisations + shapeRasterisations; }
};

} // namespace engine
