/*
 * Models a banner as a few flags and a generation number. LoadAd captures the generation in the
 * delivery it gives the network, and FinishLoad runs later only if no newer load or Destroy has
 * changed it. Loading and showing are tracked separately, and the network combines them through
 * OnScreen when it builds the overlay or handles a tap.
 */
#include "engine/ads/TestBannerView.h"

#include "engine/ads/TestAdsNetwork.h"

namespace engine {

TestBannerView::TestBannerView(TestAdsNetwork& network, std::string unitId, AdSize size, AdPosition position)
    : BannerView(std::move(unitId), size, position), m_Network(&network, network.m_Lifetime.Watch())
{
    // The network stores a plain pointer, so the destructor must unregister it.
    network.RegisterBanner(this);
}

TestBannerView::~TestBannerView()
{
    if (TestAdsNetwork* network = m_Network.Get())
        network->UnregisterBanner(this);
}

void TestBannerView::LoadAd(const AdRequest& request)
{
    TestAdsNetwork* network = m_Network.Get();
    if (m_Destroyed || !network)
        return;
    m_Loading = true;
    // A reload takes the banner off the screen at once; m_Shown is kept, so it reappears when the
    // new load succeeds.
    m_Loaded = false;
    m_Pixels = {};
    const uint64_t generation = ++m_Generation;
    const bool fails = network->Mode() == TestAdsMode::Fail;
    WeakRef<TestBannerView> self(this, LifetimeWatch());
    network->ScheduleLoad(AdFormat::Banner, UnitId(), request, [self, generation, fails] {
        if (TestBannerView* banner = self.Get(); banner && banner->m_Generation == generation)
            banner->FinishLoad(fails);
    });
}

void TestBannerView::FinishLoad(bool failed)
{
    TestAdsNetwork* network = m_Network.Get();
    if (!m_Loading || !network)
        return;
    m_Loading = false;
    if (failed) {
        RaiseAdFailedToLoad({AdError::Code::NoFill, "The test ad network is set to fail every load."});
        return;
    }
    // The size is fixed here, before the event, so handlers can read it. A later screen change
    // moves the box but does not resize it.
    m_Pixels = Size().PixelsOn(network->Screen());
    m_Loaded = true;
    RaiseAdLoaded();
}

void TestBannerView::Destroy()
{
    m_Destroyed = true;
    m_Loading = false;
    m_Loaded = false;
    m_Shown = false;
    m_Pixels = {};
    ++m_Generation;
}

AdRect TestBannerView::RectOn(const ScreenMetrics& screen) const
{
    const auto width = static_cast<float>(m_Pixels.Width);
    const auto height = static_cast<float>(m_Pixels.Height);
    const float x = (static_cast<float>(screen.WidthPixels) - width) * 0.5f;
    // A 960x150 banner at the bottom of a 1080x1920 screen lands at x 60, y 1770.
    const float y =
        Position() == AdPosition::Bottom ? static_cast<float>(screen.HeightPixels) - height : 0.0f;
    return {x, y, width, height};
}

std::string TestBannerView::Label() const
{
    return "Test banner " + std::to_string(m_Pixels.Width) + "x" + std::to_string(m_Pixels.Height);
}

} // namespace engine
