#pragma once

#include "engine/render/CanvasTransform.h"
#include "engine/render/FrameRecord.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextFit.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// What a frame is drawn with: filled rectangles, rounded rectangles, images by resource path and
// rich text, in canvas units (a reference resolution of 1080 × 1920 by default, scaled to fit the
// output and letterboxed), limited by a stack of clip rectangles. The scene and the screens see
// only this interface; a backend (SdlRenderer on the desktop and headless, another for a browser)
// turns the calls into pixels.
//
// A frame is BeginFrame, the draw calls in back-to-front order, EndFrame. Text is measured and
// images are sized through the renderer too, since only the backend knows its fonts and pictures.
//
// The public calls are fixed here, with their defaults; a backend overrides the private hook of
// each call, named after it with `Do` in front and taking every argument.
class Renderer
{
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer() = default;

    // The canvas's reference size; the default is the portrait 1080 × 1920.
    void SetReferenceSize(float width, float height) { DoSetReferenceSize(width, height); }
    // The colour of the letterbox bars around the canvas.
    void SetBarColor(const Rgba& color) { DoSetBarColor(color); }
    // The mapping of the current frame (updated by BeginFrame, for outputs that were resized).
    const CanvasTransform& Transform() const { return DoTransform(); }
    int OutputWidth() const { return DoTransform().OutputWidth(); }
    int OutputHeight() const { return DoTransform().OutputHeight(); }

    // Starts a frame: the bars in the bar colour, the canvas in `background` (made opaque),
    // clipping reset to the canvas.
    void BeginFrame(const Rgba& background) { DoBeginFrame(background); }
    // Finishes the frame's drawing; a window's frame is presented.
    void EndFrame() { DoEndFrame(); }

    // What a frame known in advance starts from: the first `reused` calls are already on the output
    // (the caller skips them), and the backend asks to keep a picture of the output once the first
    // `keep` calls are drawn (0: none), so that a later frame beginning with the same calls starts
    // from it.
    //
    // Or, when `repainted`, the output holds the last frame and only the pixels in `area` are
    // drawn anew: the caller draws the frame's calls (all of them, or those that may touch the
    // area), and nothing outside the area changes.
    struct LayerPlan
    {
        std::size_t reused = 0;
        std::size_t keep = 0;
        bool repainted = false;
        PixelRect area;
    };
    // Begins a frame like BeginFrame, for a caller that holds the frame's calls before drawing any:
    // `prefixes[i]` identifies the frame's start (sizes, colours) and its first i + 1 calls, 0 where
    // a picture may not be cut (inside a clip or the window layer). `changed`, when given, holds
    // every output pixel where this frame may differ from the one in LastFrame(). A backend that
    // keeps no pictures begins the frame as BeginFrame does and plans nothing.
    LayerPlan BeginFrameFromLayer(const Rgba& background, const std::vector<std::uint64_t>& prefixes,
                                  const std::optional<PixelRect>& changed = std::nullopt)
    {
        return DoBeginFrameFromLayer(background, prefixes, changed);
    }
    // The calls of the frame the output still holds, for a caller that begins frames with
    // BeginFrameFromLayer and writes each frame's calls here once they are drawn; null for a
    // backend whose output is not kept from frame to frame (a window's back buffer).
    FrameRecord* LastFrame() { return DoLastFrame(); }
    // Called when the first `keep` calls of the plan are drawn.
    void KeepLayer() { DoKeepLayer(); }
    // Whether BeginFrameFromLayer may start a frame from a kept picture (else the digests are
    // not worth computing).
    bool KeepsLayers() const { return DoKeepsLayers(); }

