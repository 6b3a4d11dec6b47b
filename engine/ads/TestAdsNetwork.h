#pragma once

#include "engine/ads/AdFormat.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/AdReportThread.h"
#include "engine/ads/AdRequest.h"
#include "engine/ads/AdsNetwork.h"
#include "engine/ads/ScreenGeometry.h"
#include "engine/ads/TestAdsMode.h"
#include "engine/ads/TestAdsSettings.h"
#include "engine/core/WeakRef.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Engine;
class TestBannerView;
template <class Interface> class TestFullScreenAd;

// The game's own ad network, for runs without a commercial one: it serves visible test
// advertisements with real timing and threading, so the game's ad code runs exactly as it would
// against a real network.
//
// Timing: every delay is game time (Engine::Time()), so a stepped clock makes it deterministic.
// Threads: when an event falls due, a frame system of the engine hands it to the report thread,
// which posts its delivery to the engine's main-thread queue. The handler runs when the next frame
// drains that queue: on the main thread, never on the worker, never inside the call that caused it.
// Screen: what it shows is Overlay(), for the renderer to draw; Close() and Tap() are the input.
//
// It is a service of the engine run (Install), and must not outlive the engine it was made for.
// Advertisements it made may outlive it; they then stay silent.
class TestAdsNetwork final : public AdsNetwork
{
public:
    // One LoadAd, as the network received it; tests read the requests back.
    struct LoadRecord
    {
        AdFormat Format = AdFormat::Banner;
        std::string UnitId;
        AdRequest Request;
        // Game time of the call.
        double Time = 0.0;
    };

    // Loads() keeps this many of the newest loads.
    static constexpr size_t MaxLoadRecords = 100;
    // The frame system runs after the components' updates, so that what they start or close in a
    // frame is reported in the same frame.
    static constexpr int SystemOrder = 900;
    // The longest a frame waits for the report thread to hand its events on.
    static constexpr std::chrono::milliseconds ReportTimeout{2000};

    explicit TestAdsNetwork(Engine& engine, TestAdsMode mode = TestAdsMode::Test,
                            TestAdsSettings settings = {});
    ~TestAdsNetwork() override;

    // Makes a network for the engine's run and installs it as both its AdsNetwork and its
    // TestAdsNetwork service, replacing any installed before.
    static TestAdsNetwork& Install(Engine& engine, TestAdsMode mode = TestAdsMode::Test,
                                   TestAdsSettings settings = {});

    void Initialize(InitializationCallback onComplete) override;
    std::unique_ptr<BannerView> CreateBannerView(std::string unitId, AdSize size,
                                                 AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitialAd(std::string unitId) override;
    std::unique_ptr<RewardedAd> CreateRewardedAd(std::string unitId) override;

    TestAdsMode Mode() const { return m_Mode; }
    // Applies to loads started from now on; leaving Never lets a waiting initialisation proceed.
    void SetMode(TestAdsMode mode);
    const TestAdsSettings& Settings() const { return m_Settings; }
    // Applies to what is started from now on.
    void SetSettings(TestAdsSettings settings) { m_Settings = std::move(settings); }
    const ScreenMetrics& Screen() const { return m_Screen; }
    // Banners take their pixel size from the screen they load on; the overlay follows the screen at once.
    void SetScreen(ScreenMetrics screen) { m_Screen = screen; }
    bool IsInitialized() const { return m_InitState == InitState::Done; }

    // What is on screen now.
    AdOverlay Overlay() const;
    // Closes the full-screen advertisement if its close control is visible, as a tap on it would;
    // its closed event follows in the next frame. False when there is nothing to close.
    bool Close();
    // A tap at a screen point (pixels from the top-left). True when an advertisement took it, so the
    // game must not see it: a full-screen advertisement takes every tap (a tap on its visible close
    // control closes it), a banner takes the taps on it and does nothing with them.
    bool Tap(float x, float y);

    const std::deque<LoadRecord>& Loads() const { return m_Loads; }
    std::thread::id ReportThreadId() const { return m_Reporter ? m_Reporter->Id() : std::thread::id(); }

private:
    friend class TestBannerView;
    template <class Interface> friend class TestFullScreenAd;

    using Delivery = AdReportThread::Delivery;

    enum class InitState
    {
        NotStarted,
        Running,
        Done
    };

    struct Pending
    {
        // Game time at which it falls due; meaningless while it waits for initialisation.
        double due = 0.0;
        bool waitsForInitialization = false;
        // For one that waits: its delay, counted from the end of initialisation.
        double delay = 0.0;
        uint64_t order = 0;
        Delivery deliver;
    };

    // The full-screen advertisement on screen.
    struct Showing
    {
        WeakRef<FullScreenAd> ad;
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        double shownAt = 0.0;
        bool closeVisible = false;
        bool rewardReported = false;
        Delivery deliverReward;
        Delivery deliverClosed;
    };

    // For the advertisements.
    void ScheduleLoad(AdFormat format, const std::string& unitId, const AdRequest& request, Delivery deliver);
    void ScheduleNow(Delivery deliver);
    void RegisterBanner(TestBannerView* banner) { m_Banners.push_back(banner); }
    void UnregisterBanner(TestBannerView* banner);
    bool FullScreenBusy() const;
    void BeginFullScreen(Showing showing);
    void EndFullScreen(const FullScreenAd* ad);

    double Now() const;
    void Schedule(double due, bool waitsForInitialization, double delay, Delivery deliver);
    void ScheduleInitialization();
    void CompleteInitialization();
    void RunInitializationCallbacks();
    void Tick();
    void AdvanceFullScreen(double now);
    AdRect CloseRect() const;

    Engine& m_Engine;
    TestAdsMode m_Mode = TestAdsMode::Test;
    TestAdsSettings m_Settings;
    ScreenMetrics m_Screen;
    InitState m_InitState = InitState::NotStarted;
    bool m_InitScheduled = false;
    double m_InitDueTime = 0.0;
    std::vector<InitializationCallback> m_InitCallbacks;
    std::vector<Pending> m_Pending;
    uint64_t m_NextOrder = 0;
    std::vector<TestBannerView*> m_Banners;
    std::optional<Showing> m_Showing;
    std::deque<LoadRecord> m_Loads;
    int m_SystemId = 0;
    LifetimeToken m_Lifetime;
    std::unique_ptr<AdReportThread> m_Reporter;
};

} // namespace engine
