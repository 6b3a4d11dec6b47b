#include "tests/game/Ads/AdsScene.h"

#include "engine/ui/Display.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using ads_tests::AdsScene;
using ads_tests::Offsets;
using Quillmere::Ads::AdsBannerOffset;

namespace {

// The values of a diagnostic entry, one per line, each written after its label as "label: value".
std::vector<double> EntryValues(const std::string& entry)
{
    std::vector<double> values;
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.rfind(": ");
        values.push_back(colon == std::string::npos ? -99999.0 : std::stod(line.substr(colon + 2)));
    }
    return values;
}

// The layout raised by a banner of the given height in pixels, as the banner unit shifts it.
Offsets Raised(const Offsets& start, float by)
{
    return {{start.min.x, start.min.y + by}, start.max};
}

class AdsBannerOffsetTest : public ::testing::Test
{
protected:
    AdsScene scene;
    const Offsets panel = Offsets::Of(*scene.bottomPanel);
    const Offsets buttons = Offsets::Of(*scene.buttons);
};

} // namespace

TEST_F(AdsBannerOffsetTest, BeforeTheComponentHasStartedShiftAndResetDoNothing)
{
    scene.offset->Shift({1080.0f, 150.0f, 10.0f});
    EXPECT_TRUE(scene.InfoLines().empty()) << "not even the log entry";
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), panel);
    EXPECT_FALSE(scene.offset->CurrentShift());

    scene.bottomPanel->SetOffsetMin({0.0f, 300.0f});
    scene.offset->ResetTargetOffsets();
    EXPECT_FLOAT_EQ(scene.bottomPanel->OffsetMin().y, 300.0f);
}

TEST_F(AdsBannerOffsetTest, TheWorkedExampleRaisesEveryBottomEdgeBy150AndLogsSixLines)
{
    // Both cameras the same, a 1080×1920 screen, a canvas 1920 high with its pivot at the centre, a
    // reference height of 1920 and a banner 150 pixels high.
    scene.Start();
    ASSERT_EQ(engine::Camera::Main(), scene.camera);
    ASSERT_FLOAT_EQ(scene.canvas.Size().y, 1920.0f);
    scene.ClearLog();

    scene.offset->Shift({1080.0f, 150.0f, 10.0f});
    const auto lines = scene.InfoLines();
    ASSERT_EQ(lines.size(), 1u) << "one entry";
    // Banner height in pixels, reference height, banner height again, height in world units (a
    // pixel-aligned camera), height in canvas units (from the centre: 150 − 960) and offsetY.
    const std::vector<double> values = EntryValues(lines[0]);
    ASSERT_EQ(values.size(), 6u) << lines[0];
    const double expected[] = {150.0, 1920.0, 150.0, 150.0, -810.0, 150.0};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-3) << "line " << i + 1 << " of\n" << lines[0];

    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), Raised(panel, 150.0f));
    EXPECT_EQ(Offsets::Of(*scene.buttons), Raised(buttons, 150.0f));
}

TEST_F(AdsBannerOffsetTest, OnACanvasAsHighAsTheReferenceTheShiftIsTheBannerHeightInCanvasUnits)
{
    struct Case
    {
        const char* name;
        int displayWidth, displayHeight;
        bool pixelAlignedCamera;
        float bannerHeight;
        float expectedShift;
    };
    const Case cases[] = {
        {"the 1080×1920 screen", 1080, 1920, true, 168.0f, 168.0f},
        {"the default 540×960 window: half-size pixels", 540, 960, true, 84.0f, 168.0f},
        {"a 720×1280 phone", 720, 1280, true, 112.0f, 168.0f},
        {"a camera whose world units are not pixels", 1080, 1920, false, 150.0f, 150.0f},
    };
    scene.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Display::Of(scene.run.Engine()).SetSize(c.displayWidth, c.displayHeight);
        scene.camera->SetPixelAligned(c.pixelAlignedCamera);
        scene.camera->SetOrthographicSize(5.0f);
        scene.offset->Shift({static_cast<float>(c.displayWidth), c.bannerHeight, 10.0f});
        EXPECT_EQ(Offsets::Of(*scene.bottomPanel), Raised(panel, c.expectedShift));
        EXPECT_EQ(Offsets::Of(*scene.buttons), Raised(buttons, c.expectedShift));
    }
}

TEST_F(AdsBannerOffsetTest, ASecondShiftReplacesTheFirstAndResetRestoresEveryOffset)
{
    scene.Start();
    scene.offset->Shift({1080.0f, 150.0f, 10.0f});
    scene.offset->Shift({1080.0f, 90.0f, 10.0f});
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), Raised(panel, 90.0f));
    EXPECT_EQ(Offsets::Of(*scene.buttons), Raised(buttons, 90.0f));

    // Whatever moved meanwhile, the maximum offsets included, goes back to how it was at start.
    scene.bottomPanel->SetOffsetMax({-50.0f, -70.0f});
    scene.buttons->SetOffsetMin({0.0f, 0.0f});
    scene.offset->ResetTargetOffsets();
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), panel);
    EXPECT_EQ(Offsets::Of(*scene.buttons), buttons);
    EXPECT_FALSE(scene.offset->CurrentShift());
}

TEST_F(AdsBannerOffsetTest, WithNoTargetsAShiftOnlyWritesTheLogEntry)
{
    auto* lone = scene.run.Scene().CreateObject("LoneOffset").AddComponent<AdsBannerOffset>();
    lone->SetCanvas(scene.canvas.Object().GetComponent<engine::LayoutRect>());
    lone->SetCanvasScaler(scene.canvas.Object().GetComponent<engine::CanvasScaler>());
    lone->SetCamera(scene.camera);
    scene.Start();
    scene.ClearLog();

    lone->Shift({1080.0f, 150.0f, 10.0f});
    const auto lines = scene.InfoLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(EntryValues(lines[0]).size(), 6u);
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), panel);
    lone->ResetTargetOffsets();
    EXPECT_EQ(Offsets::Of(*scene.bottomPanel), panel);
}
