#pragma once

#include "engine/ads/TestAdsNetwork.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutRect.h"
#include "game/Ads/Ads.h"
#include "game/Ads/AdsBannerOffset.h"
#include "tests/support/HeadlessEngine.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace ads_tests {

// The edge offsets of one layout rectangle, compared as a whole to within a thousandth of a canvas
// unit (the conversions go through fractions of the screen in float).
struct Offsets
{
    engine::Vector2 min;
    engine::Vector2 max;

    static Offsets Of(const engine::LayoutRect& rect) { return {rect.OffsetMin(), rect.OffsetMax()}; }
    bool operator==(const Offsets& other) const
    {
        auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        return near(min.x, other.min.x) && near(min.y, other.min.y) && near(max.x, other.max.x) &&
               near(max.y, other.max.y);
    }
};

inline std::ostream& operator<<(std::ostream& out, const Offsets& o)
{
    return out << "min (" << o.min.x << ", " << o.min.y << ") max (" << o.max.x << ", " << o.max.y << ")";
}

// The scene of the advertising tests, as the app lays it out: a 1080×1920 display, a canvas at the
// same reference size with two screen elements to keep clear of the banner, the camera, the
// banner-safe layout and the ad manager, on a headless run with the test ad network installed.
// Nothing has started until the first frame (Start).
class AdsScene
{
public:
    explicit AdsScene(engine::TestAdsMode mode = engine::TestAdsMode::Test)
        : network(engine::TestAdsNetwork::Install(run.Engine(), mode))
    {
        camera = run.Scene().CreateObject("Camera").AddComponent<engine::Camera>();

        // A panel along the bottom and a button row above it, with distinct offsets on every edge.
        bottomPanel = &engine::LayoutRect::Create(canvas.Object(), "BottomPanel");
        bottomPanel->SetAnchors({0.0f, 0.0f}, {1.0f, 0.3f});
        bottomPanel->SetOffsetMin({20.0f, 40.0f});
        bottomPanel->SetOffsetMax({-20.0f, -10.0f});
        buttons = &engine::LayoutRect::Create(canvas.Object(), "Buttons");
        buttons->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
        buttons->SetSizeDelta({600.0f, 200.0f});
        buttons->SetAnchoredPosition({0.0f, 400.0f});

        offset = run.Scene().CreateObject("AdsBannerOffset").AddComponent<Quillmere::Ads::AdsBannerOffset>();
        offset->SetTargets({bottomPanel, buttons});
        offset->SetCanvas(canvas.Object().GetComponent<engine::LayoutRect>());
        offset->SetCanvasScaler(canvas.Object().GetComponent<engine::CanvasScaler>());
        offset->SetCamera(camera);

        ads = run.Scene().CreateObject("Ads").AddComponent<Quillmere::Ads::Ads>();
        ads->Banner().SetOffset(offset);
    }

    // The first frame: every component starts, and the manager asks the network to initialise.
    void Start() { run.Step(); }
    // One frame that does not move the clock: it drains what earlier frames reported.
    void Drain() { run.Engine().Step(0.0); }
    // Moves the game clock by `seconds`, then delivers what fell due.
    void Wait(double seconds)
    {
        run.Advance(seconds);
        Drain();
    }
    // Started, initialised, and the first interstitial and rewarded advertisements loaded.
    void StartAndLoad()
    {
        Start();
        Wait(network.Settings().InitializeDelay);
        Wait(network.Settings().LoadDelay);
    }

    std::vector<std::string> InfoLines() const { return run.Log().Texts(engine::LogLevel::Info); }
    void ClearLog() { run.Log().Clear(); }
    int LoadCount(engine::AdFormat format) const
    {
        int count = 0;
        for (const auto& load : network.Loads())
            count += load.Format == format ? 1 : 0;
        return count;
    }

    mutable testing_support::HeadlessRun run;
    engine::TestAdsNetwork& network;
    engine::Canvas& canvas = engine::Canvas::Create(run.Scene(), "Canvas");
    engine::Camera* camera = nullptr;
    engine::LayoutRect* bottomPanel = nullptr;
    engine::LayoutRect* buttons = nullptr;
    Quillmere::Ads::AdsBannerOffset* offset = nullptr;
    Quillmere::Ads::Ads* ads = nullptr;
};

} // namespace ads_tests
