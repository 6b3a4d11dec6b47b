#pragma once

#include "engine/render/DrawCall.h"
#include "engine/render/Renderer.h"

#include <string>
#include <vector>

namespace engine {

// A renderer in front of another that holds a frame's drawing until EndFrame and then passes it
// on without the fills that a later opaque rectangle covers entirely: screens stack full-canvas
// panels, veils and cards, and most of a frame's fill used to be painted over before it was
// shown. Only fills are left out (plain and rounded, of any opacity): what they would have painted
// is overwritten pixel for pixel, and they log nothing. Texts and images are always passed on,
// since a text may reach outside its rectangle and a missing image logs a warning.
//
// Coverage is decided in canvas units on each call's rectangle intersected with its clips. A
// backend snaps every edge to a pixel by rounding, which keeps the order of edges, so a rectangle
// inside another in canvas units is inside it in pixels too. Only a plain rectangle with a colour
// and alpha fully opaque hides what lies under it.
//
// The frame is begun on the target only at EndFrame, with a digest of every call so far, so that a
// backend that kept a picture of an earlier frame's first calls starts from it when they repeat: a
// screen's still background and panels under a moving part are then one copy. A backend whose
// output still holds the last frame keeps that frame's calls (LastFrame); when only a few calls
// changed, the frame is drawn over it, only where those calls drew then or draw now.
class OverdrawCuller : public Renderer
{
public:
    explicit OverdrawCuller(Renderer& target) : m_Target(target) {}

    // The fills of the last frame passed on, and those left out because they were covered.
    struct Counts
    {
        int fills = 0;
        int culled = 0;
        // Drawn around a covered hole rather than whole.
        int trimmed = 0;
        // Calls (of any kind) not drawn because the backend started the frame from a kept layer.
        int reused = 0;
        // Drawn over the last frame: the calls that reached the changed area, and its pixels.
        bool repainted = false;
        int repaintedCalls = 0;
        long repaintedPixels = 0;
    };
    Counts LastFrame() const { return m_Counts; }

private:
    using Edges = DrawCall::Edges;
    using Kind = DrawCall::Kind;
    using Op = DrawCall;

    Op& Add(Kind kind, const CanvasRect& rect);
    void Flush();
    void Draw(const Op& op);
    void DrawFill(const Op& op);
    // Each call's own digest (`calls`), and for each call a digest of the frame's start and of
    // every call up to it as it will be drawn (`prefixes`; 0 where a layer may not end).
    struct Digests
    {
        std::uint64_t start = 0;
        std::vector<std::uint64_t> calls;
        std::vector<std::uint64_t> prefixes;
    };
    Digests ComputeDigests();
    const PixelRect& NewBounds(std::size_t i);
    // The output pixels a call may touch: in a frame over the last, only calls that reach the
    // changed area are drawn, and the area is what the changed calls touch then and now.
    PixelRect Bounds(const Op& op);
    const PixelRect& Bounds(FrameRecord& record, std::size_t i);
    std::optional<PixelRect> Changed(FrameRecord& record, const Digests& digests);
    void Remember(FrameRecord& record, Digests&& digests);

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

    Renderer& m_Target;
    // The frame is begun on the target once its calls are known, so that it may start from a layer.
    Rgba m_Background;
    Rgba m_BarColor{0.0f, 0.0f, 0.0f, 1.0f};
    float m_ReferenceWidth = 0.0f;
    float m_ReferenceHeight = 0.0f;
    bool m_InWindow = false;
    std::vector<Op> m_Ops;
    // The intersection of the clips pushed so far; the bottom entry is unbounded.
    std::vector<Edges> m_Clips;
    // A digest of the clips pushed so far and of the layer, in pixels, for each entry of m_Clips.
    std::vector<std::uint64_t> m_ClipDigests;
    // Bounds worked out for this frame's calls (`m_Bounded`), carried into the record.
    std::vector<PixelRect> m_Bounds;
    std::vector<bool> m_Bounded;
    Counts m_Counts;
};

} // namespace engine
