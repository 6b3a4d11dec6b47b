/*
 * Drives the test advertisement network by moving the engine's clock by hand, and checks what
 * advertisements report and when. An event takes two steps: in the frame where it falls due, the
 * network's worker thread puts it in the engine's queue, and the next drain runs it on the main
 * thread. State such as IsLoaded changes with that delivery, so the tests advance the clock, look
 * at the queue, then run one more frame or drain it directly. The expected numbers rest on the
 * defaults: 0.5 s to initialise, 1 s to load, and a screen of 1080x1920 at density 3. Tests that
 * pick a mode or end a lifetime early build their own engine instead of using the fixture.
 */
#include "engine/ads/TestAdsNetwork.h"
#include "engine/core/ConnectionList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using engine::AdFormat;
using engine::AdPosition;
using engine::AdRequest;
using engine::AdSize;
using engine::TestAdsMode;
using engine::TestAdsNetwork;

namespace {

// Full width on the default screen comes to 1080x168 pixels, since 1080 / 6.4 = 168.75 is cut to
// 168. The banner rectangles and tap positions below depend on this.
const AdSize Adaptive = AdSize::CurrentOrientationAnchoredAdaptive(AdSize::FullWidth);

// Counts how often an event ran and whether it ever ran off the main thread.
struct Calls
{
    int count = 0;
    bool offMainThread = false;
    std::thread::id mainThread = std::this_thread::get_id();

    void Hit()
    {
        ++count;
        if (std::this_thread::get_id() != mainThread)
            offMainThread = true;
    }
};

// A run with the test network installed and the log captured. Game time only moves when a test steps it.
class TestAdsNetworkTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse. The engine must exist before
    // Install receives it, and the connections are released before the engine that their senders'
    // network is installed in.
    engine::LogCapture log;
    engine::Engine engine;
    TestAdsNetwork& network = TestAdsNetwork::Install(engine);
    // Keeps the tests' handlers connected for the whole test.
    engine::ConnectionList connections;

    // One frame that does not move the clock: it drains the queue, so what earlier frames reported arrives.
    void DrainFrame() { engine.Step(0.0); }

    // Leaves the network initialised, with the clock moved on by InitializeDelay. A failed ASSERT
    // in here returns from this helper only, and the calling test carries on.
    void CompleteInitialization()
    {
        network.Initialize({});
        // The delay is read from the settings, so the helper still fits after a test has changed
        // them. Advancing by exactly the delay ends in the frame that queues the completion, which
        // is why one more frame follows.
        engine.Advance(network.Settings().InitializeDelay);
        DrainFrame();
        ASSERT_TRUE(network.IsInitialized());
    }

    // Works for banners and full-screen advertisements alike, since it needs only LoadAd and
    // IsLoaded. Call CompleteInitialization first: a load made earlier starts its delay only when
    // initialisation ends, so the assertion at the end would fail.
    template <class Ad> void Load(Ad& ad)
    {
        ad.LoadAd(AdRequest::Builder().Build());
        engine.Advance(network.Settings().LoadDelay);
        DrainFrame();
        ASSERT_TRUE(ad.IsLoaded());
    }
};

// Steps to both sides of the 0.5 s limit: at 0.49 s nothing is queued, at 0.50 s one delivery is.
// IsInitialized turns true only when that delivery runs, in step with the callback and not with
// the clock.
TEST_F(TestAdsNetworkTest, InitialisationCompletesAfterItsDelayOnTheGameClockAtTheNextDrain)
{
    Calls calls;
    engine::InitializationStatus status;
    network.Initialize([&](const engine::InitializationStatus& s) {
        calls.Hit();
        status = s;
    });
    EXPECT_EQ(calls.count, 0);
    engine.Advance(0.49);
    EXPECT_TRUE(engine.Queue().Empty());
    EXPECT_FALSE(network.IsInitialized());

    // The frame in which it falls due reports it through the worker; it waits in the queue.
    engine.Advance(0.01);
    EXPECT_EQ(calls.count, 0);
    EXPECT_EQ(engine.Queue().Size(), 1u);
    EXPECT_FALSE(network.IsInitialized());

    engine.Queue().Drain();
    EXPECT_EQ(calls.count, 1);
    EXPECT_FALSE(calls.offMainThread);
    EXPECT_TRUE(status.Ready);
    EXPECT_TRUE(network.IsInitialized());
    // Ten further seconds would expose a completion that was scheduled again or delivered twice.
    engine.Advance(10.0);
    EXPECT_EQ(calls.count, 1);
}

