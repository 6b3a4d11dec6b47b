// The banner advertisement in windows of every shape: drawn at the window's own foot, where the
// ad network takes its taps, and never over the controls the player needs.
#include "app/Palette.h"
#include "engine/ads/TestAdsNetwork.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using app_tests::WholeGame;

namespace {

bool Near(engine::Pixel p, engine::Color c)
{
    auto close = [](std::uint8_t byte, float value) { return std::abs(byte - value * 255.0f) < 6.0f; };
    return close(p.r, c.r) && close(p.g, c.g) && close(p.b, c.b);
}

TEST(BannerLayout, TheBannerIsDrawnAtTheWindowsFootAndAnswerBStaysClearOfIt)
{
    struct Window
    {
        int width, height;
    };
    for (Window w :
         {Window{540, 960}, Window{450, 1000}, Window{900, 600}, Window{1280, 720}, Window{360, 1000}}) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        WholeGame::Config config;
        config.width = w.width;
        config.height = w.height;
        WholeGame game(config);
        const std::string pack = game.UnlockedPacks().front()->ID();
        game.OpenPackList();
        game.StartPack(pack);
        game.Settle();
        game.Run(2.5);
        engine::AdOverlay overlay = game.Session().AdNetwork()->Overlay();
        ASSERT_EQ(overlay.Banners.size(), 1u);
        const engine::AdRect banner = overlay.Banners.front().Rect;
        EXPECT_NEAR(banner.Y + banner.Height, static_cast<float>(w.height), 0.5f)
            << "along the window's foot";

        // Drawn where it is: the middle of its lower half shows the banner's colour.
        auto renderer = engine::SdlRenderer::CreateOffscreen(w.width, w.height);
        ASSERT_NE(renderer, nullptr);
        game.Session().Draw(*renderer);
        const engine::Pixel inside = renderer->ReadPixel(static_cast<int>(banner.X + banner.Width / 2),
                                                         static_cast<int>(banner.Y + banner.Height * 0.85f));
        EXPECT_TRUE(Near(inside, app::Palette::Gold))
            << "no banner pixel: " << int(inside.r) << "," << int(inside.g) << "," << int(inside.b);

        // Nothing the player needs lies under it, and answer B takes its taps.
        const float bannerTop = static_cast<float>(w.height) - banner.Y; // from the window's foot
        for (const char* needed : {"GameplayInterface/BotButton", "GameplayInterface/BotText",
                                   "GameplayInterface/BotButton/Letter"}) {
            const engine::Rect rect = game.Get<engine::LayoutRect>(needed).ScreenRect();
            EXPECT_GE(rect.Min().y, bannerTop - 0.5f) << needed << " reaches under the banner";
        }
        EXPECT_EQ(game.Tap("GameplayInterface/BotButton").outcome, app::TapReport::Outcome::Clicked);
    }
}

} // namespace
