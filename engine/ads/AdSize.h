#pragma once

#include "engine/ads/ScreenGeometry.h"

namespace engine {

// The size asked of a banner: either a fixed size in density-independent pixels (dp), or an anchored
// adaptive banner, whose height the network derives from the width it has to fill. The pixel size is
// settled when the banner loads, against the screen of that moment.
//
// Anchored adaptive height, with every length in dp:
//     width  = the full screen width in the current orientation (or the width asked for, at most that)
//     limit  = floor(0.15 * screen height), kept within 50..90
//     height = round(width / 6.4), kept within 50..limit
// and in pixels: width as the screen's own pixel count when the full width is asked for, otherwise
// round(width * density); height = round(height * density). A 1080-pixel-wide portrait phone thus gets
// a banner about 168 pixels high at any usual density; a landscape screen gets a flatter one, because
// the banner may not take more than 15% of the screen's height.
class AdSize
{
public:
    // Width value meaning "the whole width of the screen".
    static constexpr int FullWidth = -1;

    // A fixed size in dp.
    AdSize(int widthDp, int heightDp) : m_WidthDp(widthDp), m_HeightDp(heightDp) {}

    // The classic 320 x 50 dp banner.
    static AdSize Banner() { return AdSize(320, 50); }
    // An anchored adaptive banner for the orientation the screen has when the banner loads.
    static AdSize CurrentOrientationAnchoredAdaptive(int widthDp = FullWidth);

    bool IsAnchoredAdaptive() const { return m_Adaptive; }
    bool IsFullWidth() const { return m_Adaptive && m_WidthDp == FullWidth; }
    // The width in dp, or FullWidth.
    int WidthDp() const { return m_WidthDp; }
    // The height in dp of a fixed size; 0 for an adaptive one, whose height depends on the screen.
    int HeightDp() const { return m_HeightDp; }

    // The size in dp this banner takes on the screen.
    float WidthDpOn(const ScreenMetrics& screen) const;
    float HeightDpOn(const ScreenMetrics& screen) const;
    // The size in pixels this banner takes on the screen.
    PixelSize PixelsOn(const ScreenMetrics& screen) const;

    // The height in dp of an anchored adaptive banner of the given width on a screen of the given height.
    static int AnchoredAdaptiveHeightDp(float widthDp, float screenHeightDp);

    bool operator==(const AdSize&) const = default;

private:
    AdSize() = default;

    int m_WidthDp = FullWidth;
    int m_HeightDp = 0;
    bool m_Adaptive = false;
};

} // namespace engine
