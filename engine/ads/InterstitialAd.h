#pragma once

#include "engine/ads/FullScreenAd.h"

namespace engine {

// A full-screen advertisement shown between rounds; the player may close it after a short while.
// Made by AdsNetwork::CreateInterstitialAd.
class InterstitialAd : public FullScreenAd
{
protected:
    using FullScreenAd::FullScreenAd;
};

} // namespace engine
