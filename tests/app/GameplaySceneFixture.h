#pragma once

#include "BuildSettings.h"
#include "app/Screens/GameplayScreen.h"
#include "app/Screens/ScreenSet.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRect.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/HeaderPreview.h"
#include "game/Interface/MenuInterface.h"
#include "game/Library/ContentLoader.h"
#include "game/Library/Database.h"
#include "game/Web/WebController.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace app_tests {

// The gameplay screen as the scene builder lays it out, on a headless run with a 1080 × 1920
// display, the shipped resources (icons, message tables) and the test fixture's catalogue. Votes
// go to `serviceUrl`; nothing else of the scene exists unless a test adds it.
class GameplayScene
{
public:
    explicit GameplayScene(const std::string& serviceUrl) : m_PreviousRoot(engine::Resources::Root())
    {
        const char* env = std::getenv("DUALMIND_ASSETS");
        engine::Resources::SetRoot(std::string(env && *env ? env : BuildSettings::AssetsDir) + "/Resources");
        Quillmere::Web::WebController::SetServiceBaseLinkOverride(serviceUrl);

        set.scene = &run.Scene();
        set.canvas = &canvas;
        set.canvasRoot = &canvas.Object();
        engine::SceneObject& flowObject = run.Scene().CreateObject("Gameplay");
        set.gameplayFlow = flowObject.AddComponent<Quillmere::Gameplay::Gameplay>();
        set.menu =
            run.Scene().CreateObject("MenuInterface").AddComponent<Quillmere::Interface::MenuInterface>();
        app::BuildGameplayScreen(set);
        set.menu->SetGameplay(set.gameplay);
        app::LinkGameplayScreen(set);

        auto loaded = Quillmere::Library::ContentLoader::LoadCatalogue(std::string(DUALMIND_TEST_DATA) +
                                                                       "/content/good/catalogue.json");
        EXPECT_FALSE(loaded.HasErrors());
        database = std::move(loaded.database);
        // Each pack's own record only: the catalogue's load would also fetch the world's votes.
        for (const auto& pack : database->Libraries())
            pack->Load();
        run.Step(0.0); // starts the components: key-bound labels show their texts
        // Navigation opens on the title screen by hiding the others; let those fades end.
        run.Advance(1.0);
    }
    // The service address stays overridden: the next run's tests set their own.
    ~GameplayScene() { engine::Resources::SetRoot(m_PreviousRoot); }

    Quillmere::Library::Library& Pack(const std::string& id) const
    {
        for (const auto& p : database->Libraries())
            if (p->ID() == id)
                return *p;
        throw std::runtime_error("no pack " + id);
    }
    engine::SceneObject& Object(const std::string& path) const
    {
        engine::SceneObject* object = set.gameplay->Object().Find(path);
        if (!object)
            throw std::runtime_error("no object GameplayInterface/" + path);
        return *object;
    }
    // The centre of an object of the screen, in screen points.
    engine::Vector2 CentreOf(const std::string& path) const
    {
        return Object(path).GetComponent<engine::LayoutRect>()->ScreenRect().Center();
    }

    testing_support::HeadlessRun run;
    engine::Canvas& canvas = engine::Canvas::Create(run.Scene(), "Canvas");
    app::ScreenSet set;
    std::unique_ptr<Quillmere::Library::Database> database;

private:
    std::string m_PreviousRoot;
};

} // namespace app_tests
