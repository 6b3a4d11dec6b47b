/*
 * Drives the static Ads operations against an AdsScene and reads back its log, load list, overlay
 * and layout offsets. A test usually sets the mode, the maximum or a switch before starting the
 * scene, triggers rounds, shows or presses, lets simulated time pass with Wait and then compares
 * the results. Where the moment between the SDK's report and the game's reaction matters, time is
 * moved with Advance instead and the main-thread queue is drained by hand. The interstitial
 * counter is reached through static calls, so rounds, direct writes and the closing of an
 * advertisement all act on the same value.
 */
#include "tests/game/Ads/AdsScene.h"

#include "engine/core/Log.h"
#include "game/Ads/UnitBasicAds.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Settings/Settings.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

using ads_tests::AdsScene;
using ads_tests::Offsets;
using engine::AdFormat;
using engine::TestAdsMode;
using Quillmere::Ads::Ads;
using Quillmere::Ads::UnitBasicAds;
using Quillmere::Settings::Settings;
using Lines = std::vector<std::string>;

namespace {

// Both ends are included: 6 down to 0 gives seven lines, 6 down to 6 gives one, and a start below
// the end gives none.
Lines CountdownLines(int from, int to)
{
    Lines lines;
    for (int left = from; left >= to; --left)
        lines.push_back("Interstitial: " + std::to_string(left) + " left before show");
    return lines;
}

// Puts `rounds` rounds on screen, as the gameplay screen does, and returns what they logged.
Lines PlayRounds(AdsScene& scene, int rounds)
{
    // Without this the lines of earlier rounds and of the start would be part of the returned
    // list.
    scene.ClearLog();
    for (int i = 0; i < rounds; ++i)
        Ads::InterstitialTry();
    return scene.InfoLines();
}

// A rewarded advertisement takes the same full-screen place, so the format is checked too. With
// nothing on screen the short circuit returns false before the format is read.
bool InterstitialOnScreen(const AdsScene& scene)
{
    auto fullScreen = scene.network.Overlay().FullScreen;
    return fullScreen && fullScreen->Format == AdFormat::Interstitial;
}

} // namespace

