#pragma once

#include "engine/ads/BannerView.h"
#include "game/Ads/UnitBasicAds.h"

#include <memory>

namespace Quillmere::Ads {

class AdsBannerOffset;

// The banner along the bottom: loaded on show; once loaded, the layout moves clear of it and it
// appears; on hide it is destroyed and the layout goes back.
class UnitBanner : public UnitBasicAds
{
public:
    void Request() override;
    void Show() override;
    void Hide() override;

    void SetOffset(AdsBannerOffset* offset) { m_Offset = offset; }
    engine::BannerView* Banner() const { return m_Banner.get(); }

private:
    void HandleOnAdLoaded(engine::BannerView& sender, const engine::AdEventArgs& args);

    std::unique_ptr<engine::BannerView> m_Banner;
    engine::Connection m_Loaded;
    AdsBannerOffset* m_Offset = nullptr;
};

} // namespace Quillmere::Ads
