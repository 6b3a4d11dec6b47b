#pragma once

#include "engine/render/RenderTypes.h"

namespace engine {

// Maps canvas units to output pixels. The canvas keeps its reference proportions: it is scaled
// uniformly to fit the output and centred, and the rest of the output becomes letterbox bars.
// On a HiDPI display the output has more pixels than the window has points; window coordinates
// (mouse and touch events) are converted through the ratio of the two.
class CanvasTransform
{
public:
    CanvasTransform() = default;
    CanvasTransform(float referenceWidth, float referenceHeight, int outputWidth, int outputHeight,
                    int windowWidth = 0, int windowHeight = 0);

    float ReferenceWidth() const { return m_ReferenceWidth; }
    float ReferenceHeight() const { return m_ReferenceHeight; }
    int OutputWidth() const { return m_OutputWidth; }
    int OutputHeight() const { return m_OutputHeight; }
    // Output pixels per canvas unit.
    float Scale() const { return m_Scale; }
    // Output pixels per window point (1 on ordinary displays, 2 on a typical HiDPI one).
    float PixelsPerPointX() const { return m_PixelsPerPointX; }
    float PixelsPerPointY() const { return m_PixelsPerPointY; }

    // The part of the output the canvas covers; the bars lie outside it.
    PixelRect CanvasArea() const;

    float ToPixelX(float canvasX) const { return m_OffsetX + canvasX * m_Scale; }
    float ToPixelY(float canvasY) const { return m_OffsetY + canvasY * m_Scale; }
    // Snaps a canvas rectangle to whole pixels by rounding its edges, so that neighbouring
    // rectangles share their edge with neither a gap nor an overlap.
    PixelRect ToPixels(const CanvasRect& rect) const;

    float PixelToCanvasX(float pixelX) const { return (pixelX - m_OffsetX) / m_Scale; }
    float PixelToCanvasY(float pixelY) const { return (pixelY - m_OffsetY) / m_Scale; }
    float WindowToCanvasX(float windowX) const { return PixelToCanvasX(windowX * m_PixelsPerPointX); }
    float WindowToCanvasY(float windowY) const { return PixelToCanvasY(windowY * m_PixelsPerPointY); }

private:
    float m_ReferenceWidth = 1080.0f;
    float m_ReferenceHeight = 1920.0f;
    int m_OutputWidth = 1080;
    int m_OutputHeight = 1920;
    float m_Scale = 1.0f;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
    float m_PixelsPerPointX = 1.0f;
    float m_PixelsPerPointY = 1.0f;
};

} // namespace engine
