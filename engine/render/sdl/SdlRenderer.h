#pragma once

#include "engine/render/Renderer.h"

#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

// The renderer of the desktop and of headless runs, on SDL: text through SDL2_ttf with fonts
// found by fontconfig, images through SDL2_image (SVG icons rasterised at the size they are
// drawn). The same drawing code serves a window and an offscreen surface, so a headless
// screenshot is the frame a window shows.
//
// Text textures, line breaks and images are cached, so a frame that repeats the previous one
// rasterises nothing; Stats() counts the work for tests and benchmarks. A frame that begins with
// the same calls as an earlier one starts from a picture kept of them (see LayerPlanner), in one
// copy the size of the output. A frame that changes the last one in a few calls is drawn only
// where they draw: offscreen over the surface, which holds the last frame; in a window over a
// kept texture of the output's size, presented by one copy (a window whose renderer has no target
// textures draws every frame whole).
class SdlRenderer final : public Renderer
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
    static std::unique_ptr<SdlRenderer> CreateOffscreen(int width, int height);
    // A renderer for a window; the output size follows the window's size in pixels (which on a
    // HiDPI display is larger than its size in points).
    static std::unique_ptr<SdlRenderer> CreateForWindow(SDL_Window* window, const WindowOptions& options);

    ~SdlRenderer() override;

    // Gives an offscreen renderer a new size; its caches are dropped with its textures.
    void ResizeOffscreen(int width, int height);

    // Writes the last drawn frame to a PNG file; false (with the reason logged) on failure.
    bool SavePng(const std::string& path);
    // The last drawn frame as the bytes of a PNG file; false (with the reason logged) on failure.
    bool EncodeFrame(std::string& png);
    // One pixel of the last drawn frame, in output pixels; transparent black outside the output.
    Pixel ReadPixel(int x, int y);

    const RenderStats& Stats() const;
    void ResetStats();
    // Drops every cached texture, layout and font.
    void ClearCaches();
    // Whether a frame whose calls are the last frame's but for a few is drawn only where those few
    // drew then and draw now (on by default; the pixels are the same either way). Off, a window
    // draws straight into its back buffer.
    void SetRepaints(bool repaints);
    // The output no longer holds the last frame (the window was uncovered, or the renderer's
    // target textures were lost): the next frame is drawn whole.
    void OutputLost();

    SDL_Renderer* Native() const;

private:
    struct Impl;
    explicit SdlRenderer(std::unique_ptr<Impl> impl);

    void DoSetReferenceSize(float width, float height) override;
    void DoSetBarColor(const Rgba& color) override;
    const CanvasTransform& DoTransform() const override;
    void DoBeginFrame(const Rgba& background) override;
    void DoEndFrame() override;
    void DoFillRect(const CanvasRect& rect, const Rgba& color, float alpha) override;
    void DoFillRoundedRect(const CanvasRect& rect, float radius, const Rgba& color, float alpha) override;
    void DoDrawImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style,
                     float alpha) override;
    std::optional<ImageSize> DoNaturalImageSize(std::string_view path) override;
    void DoDrawText(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style,
                    float alpha) override;
    CanvasRect DoMeasureText(const std::vector<TextRun>& runs, float maxWidth,
                             const TextStyle& style) override;
    void DoBeginWindowLayer() override;
    void DoEndWindowLayer() override;
    void DoPushClip(const CanvasRect& rect) override;
    void DoPopClip() override;
    LayerPlan DoBeginFrameFromLayer(const Rgba& background, const std::vector<std::uint64_t>& prefixes,
                                    const std::optional<PixelRect>& changed) override;
    FrameRecord* DoLastFrame() override;
    std::optional<PixelRect> DoTextBounds(const std::vector<TextRun>& runs, const CanvasRect& rect,
                                          const TextStyle& style) override;
    void DoKeepLayer() override;
    bool DoKeepsLayers() const override;
    int DoPrepareText(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style,
                      int limit) override;
    int DoPrepareImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style) override;
    int DoPrepareRoundedRect(const CanvasRect& rect, float radius, const Rgba& color) override;

    std::unique_ptr<Impl> m_Impl;
};

} // namespace engine
