#pragma once

#include "engine/ads/BannerView.h"
#include "engine/ads/ScreenGeometry.h"
#include "engine/core/WeakRef.h"

#include <cstdint>
#include <string>

namespace engine {

class TestAdsNetwork;

// The test network's banner: a labelled box of the size the banner loaded with, along its edge.
class TestBannerView final : public BannerView
{
public:
    TestBannerView(TestAdsNetwork& network, std::string unitId, AdSize size, AdPosition position);
    ~TestBannerView() override;

    void LoadAd(const AdRequest& request) override;
    bool IsLoaded() const override { return m_Loaded; }
    void Show() override { m_Shown = true; }
    void Hide() override { m_Shown = false; }
    void Destroy() override;
    bool IsDestroyed() const override { return m_Destroyed; }
    float WidthInPixels() const override { return static_cast<float>(m_Pixels.Width); }
    float HeightInPixels() const override { return static_cast<float>(m_Pixels.Height); }

    bool IsLoading() const { return m_Loading; }
    // Loaded, shown and not destroyed.
    bool OnScreen() const { return m_Loaded && m_Shown && !m_Destroyed; }
    // Where it sits on this screen: centred, along its edge.
    AdRect RectOn(const ScreenMetrics& screen) const;
    std::string Label() const;

private:
    void FinishLoad(bool failed);

    WeakRef<TestAdsNetwork> m_Network;
    bool m_Loading = false;
    bool m_Loaded = false;
    bool m_Shown = false;
    bool m_Destroyed = false;
    PixelSize m_Pixels;
    // Raised by every load and by Destroy; a delivery for an older value is dropped.
    uint64_t m_Generation = 0;
};

} // namespace engine
