#pragma once

#include "engine/render/CanvasTransform.h"
#include "engine/render/Renderer.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// The renderer of the page: draws on its <canvas> through the browser's 2D context. The canvas's
// backing store is its CSS size times devicePixelRatio, and every call is turned into those device
// pixels through the same fit-and-letterbox mapping as the desktop's, so edges and text are crisp
// at any ratio. Text is laid out, wrapped and measured with the browser's own text metrics; SVG
// pictures are decoded by the browser and tinted on an offscreen canvas. The page side of it is
// CanvasRenderer.js (Module.dmCanvas), which caches line breaks and tinted pictures, so a frame
// that repeats the previous one lays out and decodes nothing.
class CanvasRenderer final : public Renderer
{
public:
    // The canvas's backing store in device pixels; the next frame draws at that size.
    void SetOutputSize(int width, int height);
    // Pictures still being decoded when the last frame was drawn (the next frame shows them).
    int ImagesPending() const { return m_ImagesPending; }
    // True when the canvas may not show everything the last frame drew: pictures were still being
    // decoded or left to later frames, or the page cleared the canvas, lost and got back its
    // context, or the web fonts arrived. A page that skips drawing frames equal to the last one
    // draws the next frame anyway. Reading it forgets what the page reported.
    bool TakeStale();

private:
    void DoSetReferenceSize(float width, float height) override;
    void DoSetBarColor(const Rgba& color) override { m_Bar = color; }
    const CanvasTransform& DoTransform() const override { return m_Transform; }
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

    // The text block's width and height in device pixels; drawn when `draw`.
    std::pair<float, float> TextBlock(const std::vector<TextRun>& runs, const CanvasRect& pixels,
                                      const TextStyle& style, float alpha, bool draw);
    CanvasRect ToPixels(const CanvasRect& rect) const;
    const std::string& ImageFile(std::string_view path);

    float m_ReferenceWidth = 1080.0f;
    float m_ReferenceHeight = 1920.0f;
    int m_OutputWidth = 1080;
    int m_OutputHeight = 1920;
    CanvasTransform m_Transform;
    Rgba m_Bar{0.0f, 0.0f, 0.0f, 1.0f};
    // The clips in force, in device pixels; the page's context holds one saved state for each.
    std::vector<CanvasRect> m_Clips;
    // While the window layer is open: the canvas's mapping and clips, set aside until it closes.
    bool m_WindowLayer = false;
    CanvasTransform m_CanvasTransform;
    std::vector<CanvasRect> m_CanvasClips;
    int m_ImagesPending = 0;
    std::unordered_map<std::string, std::string> m_ImageFiles;
    std::unordered_map<std::string, std::optional<ImageSize>> m_ImageSizes;
};

} // namespace engine
