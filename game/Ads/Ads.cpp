/*
 * Controls when banner, interstitial and rewarded ads appear, and counts rounds between
 * interstitials. Startup initializes the network, whose callback requests the first ads and sets
 * the ready flag; until then the show calls do nothing. The counter lives outside the object, so
 * it works without an instance.
 */
#include "game/Ads/Ads.h"

#include "engine/ads/AdsNetwork.h"
#include "engine/core/Log.h"
#include "game/Settings/Settings.h"

#include <fmt/format.h>

namespace Quillmere::Ads {

namespace {
// Rounds counted since the last interstitial closed: kept in memory only, and a new run starts at 0.
int32_t& CurrentSteps()
{
    static int32_t m_InterstitialCurrentSteps = 0;
    // Function statics outlive a run restarted in the same process, so each access compares the
    // run id first.
    static unsigned run = 0;
    if (run != engine::Engine::RunId()) {
        run = engine::Engine::RunId();
        m_InterstitialCurrentSteps = 0;
    }
    return m_InterstitialCurrentSteps;
}
} // namespace

Ads::Ads()
    : m_Interstitial(std::make_unique<UnitInterstitial>()), m_Rewarded(std::make_unique<UnitRewarded>()),
      m_Banner(std::make_unique<UnitBanner>())
{
}

Ads::~Ads() = default;

void Ads::OnStarted()
{
    engine::AdsNetwork* network = GetEngine().Service<engine::AdsNetwork>();
    if (!network)
        return;
    // The callback may arrive after this object is gone, so it holds a reference that it checks
    // instead of a bare pointer.
    network->Initialize([ref = RefAs(this)](const engine::InitializationStatus&) {
        if (Ads* self = ref.Get())
            self->InitializeComponents();
    });
}

void Ads::InitializeComponents()
{
    // The banner is left out here because BannerShow requests it on demand.
    m_Interstitial->Request();
    m_Rewarded->Request();
    m_Ready = true;
}

void Ads::BannerShow()
{
    Ads* ads = Instance();
    if (!ads || !Settings::Settings::AdsEnabled() || !ads->m_Ready)
        return;
    ads->m_Banner->Request();
    engine::Log::Info("Banner: Show!");
}

void Ads::BannerHide()
{
    // Needs neither the setting nor the ready flag, so a banner can be hidden after ads are
    // switched off.
    if (Ads* ads = Instance())
        ads->m_Banner->Hide();
    engine::Log::Info("Banner: Hide!");
}

void Ads::InterstitialShow()
{
    Ads* ads = Instance();
    if (!ads || !Settings::Settings::AdsEnabled() || !ads->m_Ready)
        return;
    ads->m_Interstitial->Show();
    engine::Log::Info("Interstitial: Show!");
}

void Ads::RewardedShow()
{
    Ads* ads = Instance();
    // The ads setting is not consulted, so rewarded ads stay available with the others switched
    // off.
    if (!ads || !ads->m_Ready)
        return;
    ads->m_Rewarded->Show();
    engine::Log::Info("Rewarded: Show!");
}

bool Ads::RewardedAvailable()
{
    Ads* ads = Instance();
    return ads && ads->m_Ready && ads->m_Rewarded && ads->m_Rewarded->Loaded();
}

void Ads::InterstitialTry()
{
    Ads* ads = Instance();
    int32_t max = ads ? ads->m_InterstitialMaxSteps : 7;
    // From 0 with a limit of 7, seven calls count up and the eighth shows. Showing does not reset
    // the count here, so later calls keep trying until it is reset.
    if (CurrentSteps() >= max) {
        InterstitialShow();
        return;
    }
    IncrementInterstitial();
    engine::Log::Info(fmt::format("Interstitial: {0} left before show", max - CurrentSteps()));
}

void Ads::IncrementInterstitial()
{
    CurrentSteps() += 1;
}

void Ads::ResetInterstitialCounter()
{
    CurrentSteps() = 0;
}

bool Ads::TestMode()
{
    Ads* ads = Instance();
    return ads && ads->m_TestMode;
}

int32_t Ads::InterstitialSteps()
{
    return CurrentSteps();
}

void Ads::SetInterstitialSteps(int32_t steps)
{
    CurrentSteps() = steps;
}

} // namespace Quillmere::Ads
