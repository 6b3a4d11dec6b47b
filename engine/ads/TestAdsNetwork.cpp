/*
 * Simulates an ad network on game time. Work for later waits in one pending list; Tick moves what
 * has fallen due to the report thread, which posts it to the main-thread queue, where callbacks
 * and events run. Loads requested before initialisation ends sit in that list without a real due
 * time until CompleteInitialization gives them one. One record holds the full-screen advertisement
 * on screen, and Tick advances it before collecting due work, so a reward granted in a frame is
 * handed over in that same frame.
 */
#include "engine/ads/TestAdsNetwork.h"

#include "engine/ads/TestBannerView.h"
#include "engine/ads/TestFullScreenAd.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

namespace {
// Game time is a sum of frame steps; a delay of exactly one second must not miss its frame by a
// rounding error.
constexpr double TimeEpsilon = 1e-9;
} // namespace

TestAdsNetwork::TestAdsNetwork(Engine& engine, TestAdsMode mode, TestAdsSettings settings)
    : m_Engine(engine), m_Mode(mode), m_Settings(std::move(settings))
{
    MainThreadQueue& queue = engine.Queue();
    // The callback captures the queue and not the network, so the report thread touches no network
    // state through it.
    m_Reporter =
        std::make_unique<AdReportThread>([&queue](Delivery delivery) { queue.Post(std::move(delivery)); });
    m_SystemId = engine.AddSystem(SystemOrder, [this, alive = m_Lifetime.Watch()](double) {
        if (!alive.expired())
            Tick();
    });
}

TestAdsNetwork::~TestAdsNetwork()
{
    // Joined first: nothing is posted once the destructor has got past this line.
    m_Reporter.reset();
    // An engine that is no longer current may be gone; its frame system then is too, and the one
    // left behind checks the lifetime token anyway.
    if (Engine::Current() == &m_Engine)
        m_Engine.RemoveSystem(m_SystemId);
}

TestAdsNetwork& TestAdsNetwork::Install(Engine& engine, TestAdsMode mode, TestAdsSettings settings)
{
    auto network = std::make_shared<TestAdsNetwork>(engine, mode, std::move(settings));
    engine.SetService<AdsNetwork>(network);
    engine.SetService<TestAdsNetwork>(network);
    // The local pointer ends here, so the returned reference relies on the service entries to keep
    // the network alive.
    return *network;
}

void TestAdsNetwork::Initialize(InitializationCallback onComplete)
{
    if (onComplete)
        m_InitCallbacks.push_back(std::move(onComplete));
    // The callback never runs inside this call. While Running, it joins the list that the
    // scheduled completion will empty; once Done, it needs a delivery of its own. Two calls in one
    // frame after Done schedule two deliveries: the first runs both callbacks and the second finds
    // the list empty.
    switch (m_InitState) {
    case InitState::NotStarted:
        m_InitState = InitState::Running;
        ScheduleInitialization();
        break;
    case InitState::Running:
        break;
    case InitState::Done:
        ScheduleNow([this] { RunInitializationCallbacks(); });
        break;
    }
}

std::unique_ptr<BannerView> TestAdsNetwork::CreateBannerView(std::string unitId, AdSize size,
                                                             AdPosition position)
{
    return std::make_unique<TestBannerView>(*this, std::move(unitId), size, position);
}

std::unique_ptr<InterstitialAd> TestAdsNetwork::CreateInterstitialAd(std::string unitId)
{
    return std::make_unique<TestFullScreenAd<InterstitialAd>>(*this, std::move(unitId));
}

std::unique_ptr<RewardedAd> TestAdsNetwork::CreateRewardedAd(std::string unitId)
{
    return std::make_unique<TestFullScreenAd<RewardedAd>>(*this, std::move(unitId));
}

void TestAdsNetwork::SetMode(TestAdsMode mode)
{
    m_Mode = mode;
    // An initialisation begun under Never has nothing scheduled, so leaving Never must schedule it
    // here. One that is already scheduled is left alone, and switching to Never does not hold it
    // back.
    if (m_InitState == InitState::Running)
        ScheduleInitialization();
}

double TestAdsNetwork::Now() const
{
    return m_Engine.Time();
}

void TestAdsNetwork::Schedule(double due, bool waitsForInitialization, double delay, Delivery deliver)
{
    // A delivery that reaches the main thread after the network has gone does nothing.
    Delivery guarded = [alive = m_Lifetime.Watch(), deliver = std::move(deliver)] {
        if (!alive.expired() && deliver)
            deliver();
    };
    m_Pending.push_back({due, waitsForInitialization, delay, m_NextOrder++, std::move(guarded)});
}