// Both callbacks registered before completion are run by the same completion, in the order of the
// calls. The third comes after it and still may not run inside Initialize, so callers can rely on
// one behaviour whether or not the network is ready.
TEST_F(TestAdsNetworkTest, EveryInitializeCallbackRunsOnceAndNeverInsideTheCall)
{
    std::vector<int> order;
    network.Initialize([&](const auto&) { order.push_back(1); });
    network.Initialize([&](const auto&) { order.push_back(2); });
    engine.Advance(0.5);
    DrainFrame();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    // Once initialised, a new callback still waits for a frame to report it and one to deliver it.
    network.Initialize([&](const auto&) { order.push_back(3); });
    EXPECT_EQ(order.size(), 2u);
    DrainFrame();
    EXPECT_EQ(order.size(), 2u);
    DrainFrame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    engine.Advance(5.0);
    EXPECT_EQ(order.size(), 3u);
}

// Each mode gets a fresh engine and one advertisement of each format, hence 3 loads or 3 failures.
// Fail still completes initialisation and refuses only the loads, while Never reports neither
// success nor failure.
TEST(TestAdsNetworkModes, TheModeDecidesWhetherInitialisationAndLoadsComplete)
{
    struct Case
    {
        TestAdsMode mode;
        int initialized;
        int loaded;
        int failed;
    };
    const Case cases[] = {
        {TestAdsMode::Test, 1, 3, 0},
        {TestAdsMode::Fail, 1, 0, 3},
        {TestAdsMode::Never, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(engine::TestAdsModeName(c.mode)));
        engine::Engine engine;
        TestAdsNetwork& network = TestAdsNetwork::Install(engine, c.mode);
        // Install registers the same object under the general interface and under its own type, so
        // game code and tests reach one network.
        EXPECT_EQ(engine.Service<engine::AdsNetwork>(), &network);
        EXPECT_EQ(engine.Service<TestAdsNetwork>(), &network);

        int initialized = 0, loaded = 0, failed = 0;
        std::vector<engine::AdError> errors;
        engine::ConnectionList connections;
        network.Initialize([&](const auto&) { ++initialized; });
        auto banner = network.CreateBannerView("banner", Adaptive, AdPosition::Bottom);
        auto interstitial = network.CreateInterstitialAd("interstitial");
        auto rewarded = network.CreateRewardedAd("rewarded");
        connections += banner->OnAdLoaded().Connect([&](auto&, const auto&) { ++loaded; });
        connections += banner->OnAdFailedToLoad().Connect([&](auto&, const engine::AdError& e) {
            ++failed;
            errors.push_back(e);
        });
        // The two pointers have different types, and a braced list in a range-for needs a single
        // one, so both are cast to the shared base.
        for (engine::FullScreenAd* ad : {static_cast<engine::FullScreenAd*>(interstitial.get()),
                                         static_cast<engine::FullScreenAd*>(rewarded.get())}) {
            connections += ad->OnAdLoaded().Connect([&](auto&, const auto&) { ++loaded; });
            connections += ad->OnAdFailedToLoad().Connect([&](auto&, const engine::AdError& e) {
                ++failed;
                errors.push_back(e);
            });
        }
        const AdRequest request = AdRequest::Builder().Build();
        banner->LoadAd(request);
        interstitial->LoadAd(request);
        rewarded->LoadAd(request);
        // The loads were requested before initialisation had finished, so they fall due at 0.5 +
        // 1.0 = 1.5 s. Thirty seconds leaves ample frames for the deliveries, so no extra drain is
        // needed, and makes the silence of Never meaningful.
        engine.Advance(30.0);

        EXPECT_EQ(initialized, c.initialized);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(banner->IsLoaded(), c.loaded > 0);
        EXPECT_EQ(interstitial->IsLoaded(), c.loaded > 0);
        EXPECT_EQ(rewarded->IsLoaded(), c.loaded > 0);
        // Show comes after the IsLoaded checks because a successful Show uses up the loaded
        // advertisement.
        EXPECT_EQ(rewarded->Show(), c.loaded > 0);
        for (const auto& e : errors) {
            EXPECT_EQ(e.ErrorCode, engine::AdError::Code::NoFill);
            EXPECT_FALSE(e.Message.empty());
        }
        // The network saw every request, whether or not it served it.
        EXPECT_EQ(network.Loads().size(), 3u);
    }
}