TEST(AdsCadence, SevenRoundsCountDownThenEveryRoundTriesAnInterstitialUntilOneCloses)
{
    struct Case
    {
        const char* name;
        TestAdsMode mode;
        // The manager becomes ready and logs its tries.
        bool ready;
        // The interstitial loads, shows and is closed by the player.
        bool shows;
    };
    // The rows keep readiness apart from having something to show: in Fail mode the manager is
    // ready and logs its tries but no interstitial ever loads, in Never mode it does not even get
    // ready.
    const Case cases[] = {
        {"an interstitial that closes", TestAdsMode::Test, true, true},
        {"loads that fail", TestAdsMode::Fail, true, false},
        {"an SDK that never initialises", TestAdsMode::Never, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsScene scene(c.mode);
        scene.StartAndLoad();
        // The expected lines below depend on c.ready, so a wrong state here stops the test instead
        // of causing a row of misleading failures.
        ASSERT_EQ(scene.ads->Ready(), c.ready);
        ASSERT_EQ(scene.ads->InterstitialMaxSteps(), 7);
        ASSERT_EQ(Ads::InterstitialSteps(), 0) << "a new run starts at 0";

        // The line tells what is left after the round is counted. With a maximum of 7 the first
        // round brings the counter to 1 and logs 6, and the seventh brings it to 7 and logs 0.
        EXPECT_EQ(PlayRounds(scene, 7), CountdownLines(6, 0));
        EXPECT_EQ(Ads::InterstitialSteps(), 7);

        // The eighth round tries to show one; the counter stays where it is.
        const Lines tried = c.ready ? Lines{"Interstitial: Show!"} : Lines{};
        // The line records the try and not its success: with failing loads it is logged although
        // nothing comes on screen.
        EXPECT_EQ(PlayRounds(scene, 1), tried);
        EXPECT_EQ(Ads::InterstitialSteps(), 7);
        EXPECT_EQ(InterstitialOnScreen(scene), c.shows);

        // Until one closes every round tries again, without counting; one already up is not shown twice.
        scene.Wait(1.0);
        EXPECT_EQ(PlayRounds(scene, 2),
                  (c.ready ? Lines{"Interstitial: Show!", "Interstitial: Show!"} : Lines{}));
        EXPECT_EQ(Ads::InterstitialSteps(), 7);

        if (c.shows) {
            // Together with the second waited above, this makes the 2 s after which the
            // advertisement can be closed.
            scene.Wait(1.0);
            ASSERT_TRUE(scene.network.Close()) << "the close control shows after 2 s";
            // Closing reaches the game through the main-thread queue, so one more frame is needed
            // before its effects can be read.
            scene.Wait(1.0 / 60.0);
            EXPECT_FALSE(scene.network.Overlay().FullScreen);
            EXPECT_EQ(Ads::InterstitialSteps(), 0);
            // One load came from the start and one from the closing, which keeps an interstitial
            // at hand for the next cycle.
            EXPECT_EQ(scene.LoadCount(AdFormat::Interstitial), 2) << "the next one loads when one closes";
            // The counter is back at 0, so this round is the first of a new cycle and logs 6
            // again.
            EXPECT_EQ(PlayRounds(scene, 1), CountdownLines(6, 6));
        } else {
            // A failed load is not retried, and nothing ever shows.
            scene.Wait(30.0);
            // Half a minute later the round behaves just as the eighth did, because the counter
            // still stands at its maximum.
            EXPECT_EQ(PlayRounds(scene, 1), tried);
            EXPECT_FALSE(scene.network.Overlay().FullScreen);
            EXPECT_EQ(Ads::InterstitialSteps(), 7);
            // In Fail mode the single load is the one made at the start. In Never mode there is
            // none, since loading waits for readiness.
            EXPECT_EQ(scene.LoadCount(AdFormat::Interstitial), c.ready ? 1 : 0);
        }
    }
}

TEST(AdsCadence, TheMaximumIsTheManagersSetting)
{
    AdsScene scene;
    scene.ads->SetInterstitialMaxSteps(3);
    scene.StartAndLoad();
    // With a maximum of 3, three rounds log 2, 1 and 0, and the fourth already tries. The
    // parentheses around the list keep the preprocessor from splitting it into several macro
    // arguments at its commas.
    EXPECT_EQ(PlayRounds(scene, 4),
              (Lines{"Interstitial: 2 left before show", "Interstitial: 1 left before show",
                     "Interstitial: 0 left before show", "Interstitial: Show!"}));
    EXPECT_TRUE(InterstitialOnScreen(scene));
}

TEST(AdsCadence, TheCounterIsReadAndWrittenThroughInterstitialSteps)
{
    AdsScene scene;
    scene.StartAndLoad();
    Ads::SetInterstitialSteps(5);
    // Starting from 5 with a maximum of 7, the two rounds reach 6 and 7 and so log 1 and 0 left.
    EXPECT_EQ(PlayRounds(scene, 2), CountdownLines(1, 0));
    Ads::ResetInterstitialCounter();
    EXPECT_EQ(Ads::InterstitialSteps(), 0);
    Ads::IncrementInterstitial();
    EXPECT_EQ(Ads::InterstitialSteps(), 1);
}

TEST(AdsSwitch, WithAdvertisementsOffOnlyTheRewardedAdvertisementThePlayerAsksForShows)
{
    AdsScene scene;
    Settings::SetAdsEnabled(false);
    // A round flow without a pack: the reward reaches it and changes nothing.
    auto* gameplay = scene.run.Scene().CreateObject("Gameplay").AddComponent<Quillmere::Gameplay::Gameplay>();
    scene.ads->Rewarded().SetGameplay(gameplay);
    // Kept for comparison at the end, so the check does not depend on how many coins a new run
    // starts with.
    const int coins = Settings::Coins();
    scene.StartAndLoad();
    // The manager gets ready although advertisements are off, so the silence checked below comes
    // from the switch and not from a missing initialisation.
    ASSERT_TRUE(scene.ads->Ready());
    scene.ClearLog();

    Ads::BannerShow();
    scene.Wait(2.0);
    EXPECT_EQ(scene.LoadCount(AdFormat::Banner), 0);
    EXPECT_TRUE(scene.network.Overlay().Banners.empty());
    EXPECT_FALSE(scene.offset->CurrentShift());
    EXPECT_EQ(scene.InfoLines(), Lines{});

    // The cadence still counts and logs, but the eighth round shows nothing and logs nothing.
    EXPECT_EQ(PlayRounds(scene, 8), CountdownLines(6, 0));
    EXPECT_EQ(Ads::InterstitialSteps(), 7);
    // This call bypasses the cadence and must be held back by the switch as well. The log was last
    // cleared by PlayRounds, so it still holds just the seven countdown lines.
    Ads::InterstitialShow();
    EXPECT_EQ(scene.InfoLines(), CountdownLines(6, 0));
    EXPECT_FALSE(scene.network.Overlay().FullScreen);

    scene.ClearLog();
    Ads::RewardedShow();
    EXPECT_EQ(scene.InfoLines(), Lines{"Rewarded: Show!"});
    auto fullScreen = scene.network.Overlay().FullScreen;
    // Stops the test here if the place is empty, since the next line reads through it.
    ASSERT_TRUE(fullScreen);
    EXPECT_EQ(fullScreen->Format, AdFormat::Rewarded);

    // Watched to the end and closed: the next one loads; nothing was paid without a pack.
    scene.Wait(5.0);
    ASSERT_TRUE(scene.network.Close());
    scene.Wait(1.0 / 60.0);
    EXPECT_FALSE(scene.network.Overlay().FullScreen);
    EXPECT_EQ(scene.LoadCount(AdFormat::Rewarded), 2);
    EXPECT_EQ(Settings::Coins(), coins);

    scene.ClearLog();
    // No banner was ever requested in this run and advertisements are off, yet hiding still writes
    // its line.
    Ads::BannerHide();
    EXPECT_EQ(scene.InfoLines(), Lines{"Banner: Hide!"});
}

TEST(AdsReady, BeforeTheSdkHasInitialisedNothingShowsAndNothingIsLogged)
{
    for (TestAdsMode mode : {TestAdsMode::Test, TestAdsMode::Never}) {
        SCOPED_TRACE(std::string(engine::TestAdsModeName(mode)));
        AdsScene scene(mode);
        scene.Start();
        // Half the delay keeps even Test mode short of ready. After the full delay the two modes
        // would differ and the checks below would fail for Test.
        scene.Wait(scene.network.Settings().InitializeDelay * 0.5);
        ASSERT_FALSE(scene.ads->Ready());
        scene.ClearLog();

        Ads::BannerShow();
        Ads::InterstitialShow();
        Ads::RewardedShow();
        EXPECT_EQ(scene.InfoLines(), Lines{});
        EXPECT_TRUE(scene.network.Loads().empty()) << "nothing is loaded before the SDK is ready";

        // Hiding still logs and restores the layout.
        scene.bottomPanel->SetOffsetMin({0.0f, 500.0f});
        Ads::BannerHide();
        EXPECT_EQ(scene.InfoLines(), Lines{"Banner: Hide!"});
        // The 500 written by hand is replaced by 40, although no banner had shifted the layout.
        EXPECT_FLOAT_EQ(scene.bottomPanel->OffsetMin().y, 40.0f);
    }
}

TEST(AdsRequests, InTestModeEveryRequestCarriesTheThreeTestDevicesSimulatorFirst)
{
    // The build settings have the documented forms.
    const std::regex unitId("[a-z]+-app-pub-[0-9]{16}/[0-9]{10}");
    for (const std::string& id :
         {UnitBasicAds::adUnitBannerId, UnitBasicAds::adUnitInterstitialId, UnitBasicAds::adUnitRewardedId}) {
        // The fixed parts of the pattern take 36 characters: 9 for the middle text, 16 digits, the
        // slash and 10 digits. A length of 38 therefore narrows the leading letters, which the
        // pattern leaves open, to exactly two.
        EXPECT_EQ(id.size(), 38u) << id;
        EXPECT_TRUE(std::regex_match(id, unitId)) << id;
    }
    const std::regex device("[0-9A-F]{32}");
    EXPECT_TRUE(std::regex_match(UnitBasicAds::m_TestDeviceID, device));
    EXPECT_TRUE(std::regex_match(UnitBasicAds::m_TestDeviceID2, device));
    EXPECT_NE(UnitBasicAds::m_TestDeviceID, UnitBasicAds::m_TestDeviceID2);

    for (bool testMode : {true, false}) {
        SCOPED_TRACE(testMode ? "test mode" : "live mode");
        AdsScene scene;
        // Must come before the start, because the loads made there already carry their requests
        // and are checked below with the others.
        scene.ads->SetTestMode(testMode);
        scene.StartAndLoad();
        EXPECT_EQ(Ads::TestMode(), testMode);
        Ads::BannerShow();
        // A closed interstitial and a closed rewarded advertisement load again, with new requests.
        Ads::SetInterstitialSteps(7);
        // The counter was set to its maximum, so this one round shows at once. From 0 it would
        // only count.
        Ads::InterstitialTry();
        scene.Wait(2.0);
        ASSERT_TRUE(scene.network.Close());
        scene.Wait(1.0 / 60.0);
        Ads::RewardedShow();
        scene.Wait(5.0);
        ASSERT_TRUE(scene.network.Close());
        scene.Wait(1.0 / 60.0);

        const std::vector<std::string> expected =
            testMode ? std::vector<std::string>{"SIMULATOR", UnitBasicAds::m_TestDeviceID,
                                                UnitBasicAds::m_TestDeviceID2}
                     : std::vector<std::string>{};
        // One banner, two interstitials and two rewarded advertisements: for the full-screen
        // formats, one load from the start and one after closing.
        ASSERT_EQ(scene.network.Loads().size(), 5u);
        for (const auto& load : scene.network.Loads()) {
            SCOPED_TRACE(std::string(engine::AdFormatName(load.Format)));
            // Comparing whole vectors checks the order as well as the content. In live mode the
            // list has to be empty.
            EXPECT_EQ(load.Request.TestDevices(), expected);
            const std::string& unit = load.Format == AdFormat::Banner ? UnitBasicAds::adUnitBannerId
                                      : load.Format == AdFormat::Interstitial
                                          ? UnitBasicAds::adUnitInterstitialId
                                          : UnitBasicAds::adUnitRewardedId;
            EXPECT_EQ(load.UnitId, unit);
        }
    }
}

TEST(AdsBanner, ALoadedBannerShiftsTheLayoutWithDepthTenBeforeItShowsAndHidingPutsItBack)
{
    AdsScene scene;
    scene.StartAndLoad();
    const Offsets panel = Offsets::Of(*scene.bottomPanel);
    const Offsets buttons = Offsets::Of(*scene.buttons);

    // When the layout shifts (its log entry is written), the banner must not be on screen yet.
    bool shifted = false, bannerVisibleAtShift = true, onMainThread = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    // The sink runs in the middle of the load handling, at the moment the height is logged, so it
    // sees a state that is gone once the handler returns. bannerVisibleAtShift starts as true so
    // that it turns false only if the entry was really seen with no banner on screen.
    const int sink = engine::Log::AddSink([&](engine::LogLevel, const std::string& text) {
        if (text.starts_with("Banner height (pixels)")) {
            shifted = true;
            bannerVisibleAtShift = !scene.network.Overlay().Banners.empty();
            onMainThread = std::this_thread::get_id() == mainThread;
        }
    });

    scene.ClearLog();
    Ads::BannerShow();
    EXPECT_EQ(scene.InfoLines(), Lines{"Banner: Show!"});
    // The view exists from the request on, before its load has arrived, so its size and position
    // can already be read.
    engine::BannerView* banner = scene.ads->Banner().Banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->Size().IsFullWidth());
    EXPECT_TRUE(banner->Size().IsAnchoredAdaptive());
    EXPECT_EQ(banner->Position(), engine::AdPosition::Bottom);
    EXPECT_EQ(scene.LoadCount(AdFormat::Banner), 1);

    // The load falls due and waits in the main-thread queue; nothing has moved yet.
    scene.run.Advance(scene.network.Settings().LoadDelay);
    EXPECT_FALSE(shifted);
    EXPECT_EQ(scene.run.Engine().Queue().Size(), 1u);
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), panel);

    // The shift, its log entry and the showing of the banner all happen within this one call, on
    // the calling thread.
    scene.run.Engine().Queue().Drain();
    engine::Log::RemoveSink(sink);
    EXPECT_TRUE(shifted);
    EXPECT_FALSE(bannerVisibleAtShift) << "the layout moves before the banner becomes visible";
    EXPECT_TRUE(onMainThread);
    ASSERT_EQ(scene.network.Overlay().Banners.size(), 1u);
    // The banner sits at the bottom of the 1080 by 1920 display: its top edge is at 1920 - 168 =
    // 1752 and it takes the full width.
    EXPECT_EQ(scene.network.Overlay().Banners[0].Rect,
              (engine::AdRect{0.0f, 1920.0f - 168.0f, 1080.0f, 168.0f}));

    auto shift = scene.offset->CurrentShift();
    ASSERT_TRUE(shift);
    // The shift holds the banner's width in x, its height in y and the depth in z.
    EXPECT_FLOAT_EQ(shift->x, 1080.0f);
    EXPECT_FLOAT_EQ(shift->y, 168.0f);
    EXPECT_FLOAT_EQ(shift->z, 10.0f);
    // Display, canvas and reference are all 1920 high: the bottom edges rise by the banner's 168 pixels.
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), (Offsets{{panel.min.x, panel.min.y + 168.0f}, panel.max}));
    // Only the lower offset grows; the maximum stays, so the top edge does not move along with the
    // bottom one.
    EXPECT_EQ(Offsets::Of(*scene.buttons), (Offsets{{buttons.min.x, buttons.min.y + 168.0f}, buttons.max}));

    scene.ClearLog();
    Ads::BannerHide();
    EXPECT_EQ(scene.InfoLines(), Lines{"Banner: Hide!"});
    // Hiding gives the view up altogether, so a later show has to request a new one.
    EXPECT_EQ(scene.ads->Banner().Banner(), nullptr);
    EXPECT_TRUE(scene.network.Overlay().Banners.empty());
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), panel);
    EXPECT_EQ(Offsets::Of(*scene.buttons), buttons);
    EXPECT_FALSE(scene.offset->CurrentShift());
}

