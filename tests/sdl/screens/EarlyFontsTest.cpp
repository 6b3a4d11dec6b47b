// The faces the screens draw in are found before any screen asks for them: the first name a
// process resolves loads fontconfig's whole configuration, which in a frame would cost several
// milliseconds of it.
#include "app/EarlyFonts.h"
#include "engine/core/SceneObject.h"
#include "engine/render/sdl/FontLibrary.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/ui/Label.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using app_tests::WholeGame;

namespace {

TEST(EarlyFonts, EveryFaceOfAPackPlayedThroughAndOfEveryLabelIsResolvedAhead)
{
    app::EarlyFonts::Resolve();
    const std::size_t ahead = engine::FontLibrary::NamesResolved();

    WholeGame game;
    auto renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    // Each screen of a pack's pass drawn once it has faded in: the rich texts' own faces (the
    // preview's and the results' retro lines) are only named when they are laid out.
    auto draw = [&](const char* where) {
        game.Session().Draw(*renderer);
        EXPECT_EQ(engine::FontLibrary::NamesResolved(), ahead) << "a face first named on " << where;
    };
    game.Settle();
    draw("the title");
    game.OpenPackList();
    draw("the pack list");
    Quillmere::Library::Library* pack = game.UnlockedPacks().front();
    WholeGame::AnswerAllButOne(*pack);
    game.OpenPreview(pack->ID());
    draw("the preview");
    for (const char* action : {"PreviewInterface/Actions/Continue", "PreviewInterface/Actions/Start"})
        if (game.Find(action) && game.Find(action)->ActiveInHierarchy()) {
            game.Press(action);
            break;
        }
    game.RunUntil([&] { return game.Alpha("GameplayInterface") >= 1.0f; });
    draw("a round");
    game.Press("GameplayInterface/TopButton");
    game.Settle();
    draw("a revealed round");
    game.Press("GameplayInterface/TopButton");
    ASSERT_TRUE(game.RunUntil([&] { return game.Clickable("HeaderPreview/CollectButton"); }));
    draw("the results");

    // Every label of every screen, shown or not, as the renderer names its face.
    auto visit = [&](auto& self, engine::SceneObject& object) -> void {
        if (auto* label = object.GetComponent<engine::Label>())
            engine::FontLibrary::ResolveFile(label->FontName());
        for (const auto& child : object.Children())
            self(self, *child);
    };
    for (const auto& root : game.Scene().Roots())
        visit(visit, *root);
    EXPECT_EQ(engine::FontLibrary::NamesResolved(), ahead) << "a label names a face not found ahead";
}

} // namespace