// The waiting callback must survive the change of mode. The 0.5 s after it is a whole default
// delay, so the test holds whether the wait starts afresh at the change or counts the 60 s already
// gone.
TEST(TestAdsNetworkModes, LeavingNeverLetsAWaitingInitialisationFinish)
{
    engine::Engine engine;
    TestAdsNetwork& network = TestAdsNetwork::Install(engine, TestAdsMode::Never);
    int initialized = 0;
    network.Initialize([&](const auto&) { ++initialized; });
    engine.Advance(60.0);
    EXPECT_EQ(initialized, 0);
    network.SetMode(TestAdsMode::Test);
    engine.Advance(0.5);
    engine.Step(0.0);
    EXPECT_EQ(initialized, 1);
}

// Uses unequal delays so the two waits can be told apart. The early load is due at 0.25 + 3.0 =
// 3.25 s: at 3.0 s it would be ready only if its delay had run from the LoadAd call.
TEST_F(TestAdsNetworkTest, LoadDelaysAreGameTimeAndALoadBeforeInitialisationWaitsForIt)
{
    engine::TestAdsSettings settings;
    settings.InitializeDelay = 0.25;
    settings.LoadDelay = 3.0;
    // The settings go in before anything is scheduled, so both delays below use them.
    network.SetSettings(settings);

    auto early = network.CreateInterstitialAd("early");
    early->LoadAd(AdRequest::Builder().Build());
    network.Initialize({});
    engine.Advance(3.0);
    engine.Step(0.0);
    EXPECT_FALSE(early->IsLoaded()) << "the delay counts from the end of initialisation";
    engine.Advance(0.25);
    engine.Step(0.0);
    EXPECT_TRUE(early->IsLoaded());

    // With initialisation over, the delay runs from the call itself: 2.99 s leaves the queue empty
    // and the next 0.01 s fills it.
    auto late = network.CreateRewardedAd("late");
    late->LoadAd(AdRequest::Builder().Build());
    engine.Advance(2.99);
    EXPECT_TRUE(engine.Queue().Empty());
    engine.Advance(0.01);
    EXPECT_FALSE(late->IsLoaded());
    EXPECT_EQ(engine.Queue().Size(), 1u);
    DrainFrame();
    EXPECT_TRUE(late->IsLoaded());
}

TEST_F(TestAdsNetworkTest, EventsAreReportedFromTheWorkerAndHandledOnTheMainThreadOnlyAfterTheDrain)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    // A default-constructed ID stands for no thread, so this shows that the worker already runs
    // before Initialize is called.
    EXPECT_NE(network.ReportThreadId(), std::thread::id());
    EXPECT_NE(network.ReportThreadId(), mainThread);

    CompleteInitialization();
    auto banner = network.CreateBannerView("banner", Adaptive, AdPosition::Bottom);
    auto interstitial = network.CreateInterstitialAd("interstitial");
    Calls calls;
    connections += banner->OnAdLoaded().Connect([&](auto&, const auto&) { calls.Hit(); });
    connections += interstitial->OnAdLoaded().Connect([&](auto&, const auto&) { calls.Hit(); });
    banner->LoadAd(AdRequest::Builder().Build());
    interstitial->LoadAd(AdRequest::Builder().Build());
    EXPECT_EQ(calls.count, 0);

    engine.Advance(1.0);
    EXPECT_EQ(calls.count, 0);
    EXPECT_EQ(engine.Queue().Size(), 2u);
    EXPECT_FALSE(banner->IsLoaded());
    EXPECT_FALSE(interstitial->IsLoaded());

    // Drain returns how many deliveries it ran. Calling it directly, without a frame, shows that
    // the drain alone makes the handlers run.
    EXPECT_EQ(engine.Queue().Drain(), 2);
    EXPECT_EQ(calls.count, 2);
    EXPECT_FALSE(calls.offMainThread);
}

TEST_F(TestAdsNetworkTest, RequestsReachTheNetworkWithTheirTestDevicesInOrder)
{
    CompleteInitialization();
    const AdRequest request = AdRequest::Builder()
                                  .AddTestDevice("SIMULATOR")
                                  .AddTestDevice("0123456789ABCDEF0123456789ABCDEF")
                                  .AddTestDevice("FEDCBA9876543210FEDCBA9876543210")
                                  .Build();
    auto banner = network.CreateBannerView("unit/banner", Adaptive, AdPosition::Bottom);
    auto interstitial = network.CreateInterstitialAd("unit/interstitial");
    auto rewarded = network.CreateRewardedAd("unit/rewarded");
    // Moves the clock between creating the advertisements and loading them, so the recorded time
    // can only match if it is taken at the LoadAd call.
    engine.Advance(0.5);
    banner->LoadAd(request);
    interstitial->LoadAd(AdRequest::Builder().Build());
    rewarded->LoadAd(request);

    // Requests are recorded as they are made, so no time has to pass before they are read. The
    // empty second request shows that test devices do not carry over from one request to the next.
    const auto& loads = network.Loads();
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].Format, AdFormat::Banner);
    EXPECT_EQ(loads[0].UnitId, "unit/banner");
    EXPECT_EQ(loads[0].Request.TestDevices(), request.TestDevices());
    EXPECT_DOUBLE_EQ(loads[0].Time, engine.Time());
    EXPECT_EQ(loads[1].Format, AdFormat::Interstitial);
    EXPECT_TRUE(loads[1].Request.TestDevices().empty());
    EXPECT_EQ(loads[2].Format, AdFormat::Rewarded);
    EXPECT_EQ(loads[2].Request.TestDevices().front(), "SIMULATOR");
}

