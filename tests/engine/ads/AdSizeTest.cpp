#include "engine/ads/AdSize.h"
#include "engine/ads/AdRequest.h"
#include "engine/ads/TestAdsMode.h"

#include <gtest/gtest.h>

using engine::AdSize;
using engine::PixelSize;
using engine::ScreenMetrics;

TEST(AdSize, AnAnchoredAdaptiveBannerFillsTheWidthAndDerivesItsHeight)
{
    struct Case
    {
        ScreenMetrics screen;
        PixelSize expected;
    };
    const Case cases[] = {
        // A 1080-pixel-wide phone gets about 168 pixels at any usual density: 1080 / 6.4 = 168.75.
        {{1080, 1920, 3.0f}, {1080, 168}},   // 360 dp wide -> 56 dp
        {{1080, 1920, 2.625f}, {1080, 168}}, // 411 dp wide -> 64 dp
        {{1080, 2400, 2.0f}, {1080, 168}},   // 540 dp wide -> 84 dp
        // At density 1 the same pixels are 1080 dp: the height stops at 90 dp.
        {{1080, 1920, 1.0f}, {1080, 90}},
        // Narrow screens stop at 50 dp.
        {{480, 800, 1.5f}, {480, 75}},   // 320 dp wide -> 50 dp
        {{240, 320, 1.0f}, {240, 50}},   // 240 dp wide -> 37.5, raised to 50
        {{720, 1280, 2.0f}, {720, 112}}, // 360 dp wide -> 56 dp
        {{540, 960, 1.0f}, {540, 84}},   // the desktop window at density 1
        // Landscape: the full width would ask for 100 dp, but 15% of 360 dp of height is 54 dp.
        {{1920, 1080, 3.0f}, {1920, 162}},
        // A very flat screen still gets the 50 dp minimum.
        {{1920, 300, 1.0f}, {1920, 50}},
        // A density of 0 counts as 1.
        {{1080, 1920, 0.0f}, {1080, 90}},
    };
    const AdSize adaptive = AdSize::CurrentOrientationAnchoredAdaptive(AdSize::FullWidth);
    for (const auto& c : cases)
        EXPECT_EQ(adaptive.PixelsOn(c.screen), c.expected)
            << c.screen.WidthPixels << "x" << c.screen.HeightPixels << " @" << c.screen.Density;
}

TEST(AdSize, AnAdaptiveBannerOfAGivenWidthIsAtMostTheScreenWide)
{
    const ScreenMetrics phone{1080, 1920, 3.0f};
    const AdSize narrow = AdSize::CurrentOrientationAnchoredAdaptive(320);
    EXPECT_FALSE(narrow.IsFullWidth());
    EXPECT_EQ(narrow.PixelsOn(phone), (PixelSize{960, 150})); // 320 dp -> 50 dp
    const AdSize wide = AdSize::CurrentOrientationAnchoredAdaptive(2000);
    EXPECT_EQ(wide.PixelsOn(phone), (PixelSize{1080, 168}));
}

TEST(AdSize, AFixedSizeIsScaledByTheDensityOnly)
{
    EXPECT_EQ(AdSize::Banner().PixelsOn({1080, 1920, 3.0f}), (PixelSize{960, 150}));
    EXPECT_EQ(AdSize::Banner().PixelsOn({1920, 1080, 1.5f}), (PixelSize{480, 75}));
    EXPECT_FALSE(AdSize::Banner().IsAnchoredAdaptive());
    EXPECT_EQ(AdSize::Banner().HeightDp(), 50);
}

TEST(AdSize, AdaptiveHeightFormula)
{
    EXPECT_EQ(AdSize::AnchoredAdaptiveHeightDp(360.0f, 640.0f), 56);
    EXPECT_EQ(AdSize::AnchoredAdaptiveHeightDp(0.0f, 640.0f), 50);
    EXPECT_EQ(AdSize::AnchoredAdaptiveHeightDp(10000.0f, 10000.0f), 90);
    EXPECT_EQ(AdSize::AnchoredAdaptiveHeightDp(640.0f, 400.0f), 60);
}

TEST(AdRequest, TestDevicesAreCarriedExactlyAndInOrder)
{
    const engine::AdRequest request = engine::AdRequest::Builder()
                                          .AddTestDevice(std::string(engine::AdRequest::SimulatorDevice))
                                          .AddTestDevice("0123456789ABCDEF0123456789ABCDEF")
                                          .AddTestDevice("FEDCBA9876543210FEDCBA9876543210")
                                          .Build();
    EXPECT_EQ(request.TestDevices(),
              (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF",
                                        "FEDCBA9876543210FEDCBA9876543210"}));
    EXPECT_TRUE(request.IsTestDevice("SIMULATOR"));
    EXPECT_FALSE(request.IsTestDevice("simulator"));
    EXPECT_TRUE(engine::AdRequest::Builder().Build().TestDevices().empty());
}

TEST(AdRequest, ABuilderCanBeBuiltFromMoreThanOnceAndRequestsStayAsBuilt)
{
    engine::AdRequest::Builder builder;
    builder.AddTestDevice("A");
    const engine::AdRequest first = builder.Build();
    builder.AddTestDevice("B").AddTestDevice("A");
    EXPECT_EQ(first.TestDevices(), std::vector<std::string>{"A"});
    EXPECT_EQ(builder.Build().TestDevices(), (std::vector<std::string>{"A", "B", "A"}));
}

TEST(TestAdsMode, CommandLineNames)
{
    EXPECT_EQ(engine::ParseTestAdsMode("test"), engine::TestAdsMode::Test);
    EXPECT_EQ(engine::ParseTestAdsMode("fail"), engine::TestAdsMode::Fail);
    EXPECT_EQ(engine::ParseTestAdsMode("never"), engine::TestAdsMode::Never);
    for (const char* bad : {"", "Test", "fails", " never"})
        EXPECT_FALSE(engine::ParseTestAdsMode(bad).has_value()) << bad;
    EXPECT_EQ(engine::TestAdsModeName(engine::TestAdsMode::Never), "never");
}