void TestAdsNetwork::ScheduleNow(Delivery deliver)
{
    // Due at once, so the next Tick collects it, or the current one when AdvanceFullScreen is the
    // caller.
    Schedule(Now(), false, 0.0, std::move(deliver));
}

void TestAdsNetwork::ScheduleLoad(AdFormat format, const std::string& unitId, const AdRequest& request,
                                  Delivery deliver)
{
    m_Loads.push_back({format, unitId, request, Now()});
    while (m_Loads.size() > MaxLoadRecords)
        m_Loads.pop_front();
    const double delay = std::max(m_Settings.LoadDelay, 0.0);
    // Until initialisation is done the due time is unknown: 0.0 is only a placeholder and the
    // delay is kept for CompleteInitialization to add.
    if (m_InitState == InitState::Done)
        Schedule(Now() + delay, false, 0.0, std::move(deliver));
    else
        Schedule(0.0, true, delay, std::move(deliver));
}

void TestAdsNetwork::ScheduleInitialization()
{
    // The flag is not cleared again, so initialisation completes once however often the mode
    // changes.
    if (m_Mode == TestAdsMode::Never || m_InitScheduled)
        return;
    m_InitScheduled = true;
    m_InitDueTime = Now() + std::max(m_Settings.InitializeDelay, 0.0);
    Schedule(m_InitDueTime, false, 0.0, [this] { CompleteInitialization(); });
}

void TestAdsNetwork::CompleteInitialization()
{
    // Set before the callbacks run, so that a LoadAd made inside one is scheduled directly instead
    // of waiting for a completion that has already happened.
    m_InitState = InitState::Done;
    // Waiting loads count from the moment initialisation fell due, not from the frame that delivered
    // it, so that their timing does not depend on the frame rate.
    for (auto& pending : m_Pending)
        if (pending.waitsForInitialization) {
            pending.waitsForInitialization = false;
            // With initialisation due at 0.5 and a load delay of 1.0, the load falls due at 1.5
            // even if this runs at 0.6.
            pending.due = m_InitDueTime + pending.delay;
        }
    RunInitializationCallbacks();
}

void TestAdsNetwork::RunInitializationCallbacks()
{
    // A callback may call Initialize again, which adds to the list: run the ones there are now.
    std::vector<InitializationCallback> callbacks;
    callbacks.swap(m_InitCallbacks);
    // Ready is true in Fail mode too, because that mode fails loads and not initialisation.
    const InitializationStatus status{true, "The test ad network is ready (mode " +
                                                std::string(TestAdsModeName(m_Mode)) + ")."};
    for (auto& callback : callbacks)
        callback(status);
}

void TestAdsNetwork::UnregisterBanner(TestBannerView* banner)
{
    std::erase(m_Banners, banner);
}

bool TestAdsNetwork::FullScreenBusy() const
{
    // Busy only while the reference to the advertisement still holds, so a leftover record does
    // not block the next one.
    return m_Showing && m_Showing->ad;
}

void TestAdsNetwork::BeginFullScreen(Showing showing)
{
    showing.shownAt = Now();
    m_Showing = std::move(showing);
}

void TestAdsNetwork::EndFullScreen(const FullScreenAd* ad)
{
    // Only the advertisement on record may clear the screen; destroying another one leaves it as
    // it is.
    if (m_Showing && m_Showing->ad.Get() == ad)
        m_Showing.reset();
}

void TestAdsNetwork::Tick()
{
    const double now = Now();
    AdvanceFullScreen(now);

    // Keeps what must wait at the front and gathers what is due at the back. The flag has to be
    // tested, since a waiting load's placeholder time of 0.0 would otherwise count as due. With
    // the tolerance, a delivery due at 1.0 still goes out in a frame at 0.9999999999.
    auto firstDue = std::stable_partition(m_Pending.begin(), m_Pending.end(), [now](const Pending& p) {
        return p.waitsForInitialization || p.due > now + TimeEpsilon;
    });
    if (firstDue == m_Pending.end())
        return;
    std::vector<Pending> due(std::make_move_iterator(firstDue), std::make_move_iterator(m_Pending.end()));
    m_Pending.erase(firstDue, m_Pending.end());
    // Earliest first, and equal times in the order they were scheduled, so a long frame that
    // collects several events still delivers them in game-time order.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });

    std::vector<Delivery> deliveries;
    deliveries.reserve(due.size());
    for (auto& pending : due)
        deliveries.push_back(std::move(pending.deliver));
    if (!m_Reporter->Report(std::move(deliveries), ReportTimeout))
        Log::Warning("Ads: the test network's report thread is late; its events arrive in a later frame.");
}

