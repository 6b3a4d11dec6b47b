#pragma once

#include "engine/ads/InterstitialAd.h"
#include "game/Ads/UnitBasicAds.h"

#include <memory>

namespace Quillmere::Ads {

// The full-screen advertisement of the round cadence. When one closes, the step counter restarts
// and the next one loads.
class UnitInterstitial : public UnitBasicAds
{
public:
    void Request() override;
    void Show() override;

    engine::InterstitialAd* Interstitial() const { return m_Interstitial.get(); }

private:
    void HandleOnAdClosed(engine::FullScreenAd& sender, const engine::AdEventArgs& args);

    std::unique_ptr<engine::InterstitialAd> m_Interstitial;
    engine::Connection m_Closed;
};

} // namespace Quillmere::Ads
