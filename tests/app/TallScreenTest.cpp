// Phones taller than the 9:16 design (up to 9:21) get a canvas of their own shape, filled by the
// screens; wider windows and still taller ones keep bars around the design's shape.
#include "app/PortraitShape.h"
#include "engine/ads/TestAdsNetwork.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRect.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

#include <string>

using app_tests::WholeGame;

namespace {

struct Shape
{
    int width, height;
    float canvasHeight; // in canvas units, the canvas being 1080 wide
    bool fills;         // no bars at all
};

const Shape kShapes[] = {
    {540, 960, 1920.0f, true},    // the design's own 9:16
    {1170, 2532, 2337.23f, true}, // 390 x 844 at three device pixels
    {1080, 2400, 2400.0f, true},  // 360 x 800 at three
    {1236, 2745, 2398.54f, true}, // 412 x 915 at three
    {900, 2100, 2520.0f, true},   // exactly 9:21
    {360, 1000, 2520.0f, false},  // taller than 9:21: bars above and below
    {1280, 720, 1920.0f, false},  // a desktop window: bars beside
    {0, 0, 1920.0f, false},       // nothing to fit: the design
};

TEST(TallScreen, TheCanvasTakesThePhonesShapeBetweenNineBySixteenAndNineByTwentyOne)
{
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        engine::Vector2 reference = app::PortraitShape::ReferenceFor(s.width, s.height);
        EXPECT_FLOAT_EQ(reference.x, 1080.0f);
        EXPECT_NEAR(reference.y, s.canvasHeight, 0.01f);
    }
}

TEST(TallScreen, TheGameplayScreenSpreadsIntoTheExtraHeightAndKeepsItsBandsInPlace)
{
    for (const Shape& s : kShapes) {
        if (s.width == 0)
            continue;
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        WholeGame::Config config;
        config.width = s.width;
        config.height = s.height;
        WholeGame game(config);
        game.OpenPackList();
        game.StartPack(game.UnlockedPacks().front()->ID());
        game.Settle();
        game.Run(2.5);

        engine::Canvas& canvas = game.Get<engine::Canvas>("Canvas");
        ASSERT_NEAR(canvas.Size().y, s.canvasHeight, 0.01f);
        const engine::Rect pixels = canvas.PixelRect();
        if (s.fills) {
            EXPECT_NEAR(pixels.x, 0.0f, 0.5f);
            EXPECT_NEAR(pixels.y, 0.0f, 0.5f);
            EXPECT_NEAR(pixels.width, static_cast<float>(s.width), 0.5f);
            EXPECT_NEAR(pixels.height, static_cast<float>(s.height), 0.5f);
        }

        // In canvas units from the canvas's foot: answer A starts 224 below the top, the panels
        // sit on the middle, answer B reaches down to the foot (above the banner, which raises it).
        const float h = canvas.Size().y;
        auto rect = [&game](const char* path) { return game.Get<engine::LayoutRect>(path).CanvasRect(); };
        const engine::Rect a = rect("GameplayInterface/TopButton");
        const engine::Rect b = rect("GameplayInterface/BotButton");
        const engine::Rect panels = rect("GameplayInterface/RightRect");
        EXPECT_NEAR(a.Max().y, h - 224.0f, 0.5f);
        EXPECT_NEAR(panels.Center().y, h / 2, 0.5f);
        EXPECT_NEAR(panels.height, 360.0f, 0.5f);
        EXPECT_NEAR(a.Min().y - panels.Max().y, 56.0f, 0.5f);
        EXPECT_NEAR(panels.Min().y - b.Max().y, 56.0f, 0.5f);
        // Both cards grow alike with the extra height (B less the banner's raise).
        const float extra = h - 1920.0f;
        EXPECT_NEAR(a.height, 500.0f + extra / 2, 0.5f);
        EXPECT_NEAR(a.width, 984.0f, 0.5f);
        // The banner at the window's foot, and nothing of answer B beneath it.
        engine::AdOverlay overlay = game.Session().AdNetwork()->Overlay();
        ASSERT_EQ(overlay.Banners.size(), 1u);
        const engine::AdRect banner = overlay.Banners.front().Rect;
        const float bannerTop = static_cast<float>(s.height) - banner.Y; // pixels from the foot
        const engine::Rect onScreen =
            game.Get<engine::LayoutRect>("GameplayInterface/BotButton").ScreenRect();
        EXPECT_GE(onScreen.Min().y, bannerTop - 0.5f);
        if (s.fills) {
            EXPECT_LE(onScreen.Min().y, bannerTop + 56.0f * canvas.ScaleFactor() + 0.5f)
                << "answer B stops short of the banner";
        }
    }
}

} // namespace
