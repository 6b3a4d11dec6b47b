// The gameplay screen drawn as the player sees it: a revealed round and the results banner, each
// written to a PNG in the build folder for a look, with a few pixels checked where the layout
// puts its colours.
#include "app/DrawStyle.h"
#include "app/Palette.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "tests/app/GameplaySceneFixture.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using app_tests::GameplayScene;
using Quillmere::Library::Library;

namespace {

// Output pixels of a 540 × 960 frame: half the canvas's units.
struct Probe
{
    int x;
    int y; // from the top
};

bool Near(const engine::Pixel& p, engine::Color c, int tolerance = 6)
{
    auto channel = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return std::abs(p.r - channel(c.r)) <= tolerance && std::abs(p.g - channel(c.g)) <= tolerance &&
           std::abs(p.b - channel(c.b)) <= tolerance;
}

std::string Describe(const engine::Pixel& p)
{
    return "rgb(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

class GameplayScreenRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_NE(renderer, nullptr);
    }
    void Draw(const std::string& file)
    {
        engine::SceneDrawer::Draw(scene.run.Scene(), *renderer, app::DrawStyle());
        EXPECT_TRUE(renderer->SavePng(std::string(DUALMIND_BINARY_DIR) + "/" + file));
    }
    engine::Pixel At(Probe p) { return renderer->ReadPixel(p.x, p.y); }

    testing_support::LoopbackServer server;
    GameplayScene scene{server.BaseUrl()};
    std::unique_ptr<engine::SdlRenderer> renderer;
};

TEST_F(GameplayScreenRender, ARevealedRoundShowsTheSplitTheChosenTabAndThePackIcon)
{
    Library& pack = scene.Pack("L-first");
    pack.SetIcon("Icons/Packs/animals");
    scene.set.gameplay->Show(&pack, false);
    scene.run.Advance(2.5);
    Draw("gameplay-deciding.png");
    // Tea (A) 10, Coffee (B) 20: the player sides with the majority.
    scene.set.gameplayFlow->GiveAnswer(false);
    scene.run.Advance(2.5);
    Draw("gameplay-revealed.png");

    // B has more votes, so the boundary sits 40 units (20 pixels) right of the middle: just left
    // of it is answer B's panel, just right of it answer A's. The panels span 390..570 pixels down.
    EXPECT_TRUE(Near(At({287, 405}), app::Palette::Teal)) << Describe(At({287, 405}));
    EXPECT_TRUE(Near(At({293, 405}), app::Palette::Coral)) << Describe(At({293, 405}));
    EXPECT_TRUE(Near(At({40, 405}), app::Palette::Teal)) << Describe(At({40, 405}));
    // The chosen tab on answer B's top edge is lit; the one on answer A's bottom edge is not.
    EXPECT_TRUE(Near(At({356, 598}), app::Palette::Cream)) << Describe(At({356, 598}));
    EXPECT_FALSE(Near(At({356, 362}), app::Palette::Cream)) << Describe(At({356, 362}));
    EXPECT_EQ(scene.set.gameplay->Object()
                  .Find("LeftRect/LeftStatRect/LeftStatGroup/LeftStatTextRect/LeftStatText")
                  ->GetComponent<engine::Label>()
                  ->Text(),
              "68%\n21 votes");
}

TEST_F(GameplayScreenRender, TheResultsBannerShowsTheColouredHeaderOverTheLastRound)
{
    Library& pack = scene.Pack("L-first");
    pack.SetIcon("Icons/Packs/animals");
    scene.set.gameplay->Show(&pack, false);
    for (bool a : {false, true, true}) {
        scene.run.Advance(2.5);
        scene.set.gameplayFlow->GiveAnswer(a);
        scene.run.Advance(2.5);
        scene.set.gameplayFlow->GiveAnswer(a); // the tap that moves on
    }
    scene.run.Advance(1.0);
    ASSERT_EQ(scene.set.header->Group()->Alpha(), 1.0f);
    Draw("gameplay-results.png");

    // The collect button is gold across the card; beside the card the shade dims answer B's panel.
    EXPECT_TRUE(Near(At({420, 610}), app::Palette::Gold)) << Describe(At({420, 610}));
    const engine::Color shade = app::Palette::Shade;
    const engine::Color teal = app::Palette::Teal;
    auto blend = [&](float over, float under) { return over * shade.a + under * (1.0f - shade.a); };
    const engine::Color dimmed{blend(shade.r, teal.r), blend(shade.g, teal.g), blend(shade.b, teal.b), 1.0f};
    EXPECT_TRUE(Near(At({28, 405}), dimmed)) << Describe(At({28, 405}));
}

} // namespace
