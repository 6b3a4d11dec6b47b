#pragma once

#include "engine/render/RenderTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Draws on the page's <canvas> through the browser's 2D context. Coordinates are output pixels
// (the canvas's backing store, which is its CSS size times devicePixelRatio, so lines and text
// are crisp at any ratio), origin top-left; font sizes and radii are in pixels too. Text is laid
// out and measured with the browser's own text metrics; SVG pictures are decoded by the browser.
//
// A frame is BeginFrame, the draw calls back to front, EndFrame. Every call is cheap to repeat:
// the page caches line breaks and tinted pictures.
class CanvasRenderer
{
public:
    void BeginFrame(int width, int height, const Rgba& background);
    void EndFrame();

    void FillRect(const CanvasRect& rect, const Rgba& color, float alpha = 1.0f);
    void FillRoundedRect(const CanvasRect& rect, float radius, const Rgba& color, float alpha = 1.0f);
    // A picture by resource path ("Icons/UI/coin"); nothing while the browser is still decoding it.
    void DrawImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style = {},
                   float alpha = 1.0f);
    void DrawText(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style,
                  float alpha = 1.0f);
    // The size the text takes when wrapped to `maxWidth`, in pixels.
    CanvasRect MeasureText(const std::vector<TextRun>& runs, float maxWidth, const TextStyle& style);

    void PushClip(const CanvasRect& rect);
    void PopClip();

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Pictures still being decoded when the last frame was drawn (the next frame shows them).
    int ImagesPending() const { return m_ImagesPending; }

private:
    float TextBlock(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style,
                    float alpha, bool draw, float* height);

    int m_Width = 0;
    int m_Height = 0;
    int m_ImagesPending = 0;
};

} // namespace engine