void TestAdsNetwork::AdvanceFullScreen(double now)
{
    if (!m_Showing)
        return;
    if (!m_Showing->ad) {
        m_Showing.reset();
        return;
    }
    const double shownFor = now - m_Showing->shownAt + TimeEpsilon;
    if (m_Showing->format == AdFormat::Rewarded) {
        // The flag makes the grant happen once, as deliverReward is moved away here. Close becomes
        // possible only at this point, so the reward is scheduled ahead of the closed event; its
        // delivery requires the advertisement to be still in its Showing state.
        if (!m_Showing->rewardReported && shownFor >= m_Settings.RewardedCountdown) {
            m_Showing->rewardReported = true;
            m_Showing->closeVisible = true;
            ScheduleNow(std::move(m_Showing->deliverReward));
        }
    } else if (shownFor >= m_Settings.InterstitialCloseDelay) {
        m_Showing->closeVisible = true;
    }
}

bool TestAdsNetwork::Close()
{
    if (!FullScreenBusy() || !m_Showing->closeVisible)
        return false;
    // Taken out before the reset destroys the record. The screen is free from here on, while the
    // advertisement itself stays in its Showing state until this delivery runs.
    Delivery closed = std::move(m_Showing->deliverClosed);
    m_Showing.reset();
    ScheduleNow(std::move(closed));
    return true;
}

bool TestAdsNetwork::Tap(float x, float y)
{
    if (FullScreenBusy()) {
        if (m_Showing->closeVisible && CloseRect().Contains(x, y))
            Close();
        return true;
    }
    for (const TestBannerView* banner : m_Banners)
        if (banner->OnScreen() && banner->RectOn(m_Screen).Contains(x, y))
            return true;
    return false;
}

AdRect TestAdsNetwork::CloseRect() const
{
    // A square in the top-right corner, a tenth of the screen's shorter side, at least 48 pixels.
    const float shorter = static_cast<float>(std::min(m_Screen.WidthPixels, m_Screen.HeightPixels));
    // On a 1080x1920 screen the side is 108 and the margin 27, which puts the square at x 945, y
    // 27.
    const float side = std::round(std::max(48.0f, shorter * 0.1f));
    const float margin = std::round(side * 0.25f);
    return {static_cast<float>(m_Screen.WidthPixels) - margin - side, margin, side, side};
}

AdOverlay TestAdsNetwork::Overlay() const
{
    AdOverlay overlay;
    for (const TestBannerView* banner : m_Banners)
        if (banner->OnScreen())
            overlay.Banners.push_back({banner->UnitId(), banner->RectOn(m_Screen), banner->Label()});

    // Banners stay in the overlay while a full-screen advertisement is up; they are listed
    // separately from its box.
    if (!FullScreenBusy())
        return overlay;
    const Showing& showing = *m_Showing;
    AdOverlay::FullScreenBox box;
    box.Format = showing.format;
    box.UnitId = showing.unitId;
    box.Rect = {0.0f, 0.0f, static_cast<float>(m_Screen.WidthPixels),
                static_cast<float>(m_Screen.HeightPixels)};
    box.ShownFor = std::max(Now() - showing.shownAt, 0.0);
    box.CloseVisible = showing.closeVisible;
    box.CloseRect = CloseRect();
    if (showing.format == AdFormat::Rewarded) {
        box.Title = "Test rewarded advertisement";
        box.RewardEarned = showing.rewardReported;
        if (showing.rewardReported) {
            box.CountdownText = "Reward earned";
        } else {
            // Whole seconds left, never 0 before the frame system has granted the reward.
            const double left = m_Settings.RewardedCountdown - box.ShownFor;
            // Rounds up: with a countdown of 5 and 3.2 seconds shown, 1.8 are left and the text
            // says 2. The tolerance keeps a remainder a hair above 3 from showing as 4.
            box.Countdown = std::max(1, static_cast<int>(std::ceil(left - TimeEpsilon)));
            box.CountdownText = "Reward in " + std::to_string(box.Countdown) + " s";
        }
    } else {
        box.Title = "Test interstitial";
    }
    overlay.FullScreen = std::move(box);
    return overlay;
}

} // namespace engine
