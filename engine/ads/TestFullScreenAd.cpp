/*
 * Runs interstitial and rewarded test advertisements from one template with a state that goes from
 * Idle through Loading and Loaded to Showing and back to Idle, or to Destroyed for good. Show
 * gives the network a record holding the deliveries for the closed event and the reward, and the
 * network decides when to send them. Deliveries carry the generation they were made under and do
 * nothing once a new load or Destroy has changed it.
 */
#include "engine/ads/TestFullScreenAd.h"

#include "engine/ads/TestAdsNetwork.h"

namespace engine {

template <class Interface>
TestFullScreenAd<Interface>::TestFullScreenAd(TestAdsNetwork& network, std::string unitId)
    : Interface(std::move(unitId)), m_Network(&network, network.m_Lifetime.Watch())
{
}

template <class Interface> TestFullScreenAd<Interface>::~TestFullScreenAd()
{
    // Runs while the base part and its lifetime token still exist, and clears the network's record
    // if the advertisement is on screen.
    TestFullScreenAd::Destroy();
}

template <class Interface> void TestFullScreenAd<Interface>::LoadAd(const AdRequest& request)
{
    TestAdsNetwork* network = m_Network.Get();
    if (!network || m_State == State::Showing || m_State == State::Destroyed)
        return;
    // Loading over a loaded advertisement gives it up: Show refuses until the new load succeeds.
    m_State = State::Loading;
    const uint64_t generation = ++m_Generation;
    const bool fails = network->Mode() == TestAdsMode::Fail;
    network->ScheduleLoad(Format, this->UnitId(), request, [self = Self(), generation, fails] {
        if (TestFullScreenAd* ad = self.Get(); ad && ad->m_Generation == generation)
            ad->FinishLoad(fails);
    });
}

template <class Interface> void TestFullScreenAd<Interface>::FinishLoad(bool failed)
{
    if (m_State != State::Loading)
        return;
    if (failed) {
        // Set before the event, so that a handler calling LoadAd does not have its Loading state
        // overwritten.
        m_State = State::Idle;
        this->RaiseAdFailedToLoad({AdError::Code::NoFill, "The test ad network is set to fail every load."});
        return;
    }
    m_State = State::Loaded;
    this->RaiseAdLoaded();
}

template <class Interface> bool TestFullScreenAd<Interface>::Show()
{
    TestAdsNetwork* network = m_Network.Get();
    if (!network || m_State != State::Loaded || network->FullScreenBusy())
        return false;
    m_State = State::Showing;
    // LoadAd is refused while showing, so only Destroy can make this value stale before the
    // advertisement closes.
    const uint64_t generation = m_Generation;

    TestAdsNetwork::Showing showing;
    showing.ad = WeakRef<FullScreenAd>(this, this->LifetimeWatch());
    showing.format = Format;
    showing.unitId = this->UnitId();
    showing.deliverClosed = [self = Self(), generation] {
        if (TestFullScreenAd* ad = self.Get(); ad && ad->m_Generation == generation)
            ad->FinishClose();
    };
    // Decided at compile time because only RewardedAd has RaiseUserEarnedReward. The reward is
    // copied now, so settings changed during the countdown do not alter it.
    if constexpr (Format == AdFormat::Rewarded) {
        AdReward reward{network->Settings().RewardType, network->Settings().RewardAmount};
        showing.deliverReward = [self = Self(), generation, reward] {
            if (TestFullScreenAd* ad = self.Get();
                ad && ad->m_Generation == generation && ad->m_State == State::Showing)
                ad->RaiseUserEarnedReward(reward);
        };
    }
    network->BeginFullScreen(std::move(showing));
    return true;
}

template <class Interface> void TestFullScreenAd<Interface>::FinishClose()
{
    if (m_State != State::Showing)
        return;
    // Left before the event is raised, since LoadAd ignores calls in Showing and a handler may
    // want to load the next one immediately.
    m_State = State::Idle;
    this->RaiseAdClosed();
}

template <class Interface> void TestFullScreenAd<Interface>::Destroy()
{
    if (m_State == State::Destroyed)
        return;
    if (m_State == State::Showing)
        if (TestAdsNetwork* network = m_Network.Get())
            network->EndFullScreen(this);
    m_State = State::Destroyed;
    ++m_Generation;
}

// The member bodies are defined in this source file, so each interface the network creates needs
// its instantiation here to link.
template class TestFullScreenAd<InterstitialAd>;
template class TestFullScreenAd<RewardedAd>;

} // namespace engine