// Request number i carries i as its test device. With 5 more requests than the record holds,
// numbers 0 to 4 are pushed out and 5 becomes the oldest one left. The network is not initialised
// here, so requests are recorded even while they wait.
TEST_F(TestAdsNetworkTest, TheLoadRecordKeepsOnlyTheNewest)
{
    auto ad = network.CreateInterstitialAd("unit");
    for (size_t i = 0; i < TestAdsNetwork::MaxLoadRecords + 5; ++i)
        ad->LoadAd(AdRequest::Builder().AddTestDevice(std::to_string(i)).Build());
    ASSERT_EQ(network.Loads().size(), TestAdsNetwork::MaxLoadRecords);
    EXPECT_EQ(network.Loads().front().Request.TestDevices().front(), "5");
}

// Follows one banner through show, load, hide, reload and destroy. Its size is 0 until it loads
// and is already set when the loaded handler runs, so a handler can lay out the game around it.
TEST_F(TestAdsNetworkTest, ABannerKnowsItsPixelSizeWhenItsLoadedHandlerRunsAndSitsAlongTheBottom)
{
    CompleteInitialization();
    auto banner = network.CreateBannerView("unit/banner", Adaptive, AdPosition::Bottom);
    EXPECT_EQ(banner->WidthInPixels(), 0.0f);
    EXPECT_EQ(banner->HeightInPixels(), 0.0f);
    std::vector<std::pair<float, float>> seen;
    connections += banner->OnAdLoaded().Connect([&](engine::BannerView& sender, const auto&) {
        seen.emplace_back(sender.WidthInPixels(), sender.HeightInPixels());
    });

    // Shown before it has loaded: it appears once it has.
    banner->Show();
    banner->LoadAd(AdRequest::Builder().Build());
    EXPECT_TRUE(network.Overlay().Empty());
    engine.Advance(1.0);
    DrainFrame();
    ASSERT_EQ(seen, (std::vector<std::pair<float, float>>{{1080.0f, 168.0f}}));

    auto overlay = network.Overlay();
    ASSERT_EQ(overlay.Banners.size(), 1u);
    EXPECT_EQ(overlay.Banners[0].UnitId, "unit/banner");
    // The rectangle is in pixels with its origin at the top left, so a banner along the bottom
    // starts at 1920 - 168 = 1752.
    EXPECT_EQ(overlay.Banners[0].Rect, (engine::AdRect{0.0f, 1920.0f - 168.0f, 1080.0f, 168.0f}));
    EXPECT_EQ(overlay.Banners[0].Label, "Test banner 1080x168");
    EXPECT_FALSE(overlay.FullScreen);

    banner->Hide();
    EXPECT_TRUE(network.Overlay().Empty());
    EXPECT_TRUE(banner->IsLoaded());
    banner->Show();
    EXPECT_EQ(network.Overlay().Banners.size(), 1u);

    // A banner takes its size from the screen it loads on.
    network.SetScreen({720, 1280, 2.0f});
    banner->LoadAd(AdRequest::Builder().Build());
    // Loading again drops the old advertisement at once, so the banner leaves the screen until the
    // new one arrives. The earlier Show stays in force: the banner comes back below without a
    // second call.
    EXPECT_FALSE(banner->IsLoaded());
    EXPECT_TRUE(network.Overlay().Empty());
    engine.Advance(1.0);
    DrainFrame();
    EXPECT_EQ(seen.back(), (std::pair<float, float>{720.0f, 112.0f}));
    EXPECT_EQ(network.Overlay().Banners.at(0).Rect, (engine::AdRect{0.0f, 1168.0f, 720.0f, 112.0f}));

    banner->Destroy();
    EXPECT_TRUE(banner->IsDestroyed());
    EXPECT_TRUE(network.Overlay().Empty());
    EXPECT_EQ(banner->HeightInPixels(), 0.0f);
    // After Destroy, LoadAd and Show do nothing: the request is not even recorded, and no third
    // loaded event arrives.
    const size_t loads = network.Loads().size();
    banner->LoadAd(AdRequest::Builder().Build());
    banner->Show();
    engine.Advance(2.0);
    EXPECT_EQ(network.Loads().size(), loads);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(network.Overlay().Empty());
}

