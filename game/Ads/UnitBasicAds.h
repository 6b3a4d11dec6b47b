#pragma once

#include "BuildSettings.h"
#include "engine/ads/AdRequest.h"

#include <string>

namespace engine {
class AdsNetwork;
}

namespace Quillmere::Ads {

// The base of the ad units: one SDK advertisement each, loaded, shown and reacted to.
class UnitBasicAds
{
public:
    UnitBasicAds() = default;
    UnitBasicAds(const UnitBasicAds&) = delete;
    UnitBasicAds& operator=(const UnitBasicAds&) = delete;
    virtual ~UnitBasicAds() = default;

    virtual void Request() {}
    virtual void Show() {}
    virtual void Hide() {}

    inline static const std::string adUnitBannerId = BuildSettings::AdUnitBanner;
    inline static const std::string adUnitInterstitialId = BuildSettings::AdUnitInterstitial;
    inline static const std::string adUnitRewardedId = BuildSettings::AdUnitRewarded;
    inline static const std::string m_TestDeviceID = BuildSettings::AdTestDevice1;
    inline static const std::string m_TestDeviceID2 = BuildSettings::AdTestDevice2;

protected:
    // A new request; in test mode it carries the simulator and the two test devices, in this order.
    static engine::AdRequest BuildRequest();
    // The run's ads SDK, or null when none is installed.
    static engine::AdsNetwork* Network();
};

} // namespace Quillmere::Ads
