#pragma once

#include "engine/render/CanvasTransform.h"
#include "engine/render/RenderTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

// Draws the canvas: rectangles, images and rich text in canvas units (a reference resolution of
// 1080 × 1920 by default, scaled to fit the output and letterboxed). The same drawing code serves
// a window and an offscreen surface, so a headless screenshot is the frame a window shows.
//
// A frame is BeginFrame, the draw calls in back-to-front order, EndFrame. Text textures, line
// breaks and images are cached, so a frame that repeats the previous one rasterises nothing;
// Stats() counts the work for tests and benchmarks.
class Renderer
{
public:
    struct WindowOptions
    {
        bool vsync = true;
        // The software renderer draws exactly the pixels of the offscreen target.
        bool software = false;
    };

    // A renderer that draws into a surface in memory (the software renderer). Needs no display:
    // it works with SDL's dummy video driver or with no video initialised at all. Null (with
    // the reason logged) when SDL cannot create it.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);
    // A renderer for a window; the output size follows the window's size in pixels (which on a
    // HiDPI display is larger than its size in points).
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window, const WindowOptions& options);

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // The canvas's reference size; the default is the portrait 1080 × 1920.
    void SetReferenceSize(float width, float height);
    void SetBarColor(const Rgba& color);
    // The mapping of the current frame (updated by BeginFrame, for windows that were resized).
    const CanvasTransform& Transform() const;
    int OutputWidth() const;
    int OutputHeight() const;
    // Gives an offscreen renderer a new size; its caches are dropped with its textures.
    void ResizeOffscreen(int width, int height);

    // Starts a frame: the bars in the bar colour, the canvas in `background`, clipping reset to
    // the canvas.
    void BeginFrame(const Rgba& background);
    // Finishes the frame's drawing; a window's frame is presented.
    void EndFrame();

    // `alpha` multiplies the colour's own alpha: it is the opacity of the enclosing groups.
    void FillRect(const CanvasRect& rect, const Rgba& color, float alpha = 1.0f);
    // Corners are quarter circles of `radius` canvas units (at most half the shorter side).
    void FillRoundedRect(const CanvasRect& rect, float radius, const Rgba& color, float alpha = 1.0f);
    // Draws the image behind a resource path ("Icons/Coin": SVG or PNG) into the rectangle.
    void DrawImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style = {},
                   float alpha = 1.0f);
    // Draws rich text into the rectangle: wrapped to its width, aligned in it, not clipped to it.
    void DrawText(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style,
                  float alpha = 1.0f);
    // The size in canvas units that DrawText would give the text, wrapped to `maxWidth` when the
    // style wraps.
    CanvasRect MeasureText(const std::vector<TextRun>& runs, float maxWidth, const TextStyle& style);

    // Limits drawing to a rectangle (and to every rectangle pushed before it) until PopClip.
    void PushClip(const CanvasRect& rect);
    void PopClip();

    // Writes the last drawn frame to a PNG file; false (with the reason logged) on failure.
    bool SavePng(const std::string& path);
    // One pixel of the last drawn frame, in output pixels; transparent black outside the output.
    Pixel ReadPixel(int x, int y);

    const RenderStats& Stats() const;
    void ResetStats();
    // Drops every cached texture, layout and font.
    void ClearCaches();

    SDL_Renderer* Native() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_Impl;
};

} // namespace engine