TEST_F(TestAdsNetworkTest, AFixedBannerAtTheTopIsCentred)
{
    CompleteInitialization();
    auto banner = network.CreateBannerView("unit/banner", AdSize::Banner(), AdPosition::Top);
    banner->Show();
    Load(*banner);
    // The fixed 320x50 banner becomes 960x150 at density 3, and centring leaves (1080 - 960) / 2 =
    // 60 pixels on each side.
    EXPECT_EQ(network.Overlay().Banners.at(0).Rect, (engine::AdRect{60.0f, 0.0f, 960.0f, 150.0f}));
}

// Walks one advertisement through refusal, showing, the two-second wait, closing and reuse. Show
// succeeds only when something is loaded, and it uses that up, so a second Show needs a new load.
TEST_F(TestAdsNetworkTest, AnInterstitialCanBeClosedOnlyAfterTwoSecondsAndReportsItsClosingLater)
{
    CompleteInitialization();
    auto ad = network.CreateInterstitialAd("unit/interstitial");
    Calls closed;
    connections += ad->OnAdClosed().Connect([&](auto&, const auto&) { closed.Hit(); });
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_FALSE(ad->Show()) << "nothing is loaded";
    EXPECT_TRUE(network.Overlay().Empty());
    Load(*ad);

    ASSERT_TRUE(ad->Show());
    EXPECT_FALSE(ad->IsLoaded()) << "an advertisement is shown once";
    EXPECT_TRUE(ad->IsShowing());
    EXPECT_FALSE(ad->Show());
    auto overlay = network.Overlay();
    ASSERT_TRUE(overlay.FullScreen);
    EXPECT_EQ(overlay.FullScreen->Format, AdFormat::Interstitial);
    EXPECT_EQ(overlay.FullScreen->UnitId, "unit/interstitial");
    EXPECT_EQ(overlay.FullScreen->Title, "Test interstitial");
    EXPECT_EQ(overlay.FullScreen->Rect, (engine::AdRect{0.0f, 0.0f, 1080.0f, 1920.0f}));
    EXPECT_FALSE(overlay.FullScreen->CloseVisible);
    EXPECT_TRUE(overlay.FullScreen->CountdownText.empty());
    // The close rectangle is filled in before the control becomes visible, which lets the test tap
    // its centre too early and find that the tap is taken but closes nothing.
    const engine::AdRect close = overlay.FullScreen->CloseRect;
    const float closeX = close.X + close.Width / 2, closeY = close.Y + close.Height / 2;
    EXPECT_GT(close.Width, 0.0f);

    engine.Advance(1.99);
    EXPECT_FALSE(network.Overlay().FullScreen->CloseVisible);
    EXPECT_FALSE(network.Close());
    EXPECT_TRUE(network.Tap(closeX, closeY)) << "a full-screen advertisement takes every tap";
    EXPECT_TRUE(ad->IsShowing());

    engine.Advance(0.01);
    EXPECT_TRUE(network.Overlay().FullScreen->CloseVisible);
    EXPECT_TRUE(network.Tap(540.0f, 960.0f));
    EXPECT_TRUE(network.Overlay().FullScreen) << "only the close control closes it";

    EXPECT_TRUE(network.Tap(closeX, closeY));
    EXPECT_FALSE(network.Overlay().FullScreen);
    EXPECT_EQ(closed.count, 0) << "never inside the call that caused it";
    // The overlay goes at once, but the closed event needs two frames: the first has the worker
    // queue it, the second drains it.
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(closed.count, 0);
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(closed.count, 1);
    EXPECT_FALSE(closed.offMainThread);
    EXPECT_FALSE(ad->IsShowing());
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_FALSE(network.Close());
    engine.Advance(5.0);
    EXPECT_EQ(closed.count, 1);

    // The same object may be loaded and shown again.
    Load(*ad);
    EXPECT_TRUE(ad->Show());
}

