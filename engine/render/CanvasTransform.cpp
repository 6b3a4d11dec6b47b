/*
 * Works out one uniform scale and a centring offset at construction, which the later conversions
 * between canvas, pixels and window points share. Sizes that are zero or negative are replaced by
 * 1, so the scale is above zero and dividing by it is defined.
 */
#include "engine/render/CanvasTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

CanvasTransform::CanvasTransform(float referenceWidth, float referenceHeight, int outputWidth,
                                 int outputHeight, int windowWidth, int windowHeight)
    : m_ReferenceWidth(referenceWidth > 0.0f ? referenceWidth : 1.0f),
      m_ReferenceHeight(referenceHeight > 0.0f ? referenceHeight : 1.0f),
      m_OutputWidth(std::max(outputWidth, 1)), m_OutputHeight(std::max(outputHeight, 1))
{
    // The smaller ratio wins so that both sides fit: 1080 by 1920 on a 1440 by 1920 output gives
    // scale 1 and side bars of 180 pixels.
    m_Scale = std::min(static_cast<float>(m_OutputWidth) / m_ReferenceWidth,
                       static_cast<float>(m_OutputHeight) / m_ReferenceHeight);
    // Centre on whole pixels so that the bars have crisp edges and a pixel of the canvas is a
    // pixel of the output.
    m_OffsetX = std::floor((static_cast<float>(m_OutputWidth) - m_ReferenceWidth * m_Scale) * 0.5f);
    m_OffsetY = std::floor((static_cast<float>(m_OutputHeight) - m_ReferenceHeight * m_Scale) * 0.5f);
    // Without a window size the ratios stay at 1, treating points as pixels.
    if (windowWidth > 0 && windowHeight > 0) {
        m_PixelsPerPointX = static_cast<float>(m_OutputWidth) / static_cast<float>(windowWidth);
        m_PixelsPerPointY = static_cast<float>(m_OutputHeight) / static_cast<float>(windowHeight);
    }
}

PixelRect CanvasTransform::CanvasArea() const
{
    return ToPixels(CanvasRect{0.0f, 0.0f, m_ReferenceWidth, m_ReferenceHeight});
}

PixelRect CanvasTransform::ToPixels(const CanvasRect& rect) const
{
    // Width comes from the rounded edges, so a thin rectangle can vanish: at scale 0.5 and no
    // offset, x 1 and width 1 round to 1 and 1.
    int left = static_cast<int>(std::lround(ToPixelX(rect.x)));
    int top = static_cast<int>(std::lround(ToPixelY(rect.y)));
    int right = static_cast<int>(std::lround(ToPixelX(rect.x + rect.w)));
    int bottom = static_cast<int>(std::lround(ToPixelY(rect.y + rect.h)));
    return PixelRect{left, top, right - left, bottom - top};
}

} // namespace engine
