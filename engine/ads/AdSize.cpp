#include "engine/ads/AdSize.h"

#include <algorithm>
#include <cmath>

namespace engine {

AdSize AdSize::CurrentOrientationAnchoredAdaptive(int widthDp)
{
    AdSize size;
    size.m_Adaptive = true;
    size.m_WidthDp = widthDp < 0 ? FullWidth : widthDp;
    return size;
}

int AdSize::AnchoredAdaptiveHeightDp(float widthDp, float screenHeightDp)
{
    constexpr int MinHeight = 50;
    constexpr int MaxHeight = 90;
    // The small addition keeps 15% of 360 dp at 54 dp despite float rounding.
    const int limit =
        std::clamp(static_cast<int>(std::floor(screenHeightDp * 0.15f + 1e-3f)), MinHeight, MaxHeight);
    const int height = static_cast<int>(std::lround(std::max(widthDp, 0.0f) / 6.4f));
    return std::clamp(height, MinHeight, limit);
}

float AdSize::WidthDpOn(const ScreenMetrics& screen) const
{
    if (IsFullWidth())
        return screen.WidthDp();
    if (m_Adaptive)
        return std::min(static_cast<float>(m_WidthDp), screen.WidthDp());
    return static_cast<float>(m_WidthDp);
}

float AdSize::HeightDpOn(const ScreenMetrics& screen) const
{
    if (m_Adaptive)
        return static_cast<float>(AnchoredAdaptiveHeightDp(WidthDpOn(screen), screen.HeightDp()));
    return static_cast<float>(m_HeightDp);
}

PixelSize AdSize::PixelsOn(const ScreenMetrics& screen) const
{
    const float density = screen.EffectiveDensity();
    // The full width is the screen's own pixel count: converting it to dp and back could lose a pixel.
    const int width =
        IsFullWidth() ? screen.WidthPixels : static_cast<int>(std::lround(WidthDpOn(screen) * density));
    const int height = static_cast<int>(std::lround(HeightDpOn(screen) * density));
    return {std::max(width, 0), std::max(height, 0)};
}

} // namespace engine