// Show starts a five-second countdown. The reward is earned when it ends, whether or not the
// player closes the advertisement, and Close is refused until then.
TEST_F(TestAdsNetworkTest, ARewardedAdvertisementCountsDownFiveSecondsThenRewardsThenOffersClose)
{
    CompleteInitialization();
    auto ad = network.CreateRewardedAd("unit/rewarded");
    std::vector<std::string> events;
    connections += ad->OnUserEarnedReward().Connect([&](engine::RewardedAd&, const engine::AdReward& reward) {
        events.push_back("reward " + reward.Type + " " + std::to_string(static_cast<int>(reward.Amount)));
    });
    connections += ad->OnAdClosed().Connect([&](auto&, const auto&) { events.push_back("closed"); });
    Load(*ad);
    ASSERT_TRUE(ad->Show());

    std::vector<int> countdown;
    for (int second = 0; second < 5; ++second) {
        auto box = network.Overlay().FullScreen;
        ASSERT_TRUE(box);
        countdown.push_back(box->Countdown);
        EXPECT_EQ(box->CountdownText, "Reward in " + std::to_string(box->Countdown) + " s");
        EXPECT_FALSE(box->CloseVisible);
        EXPECT_FALSE(network.Close());
        // The readings at 0, 1, 2, 3 and 4 s give 5, 4, 3, 2, 1, because the time left is rounded
        // up. The last step is 0.99, which stops at 4.99 s: the countdown still says 1 and closing
        // is still refused.
        engine.Advance(second < 4 ? 1.0 : 0.99);
    }
    EXPECT_EQ(countdown, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(network.Overlay().FullScreen->Countdown, 1);
    EXPECT_FALSE(network.Close());

    // At five seconds the reward is reported; it reaches the handler at the next drain.
    engine.Advance(0.01);
    // The overlay shows the reward as earned as soon as time is up, while the handler hears of it
    // only after the next drain.
    auto box = network.Overlay().FullScreen;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Format, AdFormat::Rewarded);
    EXPECT_EQ(box->Title, "Test rewarded advertisement");
    EXPECT_TRUE(box->RewardEarned);
    EXPECT_TRUE(box->CloseVisible);
    EXPECT_EQ(box->Countdown, 0);
    EXPECT_EQ(box->CountdownText, "Reward earned");
    EXPECT_TRUE(events.empty());
    DrainFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"reward coins 10"}));

    // Staying on afterwards earns nothing more; closing reports the closing.
    engine.Advance(10.0);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(network.Close());
    EXPECT_FALSE(network.Overlay().FullScreen);
    engine.Step(1.0 / 60.0);
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(events, (std::vector<std::string>{"reward coins 10", "closed"}));
}

// The refused Show must not use up the interstitial: it stays loaded and can be shown later.
TEST_F(TestAdsNetworkTest, OnlyOneFullScreenAdvertisementShowsAtATime)
{
    CompleteInitialization();
    auto rewarded = network.CreateRewardedAd("r");
    auto interstitial = network.CreateInterstitialAd("i");
    Load(*rewarded);
    Load(*interstitial);
    ASSERT_TRUE(rewarded->Show());
    EXPECT_FALSE(interstitial->Show());
    EXPECT_TRUE(interstitial->IsLoaded());
    EXPECT_EQ(network.Overlay().FullScreen->Format, AdFormat::Rewarded);
}

TEST_F(TestAdsNetworkTest, TapsOnABannerAreTakenAndOthersPassThrough)
{
    CompleteInitialization();
    auto banner = network.CreateBannerView("b", Adaptive, AdPosition::Bottom);
    banner->Show();
    Load(*banner);
    // The banner covers 1752 to 1920 down the screen, so 1900 hits it and 1700 lies above it. A
    // tap that returns false is left for the game, as is one where a hidden banner used to be.
    EXPECT_TRUE(network.Tap(540.0f, 1900.0f));
    EXPECT_FALSE(network.Tap(540.0f, 1700.0f));
    banner->Hide();
    EXPECT_FALSE(network.Tap(540.0f, 1900.0f));
}