    // `alpha` multiplies the colour's own alpha: it is the opacity of the enclosing groups.
    void FillRect(const CanvasRect& rect, const Rgba& color, float alpha = 1.0f)
    {
        DoFillRect(rect, color, alpha);
    }
    // Corners are quarter circles of `radius` canvas units (at most half the shorter side).
    void FillRoundedRect(const CanvasRect& rect, float radius, const Rgba& color, float alpha = 1.0f)
    {
        DoFillRoundedRect(rect, radius, color, alpha);
    }
    // Draws the image behind a resource path ("Icons/Coin": SVG or PNG) into the rectangle.
    void DrawImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style = {},
                   float alpha = 1.0f)
    {
        DoDrawImage(path, rect, style, alpha);
    }
    // The size the image behind a resource path declares (a bitmap's pixels, an SVG's declared
    // size or view box), or nullopt when the path names no image the backend can show.
    std::optional<ImageSize> NaturalImageSize(std::string_view path) { return DoNaturalImageSize(path); }
    // Draws rich text into the rectangle: wrapped to its width when the style wraps, aligned in it,
    // not clipped to it.
    // A shrink-to-fit style is drawn at the size TextFit finds.
    void DrawText(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style,
                  float alpha = 1.0f)
    {
        if (!style.shrinkToFit) {
            DoDrawText(runs, rect, style, alpha);
            return;
        }
        TextStyle fitted = style;
        fitted.fontSize = TextFit::FontSize(*this, runs, rect, style);
        // Fitted once: a renderer passing the call on does not fit it again.
        fitted.shrinkToFit = false;
        DoDrawText(runs, rect, fitted, alpha);
    }
    // The size in canvas units that DrawText would give the text (at the origin), wrapped to
    // `maxWidth` when the style wraps.
    CanvasRect MeasureText(const std::vector<TextRun>& runs, float maxWidth, const TextStyle& style)
    {
        return DoMeasureText(runs, maxWidth, style);
    }
    // A rectangle of output pixels holding every pixel DrawText with these arguments would touch
    // (shrink-to-fit already applied), or nullopt when the backend cannot tell.
    std::optional<PixelRect> TextBounds(const std::vector<TextRun>& runs, const CanvasRect& rect,
                                        const TextStyle& style)
    {
        return DoTextBounds(runs, rect, style);
    }

    // Gets a call ready without drawing it: what DrawText, DrawImage or FillRoundedRect with these
    // arguments would lay out or rasterise is done and kept, at full opacity, and nothing is drawn.
    // Each returns how many rasterisations it did (0 when all was ready, or for a backend that
    // keeps nothing). A text is rasterised in pieces (a label with a colour per letter is a piece
    // per letter): at most `limit` of them are made by one call, the rest by the next.
    int PrepareText(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style,
                    int limit = std::numeric_limits<int>::max())
    {
        if (!style.shrinkToFit)
            return DoPrepareText(runs, rect, style, limit);
        TextStyle fitted = style;
        fitted.fontSize = TextFit::FontSize(*this, runs, rect, style);
        fitted.shrinkToFit = false;
        return DoPrepareText(runs, rect, fitted, limit);
    }
    int PrepareImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style = {})
    {
        return DoPrepareImage(path, rect, style);
    }
    int PrepareRoundedRect(const CanvasRect& rect, float radius, const Rgba& color)
    {
        return DoPrepareRoundedRect(rect, radius, color);
    }

    // Until EndWindowLayer, coordinates are output pixels from the output's top-left corner and
    // drawing may cover the whole output, the letterbox bars included: for what belongs to the
    // window rather than to the canvas, such as an advertisement along the window's edge. Clips
    // pushed before are set aside meanwhile.
    void BeginWindowLayer() { DoBeginWindowLayer(); }
    void EndWindowLayer() { DoEndWindowLayer(); }
    // Limits drawing to a rectangle (and to every rectangle pushed before it) until PopClip.
    void PushClip(const CanvasRect& rect) { DoPushClip(rect); }
    // Undoes the latest PushClip; one without a PushClip left is logged and ignored.
    void PopClip() { DoPopClip(); }

private:
    virtual void DoSetReferenceSize(float width, float height) = 0;
    virtual void DoSetBarColor(const Rgba& color) = 0;
    virtual const CanvasTransform& DoTransform() const = 0;
    virtual void DoBeginFrame(const Rgba& background) = 0;
    virtual void DoEndFrame() = 0;
    virtual void DoFillRect(const CanvasRect& rect, const Rgba& color, float alpha) = 0;
    virtual void DoFillRoundedRect(const CanvasRect& rect, float radius, const Rgba& color, float alpha) = 0;
    virtual void DoDrawImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style,
                             float alpha) = 0;
    virtual std::optional<ImageSize> DoNaturalImageSize(std::string_view path) = 0;
    virtual void DoDrawText(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style,
                            float alpha) = 0;
    virtual CanvasRect DoMeasureText(const std::vector<TextRun>& runs, float maxWidth,
                                     const TextStyle& style) = 0;
    virtual void DoBeginWindowLayer() = 0;
    virtual void DoEndWindowLayer() = 0;
    virtual void DoPushClip(const CanvasRect& rect) = 0;
    virtual void DoPopClip() = 0;
    virtual LayerPlan DoBeginFrameFromLayer(const Rgba& background,
                                            const std::vector<std::uint64_t>& prefixes,
                                            const std::optional<PixelRect>& changed)
    {
        (void)prefixes, (void)changed;
        DoBeginFrame(background);
        return {};
    }
    virtual FrameRecord* DoLastFrame() { return nullptr; }
    virtual std::optional<PixelRect> DoTextBounds(const std::vector<TextRun>& runs, const CanvasRect& rect,
                                                  const TextStyle& style)
    {
        (void)runs, (void)rect, (void)style;
        return std::nullopt;
    }
    virtual void DoKeepLayer() {}
    virtual bool DoKeepsLayers() const { return false; }
    virtual int DoPrepareText(const std::vector<TextRun>& runs, const CanvasRect& rect,
                              const TextStyle& style, int limit)
    {
        (void)runs, (void)rect, (void)style, (void)limit;
        return 0;
    }
    virtual int DoPrepareImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style)
    {
        (void)path, (void)rect, (void)style;
        return 0;
    }
    virtual int DoPrepareRoundedRect(const CanvasRect& rect, float radius, const Rgba& color)
    {
        (void)rect, (void)radius, (void)color;
        return 0;
    }
};

} // namespace engine