TEST(AdsBanner, HidingWhileTheBannerStillLoadsDestroysItAndRestoresTheLayout)
{
    AdsScene scene;
    scene.StartAndLoad();
    const Offsets panel = Offsets::Of(*scene.bottomPanel);
    Ads::BannerShow();
    scene.Wait(scene.network.Settings().LoadDelay);
    ASSERT_TRUE(scene.offset->CurrentShift());

    // A second banner replaces the first, which leaves the screen; the layout stays shifted meanwhile.
    Ads::BannerShow();
    EXPECT_TRUE(scene.network.Overlay().Banners.empty());
    EXPECT_NE(Offsets::Of(*scene.bottomPanel), panel);
    // Half the delay places the hiding in the middle of the second load, after the first banner is
    // already gone.
    scene.Wait(scene.network.Settings().LoadDelay * 0.5);

    scene.ClearLog();
    Ads::BannerHide();
    EXPECT_EQ(scene.ads->Banner().Banner(), nullptr);
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), panel);

    // The load that was in flight never arrives.
    scene.Wait(10.0);
    EXPECT_EQ(scene.InfoLines(), Lines{"Banner: Hide!"});
    EXPECT_TRUE(scene.network.Overlay().Banners.empty());
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), panel);
    // Both shows count, including the one hidden before it finished: the count is of loads
    // started, not of loads completed.
    EXPECT_EQ(scene.LoadCount(AdFormat::Banner), 2);
}