TEST_F(TestAdsNetworkTest, DestroyingOrDroppingAnAdvertisementWhileItLoadsSilencesIt)
{
    CompleteInitialization();
    // Covers both places an event can wait: the network's schedule on the first pass, the engine's
    // queue on the second. Two advertisements are destroyed while their objects live on; the third
    // is dropped without Destroy, so a queued delivery must cope with a target that no longer
    // exists.
    for (bool alreadyReported : {false, true}) {
        SCOPED_TRACE(alreadyReported ? "after the network reported the load" : "while loading");
        int events = 0;
        auto banner = network.CreateBannerView("b", Adaptive, AdPosition::Bottom);
        auto interstitial = network.CreateInterstitialAd("i");
        auto rewarded = network.CreateRewardedAd("r");
        connections += banner->OnAdLoaded().Connect([&](auto&, const auto&) { ++events; });
        connections += interstitial->OnAdLoaded().Connect([&](auto&, const auto&) { ++events; });
        connections += rewarded->OnAdLoaded().Connect([&](auto&, const auto&) { ++events; });
        banner->LoadAd(AdRequest::Builder().Build());
        interstitial->LoadAd(AdRequest::Builder().Build());
        rewarded->LoadAd(AdRequest::Builder().Build());
        if (alreadyReported) {
            engine.Advance(1.0);
            ASSERT_EQ(engine.Queue().Size(), 3u);
        }
        banner->Destroy();
        interstitial->Destroy();
        rewarded.reset();
        engine.Advance(5.0);
        EXPECT_EQ(events, 0);
        EXPECT_FALSE(banner->IsLoaded());
        EXPECT_FALSE(interstitial->IsLoaded());
        EXPECT_FALSE(interstitial->Show());
        EXPECT_TRUE(engine.Queue().Empty());
    }
}

// The reward is already in the queue when Destroy is called, so its delivery has to be discarded
// as it is drained. No closed event follows either, since the player did not close anything.
TEST_F(TestAdsNetworkTest, DestroyingAFullScreenAdvertisementOnScreenRemovesItWithoutEvents)
{
    CompleteInitialization();
    auto ad = network.CreateRewardedAd("r");
    int events = 0;
    connections += ad->OnUserEarnedReward().Connect([&](auto&, const auto&) { ++events; });
    connections += ad->OnAdClosed().Connect([&](auto&, const auto&) { ++events; });
    Load(*ad);
    ASSERT_TRUE(ad->Show());
    engine.Advance(5.0); // the reward is reported but not yet delivered
    ad->Destroy();
    EXPECT_FALSE(network.Overlay().FullScreen);
    EXPECT_FALSE(network.Close());
    engine.Advance(5.0);
    EXPECT_EQ(events, 0);

    // The screen is free for the next one.
    auto next = network.CreateInterstitialAd("i");
    Load(*next);
    EXPECT_TRUE(next->Show());
}

// Checks that a handler may delete the very object whose event is being dispatched, as a game does
// when it requests the next advertisement on closing.
TEST_F(TestAdsNetworkTest, AClosedHandlerMayDestroyAndReplaceItsOwnSender)
{
    CompleteInitialization();
    std::unique_ptr<engine::InterstitialAd> held;
    int loaded = 0, laterHandlers = 0;
    // A std::function is needed because the lambda calls itself through its own name. The handlers
    // hold it by reference, so it must outlive every event they can receive.
    std::function<void()> request = [&] {
        held = network.CreateInterstitialAd("i");
        connections += held->OnAdLoaded().Connect([&](auto&, const auto&) { ++loaded; });
        connections += held->OnAdClosed().Connect([&](engine::FullScreenAd& sender, const auto&) {
            // Assigning `held` inside request() frees the sender, so nothing after that call may
            // touch it. The handler connected next would be the following one to run, and the
            // dispatch must stop before reaching it.
            sender.Destroy();
            request(); // replaces `held`: the sender is gone when this returns
        });
        connections += held->OnAdClosed().Connect([&](auto&, const auto&) { ++laterHandlers; });
        held->LoadAd(AdRequest::Builder().Build());
    };
    request();
    engine.Advance(1.0);
    DrainFrame();
    ASSERT_EQ(loaded, 1);
    ASSERT_TRUE(held->Show());
    engine.Advance(2.0);
    ASSERT_TRUE(network.Close());
    // This is long enough to deliver the closed event and request the replacement, yet far short
    // of the replacement's 1 s load, which completes during the advance after it.
    engine.Advance(0.1);
    EXPECT_EQ(laterHandlers, 0) << "a handler of a destroyed sender does not run";
    engine.Advance(1.0);
    DrainFrame();
    EXPECT_EQ(loaded, 2);
    EXPECT_TRUE(held->IsLoaded());
}

