#pragma once

#include "game/Ads/UnitBanner.h"
#include "game/Ads/UnitInterstitial.h"
#include "game/Ads/UnitRewarded.h"
#include "game/Common/Singleton.h"

#include <cstdint>
#include <memory>

namespace Quillmere::Ads {

// The ad manager: starts the ads SDK, holds one unit per kind and counts rounds for the
// interstitial cadence. The player's advertisement switch suppresses banners and interstitials,
// never the rewarded advertisements the player asks for.
class Ads : public Singleton<Ads>
{
public:
    Ads();
    ~Ads() override;

    static void BannerShow();
    static void BannerHide();
    static void InterstitialShow();
    static void RewardedShow();
    // Whether RewardedShow would show an advertisement now (ready, and one has loaded).
    static bool RewardedAvailable();
    // Called for every round put on screen: counts it, or tries an interstitial once enough have.
    static void InterstitialTry();
    static void IncrementInterstitial();
    static void ResetInterstitialCounter();

    static bool TestMode();
    static int32_t InterstitialSteps();
    static void SetInterstitialSteps(int32_t steps);

    bool Ready() const { return m_Ready; }
    void SetTestMode(bool testMode) { m_TestMode = testMode; }
    int32_t InterstitialMaxSteps() const { return m_InterstitialMaxSteps; }
    void SetInterstitialMaxSteps(int32_t steps) { m_InterstitialMaxSteps = steps; }
    UnitBanner& Banner() { return *m_Banner; }
    UnitInterstitial& Interstitial() { return *m_Interstitial; }
    UnitRewarded& Rewarded() { return *m_Rewarded; }

protected:
    void OnStarted() override;

private:
    void InitializeComponents();

    bool m_TestMode = false;
    int32_t m_InterstitialMaxSteps = 7;
    std::unique_ptr<UnitInterstitial> m_Interstitial;
    std::unique_ptr<UnitRewarded> m_Rewarded;
    std::unique_ptr<UnitBanner> m_Banner;
    bool m_Ready = false;
};

} // namespace Quillmere::Ads
