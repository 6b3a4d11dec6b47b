/*
 * Loads, shows and replaces the banner, interstitial and rewarded advertisements. A Request makes
 * a new SDK object, connects its handlers and only then starts the load; without an ads service it
 * does nothing. The banner appears from its loaded handler, while the two full-screen kinds must
 * be requested ahead, because their Show displays only what has already loaded. Closing one of
 * those requests its successor.
 */
#include "engine/ads/AdsNetwork.h"
#include "engine/core/Engine.h"
#include "game/Ads/Ads.h"
#include "game/Ads/AdsBannerOffset.h"
#include "game/Ads/UnitBanner.h"
#include "game/Ads/UnitInterstitial.h"
#include "game/Ads/UnitRewarded.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/PreviewInterface.h"

namespace Quillmere::Ads {

engine::AdRequest UnitBasicAds::BuildRequest()
{
    engine::AdRequest::Builder builder;
    if (Ads::TestMode()) {
        builder.AddTestDevice(std::string(engine::AdRequest::SimulatorDevice));
        builder.AddTestDevice(m_TestDeviceID);
        builder.AddTestDevice(m_TestDeviceID2);
    }
    return builder.Build();
}

engine::AdsNetwork* UnitBasicAds::Network()
{
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->Service<engine::AdsNetwork>() : nullptr;
}

void UnitBanner::Request()
{
    engine::AdsNetwork* network = Network();
    if (!network)
        return;
    m_Banner = network->CreateBannerView(
        adUnitBannerId, engine::AdSize::CurrentOrientationAnchoredAdaptive(engine::AdSize::FullWidth),
        engine::AdPosition::Bottom);
    // Connected before LoadAd, so a load that completes during that call still reaches the
    // handler.
    m_Loaded =
        m_Banner->OnAdLoaded().Connect([this](engine::BannerView& sender, const engine::AdEventArgs& args) {
            HandleOnAdLoaded(sender, args);
        });
    m_Banner->LoadAd(BuildRequest());
}

void UnitBanner::HandleOnAdLoaded(engine::BannerView& sender, const engine::AdEventArgs&)
{
    // The layout moves before the banner becomes visible.
    if (m_Offset)
        m_Offset->Shift(engine::Vector3{static_cast<float>(sender.WidthInPixels()),
                                        static_cast<float>(sender.HeightInPixels()), 10.0f});
    sender.Show();
}

void UnitBanner::Show()
{
    // Makes a new banner view at each call; the visible part happens later, in HandleOnAdLoaded.
    Request();
}

void UnitBanner::Hide()
{
    if (m_Banner) {
        m_Banner->Destroy();
        m_Banner.reset();
    }
    // Runs even without a banner; restoring offsets that were never shifted just writes the
    // recorded values again.
    if (m_Offset)
        m_Offset->ResetTargetOffsets();
}

void UnitInterstitial::Request()
{
    engine::AdsNetwork* network = Network();
    if (!network)
        return;
    m_Interstitial = network->CreateInterstitialAd(adUnitInterstitialId);
    m_Closed = m_Interstitial->OnAdClosed().Connect(
        [this](engine::FullScreenAd& sender, const engine::AdEventArgs& args) {
            HandleOnAdClosed(sender, args);
        });
    m_Interstitial->LoadAd(BuildRequest());
}

void UnitInterstitial::HandleOnAdClosed(engine::FullScreenAd& sender, const engine::AdEventArgs&)
{
    sender.Destroy();
    // The round count restarts when the advertisement closes, not when it opens.
    Ads::ResetInterstitialCounter();
    // Replaces (and drops) the advertisement that just closed; safe inside its own handler.
    Request();
}

void UnitInterstitial::Show()
{
    // Skips silently while nothing has loaded, and starts no load of its own.
    if (m_Interstitial && m_Interstitial->IsLoaded())
        m_Interstitial->Show();
}

void UnitRewarded::Request()
{
    engine::AdsNetwork* network = Network();
    if (!network)
        return;
    m_Rewarded = network->CreateRewardedAd(adUnitRewardedId);
    m_EarnedReward = m_Rewarded->OnUserEarnedReward().Connect(
        [this](engine::RewardedAd& sender, const engine::AdReward& reward) {
            HandleUserEarnedReward(sender, reward);
        });
    m_Closed = m_Rewarded->OnAdClosed().Connect(
        [this](engine::FullScreenAd& sender, const engine::AdEventArgs& args) {
            HandleRewardedAdClosed(sender, args);
        });
    // Cleared before LoadAd, so a failure reported during that call is kept. When there is no ads
    // service the early return above leaves the flag as it was.
    m_LoadFailed = false;
    m_FailedToLoad = m_Rewarded->OnAdFailedToLoad().Connect(
        [this](engine::FullScreenAd&, const engine::AdError&) { m_LoadFailed = true; });
    m_Rewarded->LoadAd(BuildRequest());
}

void UnitRewarded::HandleUserEarnedReward(engine::RewardedAd&, const engine::AdReward&)
{
    // Both receivers are optional and are told independently; neither call depends on the other's
    // outcome.
    if (m_Gameplay)
        m_Gameplay->GiveRewardWithAds();
    if (m_Preview)
        m_Preview->UnlockAfterAds();
}

void UnitRewarded::HandleRewardedAdClosed(engine::FullScreenAd&, const engine::AdEventArgs&)
{
    // Loads the next advertisement whether or not a reward was earned, since closing and earning
    // are separate events.
    Request();
}

bool UnitRewarded::Loaded() const
{
    return m_Rewarded && m_Rewarded->IsLoaded();
}

void UnitRewarded::Show()
{
    // Three cases: a loaded advertisement is shown, a failed load is started again, and a load
    // still under way is left alone, so repeated presses do not restart it.
    if (m_Rewarded && m_Rewarded->IsLoaded())
        m_Rewarded->Show();
    else if (m_LoadFailed)
        Request();
}

} // namespace Quillmere::Ads
