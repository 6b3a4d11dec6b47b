// A tap given as a screen point (the UI's convention, from the lower-left corner) reaches what a
// mouse tap at the same place reaches: the control under it, or the test banner over the game.
#include "engine/ads/TestAdsNetwork.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiInput.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

using app_tests::WholeGame;

namespace {

// Waits until the banner is up and answer A takes taps, then drives TapScreenPoint directly.
// ScreenRect and TapScreenPoint count y from the window's foot while AdRect counts it from the
// top, so the button's centre goes in as it is and the banner's has to be flipped.
TEST(Tap, aScreenPointReachesTheControlAndTheBannerAMouseTapThereWould)
{
    WholeGame game;
    auto packs = game.UnlockedPacks();
    ASSERT_FALSE(packs.empty());
    game.OpenPackList();
    game.StartPack(packs.front()->ID());
    engine::TestAdsNetwork* ads = game.Session().AdNetwork();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return !ads->Overlay().Banners.empty(); })) << "the banner shows in play";
    ASSERT_TRUE(game.RunUntil([&] { return game.Clickable("GameplayInterface/TopButton"); }));

    // The tap below passes Layout::Current, so the canvases are laid out here and no frame is
    // stepped in between.
    engine::UiInput::LayOut(game.Scene());
    const engine::Vector2 top =
        game.Get<engine::LayoutRect>("GameplayInterface/TopButton").ScreenRect().Center();
    app::TapReport report = game.Session().TapScreenPoint(top, engine::UiInput::Layout::Current);
    EXPECT_EQ(report.outcome, app::TapReport::Outcome::Clicked);
    EXPECT_NE(report.target.find("TopButton"), std::string::npos) << report.target;

    const float height = static_cast<float>(game.Session().DisplayHeight());
    const engine::AdRect banner = ads->Overlay().Banners.front().Rect;
    // This also gives the last check its meaning: with the whole banner in the lower half, its
    // mirrored middle falls in the upper half, clear of it.
    ASSERT_GT(banner.Y, height / 2) << "the banner sits along the bottom";
    const float bannerMiddleFromTop = banner.Y + banner.Height / 2;
    EXPECT_EQ(game.Session()
                  .TapScreenPoint({banner.X + banner.Width / 2, height - bannerMiddleFromTop},
                                  engine::UiInput::Layout::Stale)
                  .outcome,
              app::TapReport::Outcome::Advertisement);
    // In a window 960 high, a banner middle 930 from the top is 30 from the foot; passing 930
    // unflipped lands near the top edge instead.
    EXPECT_NE(game.Session()
                  .TapScreenPoint({banner.X + banner.Width / 2, bannerMiddleFromTop},
                                  engine::UiInput::Layout::Stale)
                  .outcome,
              app::TapReport::Outcome::Advertisement)
        << "the same height counted from the other edge is not the banner";
}

} // namespace
