#include "app/SceneBuilder.h"

#include "app/Palette.h"
#include "app/Screens/GameplayScreen.h"
#include "app/Screens/ScreenSet.h"
#include "app/Screens/WelcomeScreen.h"
#include "app/UiKit.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutRect.h"
#include "game/Ads/Ads.h"
#include "game/Ads/AdsBannerOffset.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/CameraInterface.h"
#include "game/Interface/MenuInterface.h"
#include "game/Localization/LocalizationService.h"
#include "game/RateApp/RateApp.h"
#include "game/Settings/Settings.h"
#include "game/Web/WebController.h"

namespace app {

namespace {

template <class T> T& Manager(engine::Scene& scene, const std::string& name)
{
    return *scene.CreateObject(name).AddComponent<T>();
}

void BuildManagers(ScreenSet& set)
{
    engine::Scene& scene = *set.scene;
    // The settings come first: everything else reads the language, the switches and the balance.
    Manager<Quillmere::Settings::Settings>(scene, "Settings");
    Manager<LocalizationService>(scene, "LocalizationService");
    auto& web = Manager<Quillmere::Web::WebController>(scene, "WebController");
    web.SetDatabase(set.database);
    set.menu = &Manager<Quillmere::Interface::MenuInterface>(scene, "MenuInterface");
    set.gameplayFlow = &Manager<Quillmere::Gameplay::Gameplay>(scene, "Gameplay");
    set.gameplayFlow->SetMenuInterface(set.menu);
    set.ads = &Manager<Quillmere::Ads::Ads>(scene, "Ads");
    set.rateApp = &Manager<Quillmere::RateApp::RateApp>(scene, "RateApp");
}

void BuildCamera(ScreenSet& set)
{
    engine::SceneObject& object = set.scene->CreateObject("Camera");
    set.camera = object.AddComponent<engine::Camera>();
    set.camera->SetBackgroundColor(Palette::Night);
    set.cameraInterface = object.AddComponent<Quillmere::Interface::CameraInterface>();
    set.cameraInterface->SetCamera(set.camera);
    set.cameraInterface->SetWelcomeColor(Palette::Night);
    set.cameraInterface->SetGameplayColor(Palette::Hex(0x23213A));
}

void BuildBannerOffset(ScreenSet& set, const std::vector<engine::LayoutRect*>& targets)
{
    auto* offset = set.canvasRoot->AddComponent<Quillmere::Ads::AdsBannerOffset>();
    offset->SetTargets(targets);
    offset->SetCanvas(set.canvasRoot->GetComponent<engine::LayoutRect>());
    offset->SetCanvasScaler(set.canvasRoot->GetComponent<engine::CanvasScaler>());
    offset->SetCamera(set.camera);
    set.bannerOffset = offset;
    set.ads->Banner().SetOffset(offset);
}

} // namespace

SceneRefs SceneBuilder::Build(engine::Scene& scene, Quillmere::Library::Database* database)
{
    ScreenSet set;
    set.scene = &scene;
    set.database = database;
    BuildCamera(set);
    BuildManagers(set);
    set.canvas = &engine::Canvas::Create(scene, "Canvas");
    set.canvasRoot = &set.canvas->Object();

    // Back to front: the title, the menus, the game, then what opens over everything.
    BuildWelcomeScreen(set);
    BuildGameplayScreen(set);

    LinkWelcomeScreen(set);
    LinkGameplayScreen(set);
    set.menu->SetCamera(set.cameraInterface);

    std::vector<engine::LayoutRect*> bannerTargets;
    BuildBannerOffset(set, bannerTargets);

    SceneRefs refs;
    refs.canvas = set.canvas;
    refs.camera = set.camera;
    return refs;
}

} // namespace app