TEST(AdsBanner, EveryShowLoadsAFreshBannerEvenAfterAFailedLoad)
{
    AdsScene scene(TestAdsMode::Fail);
    scene.StartAndLoad();
    const Offsets panel = Offsets::Of(*scene.bottomPanel);
    for (int show = 1; show <= 2; ++show) {
        Ads::BannerShow();
        scene.Wait(scene.network.Settings().LoadDelay);
        EXPECT_TRUE(scene.network.Overlay().Banners.empty());
        EXPECT_EQ(Offsets::Of(*scene.bottomPanel), panel);
        Ads::BannerHide();
        // The total equals the number of shows so far, 1 and then 2, so a failed load neither
        // blocks the next show nor is repeated by itself.
        EXPECT_EQ(scene.LoadCount(AdFormat::Banner), show);
    }
}

TEST(AdsEvents, TheSdkReachesTheGameOnlyWhenTheMainThreadDrainsTheQueue)
{
    AdsScene scene;
    scene.Start();
    engine::MainThreadQueue& queue = scene.run.Engine().Queue();

    // Initialisation falls due and is reported by the worker; the manager is not ready until the drain.
    scene.run.Advance(scene.network.Settings().InitializeDelay);
    EXPECT_EQ(queue.Size(), 1u);
    EXPECT_FALSE(scene.ads->Ready());
    EXPECT_TRUE(scene.network.Loads().empty());
    // Drain returns how many entries it ran; here it is the initialisation report alone.
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_TRUE(scene.ads->Ready());
    // The handler for initialisation starts both full-screen loads itself, so they are present
    // straight after the drain, without any further time passing.
    EXPECT_EQ(scene.LoadCount(AdFormat::Interstitial), 1);
    EXPECT_EQ(scene.LoadCount(AdFormat::Rewarded), 1);
    scene.Wait(scene.network.Settings().LoadDelay);

    // The same for the interstitial's closing: the counter drops only when the main thread drains.
    Ads::SetInterstitialSteps(7);
    Ads::InterstitialTry();
    ASSERT_TRUE(InterstitialOnScreen(scene));
    // Brings the interstitial to the 2 s it needs before it can be closed, again without draining.
    scene.run.Advance(2.0);
    ASSERT_TRUE(scene.network.Close());
    // After this frame the closing sits in the queue as one entry. Nothing has run it yet, which
    // is why the counter still reads 7.
    scene.run.Step();
    EXPECT_EQ(queue.Size(), 1u);
    EXPECT_EQ(Ads::InterstitialSteps(), 7);
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(Ads::InterstitialSteps(), 0);
}

