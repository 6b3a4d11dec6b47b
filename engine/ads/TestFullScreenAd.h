#pragma once

#include "engine/ads/AdFormat.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/RewardedAd.h"
#include "engine/core/WeakRef.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class TestAdsNetwork;

// The test network's interstitial (Interface = InterstitialAd) and rewarded (Interface = RewardedAd)
// advertisements. They share everything but the reward: loading, one showing at a time, closing.
// What they look like on screen, and when they may be closed, is the network's business.
template <class Interface> class TestFullScreenAd final : public Interface
{
    static_assert(std::is_same_v<Interface, InterstitialAd> || std::is_same_v<Interface, RewardedAd>);

public:
    static constexpr AdFormat Format =
        std::is_same_v<Interface, RewardedAd> ? AdFormat::Rewarded : AdFormat::Interstitial;

    TestFullScreenAd(TestAdsNetwork& network, std::string unitId);
    ~TestFullScreenAd() override;

    void LoadAd(const AdRequest& request) override;
    bool IsLoaded() const override { return m_State == State::Loaded; }
    bool Show() override;
    bool IsShowing() const override { return m_State == State::Showing; }
    void Destroy() override;
    bool IsDestroyed() const override { return m_State == State::Destroyed; }

    bool IsLoading() const { return m_State == State::Loading; }

private:
    enum class State
    {
        Idle,
        Loading,
        Loaded,
        Showing,
        Destroyed
    };

    WeakRef<TestFullScreenAd> Self() { return WeakRef<TestFullScreenAd>(this, this->LifetimeWatch()); }
    void FinishLoad(bool failed);
    void FinishClose();

    WeakRef<TestAdsNetwork> m_Network;
    State m_State = State::Idle;
    // Raised by every load and by Destroy; a delivery for an older value is dropped.
    uint64_t m_Generation = 0;
};

extern template class TestFullScreenAd<InterstitialAd>;
extern template class TestFullScreenAd<RewardedAd>;

} // namespace engine
