#pragma once

#include <string>

namespace engine {

// The timings of the built-in test network, in seconds of game time (Engine::Time()), and the
// reward its rewarded advertisements grant.
struct TestAdsSettings
{
    // From Initialize to its completion callback.
    double InitializeDelay = 0.5;
    // From LoadAd (or from the end of initialisation, for a load that waited for it) to the loaded or
    // failed event.
    double LoadDelay = 1.0;
    // How long an interstitial stays on screen before its close control appears.
    double InterstitialCloseDelay = 2.0;
    // How long a rewarded advertisement counts down before it grants the reward and offers close.
    double RewardedCountdown = 5.0;
    std::string RewardType = "coins";
    double RewardAmount = 10.0;
};

} // namespace engine
