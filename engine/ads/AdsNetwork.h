#pragma once

#include "engine/ads/AdPosition.h"
#include "engine/ads/AdSize.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/InitializationStatus.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/RewardedAd.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

// The ads SDK as the game sees it. A run installs one as its AdsNetwork service
// (Engine::Service<AdsNetwork>()). Every callback and event it reports runs on the main thread,
// during a later frame than the call that caused it.
//
// Advertisements are owned by whoever made them; they may be dropped at any time, also from inside
// one of their own handlers.
class AdsNetwork
{
public:
    using InitializationCallback = std::function<void(const InitializationStatus&)>;

    AdsNetwork() = default;
    AdsNetwork(const AdsNetwork&) = delete;
    AdsNetwork& operator=(const AdsNetwork&) = delete;
    virtual ~AdsNetwork() = default;

    // Starts the network; `onComplete` runs once it has finished, whatever the status. Calling it
    // again, also after completion, runs the new callback once more on completion. Loads started
    // before initialisation has finished wait for it.
    virtual void Initialize(InitializationCallback onComplete) = 0;

    virtual std::unique_ptr<BannerView> CreateBannerView(std::string unitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitialAd(std::string unitId) = 0;
    virtual std::unique_ptr<RewardedAd> CreateRewardedAd(std::string unitId) = 0;
};

} // namespace engine
