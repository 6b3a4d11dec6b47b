// The screen a navigation goes to is laid out and rasterised during the navigation's interval, so
// that its first visible frames only draw; what changes after that is still drawn as it is.
#include "engine/render/sdl/SdlRenderer.h"
#include "game/Interface/SelectorInterface.h"
#include "game/Library/Library.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using app_tests::WholeGame;

namespace {

class ScreenPreparation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_NE(renderer, nullptr);
    }

    // One frame of the game as the window has it: a step of the clock, then the frame drawn.
    void Frame()
    {
        game.Session().Step(WholeGame::Frame);
        game.Session().Draw(*renderer);
    }
    // Draws frames until `screen` is drawn at all; the rasterisations of the frame in which it
    // first is, or -1 when it never was within `limit` seconds.
    long FirstVisibleFrame(const std::string& screen, double limit = 5.0)
    {
        for (double t = 0.0; t < limit; t += WholeGame::Frame) {
            game.Session().Step(WholeGame::Frame);
            const bool visible = game.Alpha(screen) > 0.001f;
            const long before = renderer->Stats().Rasterisations();
            game.Session().Draw(*renderer);
            if (visible)
                return renderer->Stats().Rasterisations() - before;
        }
        return -1;
    }
    // Draws frames until a tap on `path` would press it; false when it never would within `limit`.
    bool FramesUntilClickable(const std::string& path, double limit = 5.0)
    {
        for (double t = 0.0; t < limit; t += WholeGame::Frame) {
            if (game.Clickable(path))
                return true;
            Frame();
        }
        return game.Clickable(path);
    }
    // Taps the pack's row; the rasterisations of the frame the preview first shows in, and whether
    // that frame is the one a renderer that had prepared nothing draws.
    std::pair<long, bool> TapRow(const std::string& packId)
    {
        game.Tap("Pack_" + packId);
        game.Session().Step(WholeGame::Frame);
        EXPECT_GT(game.Alpha("PreviewInterface"), 0.0f);
        const long before = renderer->Stats().Rasterisations();
        game.Session().Draw(*renderer);
        const long rasterised = renderer->Stats().Rasterisations() - before;
        auto fresh = engine::SdlRenderer::CreateOffscreen(540, 960);
        EXPECT_NE(fresh, nullptr);
        if (!fresh)
            return {rasterised, false};
        game.Session().Draw(*fresh);
        return {rasterised, Png(*renderer) == Png(*fresh)};
    }
    std::vector<std::string> PacksInView()
    {
        std::vector<std::string> ids;
        for (Quillmere::Library::Library* pack :
             game.Get<Quillmere::Interface::SelectorInterface>("SelectorInterface").PacksInView())
            ids.push_back(pack->ID());
        return ids;
    }
    // A label of the screen with a text, the first one in the scene's order.
    engine::Label* SomeLabel(const std::string& screen)
    {
        engine::Label* found = nullptr;
        auto visit = [&](auto& self, engine::SceneObject& object) -> void {
            if (found || !object.ActiveInHierarchy())
                return;
            auto* label = object.GetComponent<engine::Label>();
            if (label && !label->Text().empty()) {
                found = label;
                return;
            }
            for (const auto& child : object.Children())
                self(self, *child);
        };
        visit(visit, game.Object(screen));
        return found;
    }
    std::string Png(engine::SdlRenderer& r)
    {
        std::string png;
        EXPECT_TRUE(r.EncodeFrame(png));
        return png;
    }

    WholeGame game;
    std::unique_ptr<engine::SdlRenderer> renderer;
};

TEST_F(ScreenPreparation, theFirstVisibleFramesOfTheTitleAndThePackListRasteriseNothing)
{
    EXPECT_EQ(FirstVisibleFrame("WelcomeInterface"), 0) << "the title was got ready at start";
    game.Session().Draw(*renderer);
    game.Press("WelcomeInterface/Play/PlayButton");
    EXPECT_EQ(FirstVisibleFrame("SelectorInterface"), 0)
        << "the pack list was built and got ready in the gap";
}

// A row opens the preview at once; the preview shows the tapped pack, so it is got ready for the
// rows in view before any is tapped.
TEST_F(ScreenPreparation, aRowTappedTheMomentTheListTakesTapsOpensAPreviewThatOnlyDraws)
{
    ASSERT_TRUE(FramesUntilClickable("WelcomeInterface/Play/PlayButton"));
    game.Tap("WelcomeInterface/Play/PlayButton");
    const std::string top = game.UnlockedPacks().front()->ID();
    ASSERT_TRUE(FramesUntilClickable("Pack_" + top));
    const auto [rasterised, same] = TapRow(top);
    EXPECT_EQ(rasterised, 0) << "the top row's preview was got ready in the gap";
    EXPECT_TRUE(same) << "the preview shows the tapped pack, as drawn from nothing";
}

TEST_F(ScreenPreparation, everyRowInViewOpensAPreviewThatOnlyDrawsAndShowsItsOwnPack)
{
    ASSERT_TRUE(FramesUntilClickable("WelcomeInterface/Play/PlayButton"));
    game.Tap("WelcomeInterface/Play/PlayButton");
    ASSERT_TRUE(FramesUntilClickable("Pack_" + game.UnlockedPacks().front()->ID()));
    for (int i = 0; i < 120; ++i)
        Frame(); // the list idles: every row in view gets its turn
    const std::vector<std::string> rows = PacksInView();
    ASSERT_GE(rows.size(), 3u) << "several rows show at once";
    // The first row last: the preview was last got ready for another pack.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        SCOPED_TRACE(*it);
        const auto [rasterised, same] = TapRow(*it);
        EXPECT_EQ(rasterised, 0);
        EXPECT_TRUE(same) << "the preview shows the tapped pack, as drawn from nothing";
        ASSERT_TRUE(FramesUntilClickable("PreviewInterface/Actions/Close"));
        game.Tap("PreviewInterface/Actions/Close");
        ASSERT_TRUE(FramesUntilClickable("Pack_" + *it));
    }
}

TEST_F(ScreenPreparation, aTextThatChangesWhileTheScreenFadesInIsDrawnAsItIsThen)
{
    game.Press("WelcomeInterface/Play/PlayButton");
    ASSERT_EQ(FirstVisibleFrame("SelectorInterface"), 0);
    Frame();
    engine::Label* label = SomeLabel("SelectorInterface");
    ASSERT_NE(label, nullptr);
    label->SetText("A text nobody prepared");
    // Half-way through the fade and at its end, as a renderer that prepared nothing draws it.
    for (int frames : {10, 30}) {
        SCOPED_TRACE(frames);
        for (int i = 0; i < frames; ++i)
            Frame();
        auto fresh = engine::SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_NE(fresh, nullptr);
        game.Session().Draw(*fresh);
        game.Session().Draw(*renderer);
        EXPECT_TRUE(Png(*renderer) == Png(*fresh)) << "the frame shows what the screen holds now";
    }
}

} // namespace