TEST(AdsRewarded, APressAfterAFailedLoadLoadsAgainAndOnlyThen)
{
    struct Case
    {
        const char* name;
        TestAdsMode mode;
        // Loads started by the first press and by the second, after the first settled.
        int loadsAfterFirst, loadsAfterSecond;
    };
    // With failing loads the start accounts for 1, the first press makes it 2, and the second
    // press, after that load has failed too, makes it 3. Without initialisation a press loads
    // nothing, so both counts stay 0.
    for (const Case& c : {Case{"every load fails", TestAdsMode::Fail, 2, 3},
                          Case{"never initialised", TestAdsMode::Never, 0, 0}}) {
        SCOPED_TRACE(c.name);
        AdsScene scene(c.mode);
        scene.StartAndLoad();
        // Time alone never retries a failed load.
        scene.Wait(30.0);
        EXPECT_EQ(scene.LoadCount(AdFormat::Rewarded), c.mode == TestAdsMode::Fail ? 1 : 0);
        EXPECT_FALSE(Ads::RewardedAvailable());

        Ads::RewardedShow();
        EXPECT_EQ(scene.LoadCount(AdFormat::Rewarded), c.loadsAfterFirst);
        // A second press while that load runs starts no other.
        Ads::RewardedShow();
        EXPECT_EQ(scene.LoadCount(AdFormat::Rewarded), c.loadsAfterFirst);
        // Lets the load of the first press fail. Until then a further press is ignored, as just
        // checked.
        scene.Wait(scene.network.Settings().LoadDelay);
        EXPECT_FALSE(scene.network.Overlay().FullScreen);
        Ads::RewardedShow();
        EXPECT_EQ(scene.LoadCount(AdFormat::Rewarded), c.loadsAfterSecond);
    }

    // One that loaded shows on the press and loads nothing more until it closes.
    AdsScene scene;
    scene.StartAndLoad();
    Ads::RewardedShow();
    ASSERT_TRUE(scene.network.Overlay().FullScreen);
    EXPECT_EQ(scene.network.Overlay().FullScreen->Format, AdFormat::Rewarded);
    // The one load is that of the start. The press used it up by showing, and its replacement
    // waits for the closing.
    EXPECT_EQ(scene.LoadCount(AdFormat::Rewarded), 1);
}