// Dispatch follows the order of connection and looks at each handler when its turn comes, so one
// that was disconnected by an earlier handler in the same event is skipped.
TEST_F(TestAdsNetworkTest, HandlersRunInOrderAndCanBeDisconnected)
{
    CompleteInitialization();
    auto banner = network.CreateBannerView("b", Adaptive, AdPosition::Bottom);
    std::vector<int> ran;
    // Declared ahead of the first handler, which captures it by reference, and assigned only
    // afterwards. That works because no event runs before the load below.
    engine::Connection second;
    engine::Connection first = banner->OnAdLoaded().Connect([&](auto&, const auto&) {
        ran.push_back(1);
        second.Disconnect();
    });
    second = banner->OnAdLoaded().Connect([&](auto&, const auto&) { ran.push_back(2); });
    engine::Connection third = banner->OnAdLoaded().Connect([&](auto&, const auto&) { ran.push_back(3); });
    // Connecting an empty handler gives back a connection that is not connected and adds nothing
    // to the list, so the count stays at 3.
    EXPECT_FALSE(banner->OnAdLoaded().Connect(nullptr).Connected());
    EXPECT_EQ(banner->OnAdLoaded().HandlerCount(), 3u);
    Load(*banner);
    EXPECT_EQ(ran, (std::vector<int>{1, 3})) << "disconnected during the event, before its turn";

    first.Disconnect();
    Load(*banner);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 3}));
}

TEST(TestAdsNetworkLifetime, DestroyingTheNetworkWithWorkInFlightIsClean)
{
    engine::LogCapture log;
    engine::Engine engine;
    // Owned by the test and not installed in the engine, so it can be destroyed while the engine
    // goes on running.
    auto network = std::make_unique<TestAdsNetwork>(engine);
    int events = 0;
    engine::ConnectionList connections;
    network->Initialize([&](const auto&) { ++events; });
    engine.Advance(0.5);
    engine.Step(0.0);
    ASSERT_EQ(events, 1);

    auto banner = network->CreateBannerView("b", Adaptive, AdPosition::Bottom);
    auto rewarded = network->CreateRewardedAd("r");
    auto interstitial = network->CreateInterstitialAd("i");
    connections += banner->OnAdLoaded().Connect([&](auto&, const auto&) { ++events; });
    connections += rewarded->OnAdLoaded().Connect([&](auto&, const auto&) { ++events; });
    connections += rewarded->OnUserEarnedReward().Connect([&](auto&, const auto&) { ++events; });
    connections += interstitial->OnAdLoaded().Connect([&](auto&, const auto&) { ++events; });
    rewarded->LoadAd(AdRequest::Builder().Build());
    engine.Advance(1.0);
    engine.Step(0.0);
    ASSERT_TRUE(rewarded->Show());
    // One event from initialisation and one from the rewarded load. The count must still be 2 at
    // the end, whatever was pending when the network went.
    ASSERT_EQ(events, 2);

    // One event waits in the engine's queue, another in the network's schedule, the reward is due.
    banner->LoadAd(AdRequest::Builder().Build());
    engine.Advance(1.0);
    interstitial->LoadAd(AdRequest::Builder().Build());
    ASSERT_EQ(engine.Queue().Size(), 1u);
    // At this point the banner's loaded event is in the queue, the interstitial's load is
    // scheduled, and the rewarded advertisement is one second into its countdown. The engine still
    // drains the queue later, so the queued delivery must not reach into the destroyed network.
    network.reset();

    engine.Advance(10.0);
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(engine.Queue().Empty());
    // Advertisements that outlive their network stay silent and harmless.
    banner->LoadAd(AdRequest::Builder().Build());
    banner->Show();
    EXPECT_FALSE(rewarded->Show());
    interstitial->Destroy();
    engine.Advance(5.0);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST(TestAdsNetworkLifetime, AnEngineRunEndingWithAdvertisementsInFlightIsClean)
{
    // Declared outside the engine's scope so that it is destroyed last: using it, and then
    // deleting it, must not reach the engine or the network.
    std::unique_ptr<engine::RewardedAd> outlives;
    {
        engine::Engine engine;
        TestAdsNetwork& network = TestAdsNetwork::Install(engine);
        network.Initialize({});
        outlives = network.CreateRewardedAd("r");
        outlives->LoadAd(AdRequest::Builder().Build());
        auto banner = network.CreateBannerView("b", Adaptive, AdPosition::Bottom);
        banner->LoadAd(AdRequest::Builder().Build());
        // Initialisation falls due at 0.5 s, the loads that waited for it at 1.5 s.
        engine.Advance(1.5);
        // The two are the loads of the rewarded advertisement and the banner; the completion of
        // initialisation was drained in an earlier frame. The engine is then destroyed with both
        // still undelivered.
        EXPECT_EQ(engine.Queue().Size(), 2u);
    }
    EXPECT_FALSE(outlives->IsLoaded());
    EXPECT_FALSE(outlives->Show());
}

} // namespace
