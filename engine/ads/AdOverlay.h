#pragma once

#include "engine/ads/AdFormat.h"
#include "engine/ads/ScreenGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

// What the built-in test network has on screen, for the renderer to draw and for the automation
// driver to mirror. Rectangles are in screen pixels from the top-left corner (see AdRect).
// Drawing order: banners in order, then the full-screen advertisement over everything, the game too.
struct AdOverlay
{
    struct BannerBox
    {
        std::string UnitId;
        AdRect Rect;
        // For example "Test banner 1080x168".
        std::string Label;
    };

    struct FullScreenBox
    {
        AdFormat Format = AdFormat::Interstitial;
        std::string UnitId;
        // The whole screen.
        AdRect Rect;
        // "Test interstitial" or "Test rewarded advertisement".
        std::string Title;
        // Game time since it appeared.
        double ShownFor = 0.0;
        // The close control: drawn, and tappable, only once visible.
        bool CloseVisible = false;
        AdRect CloseRect;
        // Rewarded only: whole seconds left before the reward (5, 4, ... 1), 0 once it is earned.
        int Countdown = 0;
        // Rewarded only: "Reward in 5 s", ..., then "Reward earned"; empty for an interstitial.
        std::string CountdownText;
        bool RewardEarned = false;
    };

    std::vector<BannerBox> Banners;
    std::optional<FullScreenBox> FullScreen;

    bool Empty() const { return Banners.empty() && !FullScreen; }
};

} // namespace engine
