#pragma once

#include "engine/ads/AdReward.h"
#include "engine/ads/FullScreenAd.h"

namespace engine {

// A full-screen advertisement the player asks for; watching it to the end earns a reward, reported
// by OnUserEarnedReward before the player can close it. Made by AdsNetwork::CreateRewardedAd.
class RewardedAd : public FullScreenAd
{
public:
    AdEvent<RewardedAd, AdReward>& OnUserEarnedReward() { return m_OnUserEarnedReward; }

protected:
    using FullScreenAd::FullScreenAd;

    void RaiseUserEarnedReward(const AdReward& reward) { m_OnUserEarnedReward.Raise(*this, reward); }

private:
    AdEvent<RewardedAd, AdReward> m_OnUserEarnedReward;
};

} // namespace engine
