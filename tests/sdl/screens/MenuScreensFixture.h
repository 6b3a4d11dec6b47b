/*
 * Builds a working set of menu screens around a small catalogue and gives tests the means to tap,
 * read and draw them. Build creates the engine run, the packs, the managers and the screens, and
 * links them through one shared ScreenSet; everything else relies on it having been called. Tests
 * then advance time, tap objects by path and read labels, or call Render and look at single pixels
 * afterwards. Calling Build again replaces the scene, so pointers taken from the earlier one must
 * be dropped.
 */
#pragma once

// The menu screens as the scene layout builds them, on a headless engine with a fixture
// catalogue, drawn offscreen at the default window size (540 × 960, half the canvas).
#include "BuildSettings.h"
#include "app/DrawStyle.h"
#include "app/Palette.h"
#include "app/Screens/CoinsScreen.h"
#include "app/Screens/PreviewScreen.h"
#include "app/Screens/RateScreen.h"
#include "app/Screens/ScreenSet.h"
#include "app/Screens/SelectorScreen.h"
#include "app/Screens/SettingsScreen.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/UiInput.h"
#include "game/Common/SoundController.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/CameraInterface.h"
#include "game/Interface/CoinsInterface.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/PreviewInterface.h"
#include "game/Interface/RateAppInterface.h"
#include "game/Interface/SelectorInterface.h"
#include "game/Interface/SettingsInterface.h"
#include "game/Library/Database.h"
#include "game/Library/Library.h"
#include "game/Localization/UILocalization.h"
#include "game/RateApp/RateApp.h"
#include "game/Settings/Settings.h"
#include "tests/sdl/render/RenderFixture.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef DUALMIND_BINARY_DIR
// Without a folder from the build, pictures go below the working directory.
#define DUALMIND_BINARY_DIR "."
#endif

namespace screen_tests {

using namespace Quillmere::Interface;
using Quillmere::Library::Library;
using Quillmere::Library::LibraryAlias;
using Quillmere::Library::Requirements;
using Quillmere::Library::Rounds::Round;
using Quillmere::Library::Rounds::RoundStatistics;
using Quillmere::Settings::Settings;

// The plan from which one pack is made. The catalogue fills it by position, so the order of the
// fields must match the order of the values there.
struct PackPlan
{
    std::string id;
    // Completes the path of the picture and also goes into the round ids, so two packs sharing an
    // icon would share round ids.
    std::string icon;
    std::string english;
    std::string russian;
    // Independent of the price: the family pack costs 80 and still starts unlocked.
    bool unlocked;
    int price;
    bool ads;
    int total;
    // Must not exceed total, because Build marks that many rounds from the front of the pack.
    // Equal numbers, such as 17 of 17, make a finished pack.
    int answered;
};

// Ten packs in the shipped catalogue's spirit: free ones in progress or finished, priced ones,
// one for an advertisement only.
inline std::vector<PackPlan> FixtureCatalogue()
{
    return {
        {"L-everyday", "everyday", "Everyday Life", "Повседневность", true, 0, false, 18, 7},
        {"L-food", "food", "Food & Drink", "Еда и напитки", true, 0, false, 17, 17},
        {"L-travel", "travel", "Travel", "Путешествия", false, 50, true, 18, 0},
        {"L-work", "work", "Work & Study", "Работа и учёба", false, 60, false, 17, 0},
        {"L-superpowers", "superpowers", "Superpowers", "Суперспособности", false, 75, true, 21, 0},
        {"L-family", "family", "Friends & Family", "Друзья и семья", true, 80, true, 17, 0},
        {"L-animals", "animals", "Animals", "Животные", false, 0, true, 22, 0},
        {"L-future", "future", "Future & Technology", "Будущее и технологии", false, 100, true, 18, 0},
        {"L-money", "money", "Money", "Деньги", false, 150, false, 11, 0},
        {"L-impossible", "impossible", "Impossible Choices", "Невозможный выбор", false, 200, false, 20, 0},
    };
}

// Makes the pack in its starting state, with no round answered; Build applies the answered count
// later.
inline std::unique_ptr<Library> MakePack(const PackPlan& plan)
{
    auto pack = std::make_unique<Library>();
    pack->SetID(plan.id);
    pack->SetIcon("Icons/Packs/" + plan.icon);
    pack->SetAliases({LibraryAlias(engine::LanguageId::English, plan.english,
                                   "Which of two things you would both love do you pick? A pack of " +
                                       std::to_string(plan.total) + " dilemmas about " + plan.english + "."),
                      LibraryAlias(engine::LanguageId::Russian, plan.russian,
                                   "Два варианта, и оба хороши. " + std::to_string(plan.total) +
                                       " дилемм на тему «" + plan.russian + "».")});
    pack->SetUnlockedByDefault(plan.unlocked);
    pack->SetRequirements(Requirements(plan.price, plan.ads));
    std::vector<std::unique_ptr<Round>> rounds;
    for (int i = 0; i < plan.total; ++i) {
        // Numbers start at 1, so the food pack holds R-food-1 to R-food-17. The statistics object
        // is made with the same id as its round.
        std::string id = "R-" + plan.icon + "-" + std::to_string(i + 1);
        auto round = std::make_unique<Round>(id);
        round->SetStatistics(std::make_shared<RoundStatistics>(id));
        rounds.push_back(std::move(round));
    }
    pack->SetRounds(std::move(rounds));
    return pack;
}

using testing_support::ShippedResources;

// The scene of the menu screens; tests and benchmarks build it the same way.
class MenuScreens
{
public:
    MenuScreens() = default;
    // The URL opener holds the address of this object, so a copy would leave it pointing at the
    // original.
    MenuScreens(const MenuScreens&) = delete;
    MenuScreens& operator=(const MenuScreens&) = delete;
    // The opener outlives this object unless it is cleared, and its captured pointer would then
    // dangle.
    ~MenuScreens() { engine::Application::SetUrlOpener(nullptr); }

    // Builds the scene; the catalogue's packs take their states once the scene has started.
    void Build(engine::LanguageId language = engine::LanguageId::English,
               std::vector<PackPlan> catalogue = FixtureCatalogue())
    {
        // One run at a time: the old one's teardown must not land in the new one.
        set = {};
        renderer.reset();
        // Assigning the new run alone would construct it before the old one is destroyed, hence
        // the separate reset.
        run.reset();
        run = std::make_unique<testing_support::HeadlessRun>(language);
        // The recorder belongs to the fixture and not to the run, so what it has recorded can be
        // read after the engine is gone and carries over into the next Build.
        run->Engine().SetService<engine::AudioBackend>(audio);
        engine::Application::SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
        engine::Scene& scene = run->Scene();

        std::vector<std::unique_ptr<Library>> packs;
        for (const auto& plan : catalogue)
            packs.push_back(MakePack(plan));
        // The packs are handed over in catalogue order, which the loop at the end of Build depends
        // on.
        database.SetLibraries(std::move(packs));

        auto& cameraObject = scene.CreateObject("Camera");
        camera = cameraObject.AddComponent<engine::Camera>();
        camera->SetBackgroundColor(app::Palette::Night);
        cameraInterface = cameraObject.AddComponent<CameraInterface>();
        cameraInterface->SetCamera(camera);
        cameraInterface->SetWelcomeColor(app::Palette::Night);
        cameraInterface->SetGameplayColor(app::Palette::Night);

        auto& managers = scene.CreateObject("Managers");
        menu = managers.AddComponent<MenuInterface>();
        flow = managers.AddComponent<Quillmere::Gameplay::Gameplay>();
        auto& soundObject = scene.CreateObject("SoundController");
        auto* music = soundObject.AddComponent<engine::AudioSource>();
        auto* effects = soundObject.AddComponent<engine::AudioSource>();
        sound = soundObject.AddComponent<SoundController>();
        sound->SetMusicSource(music);
        sound->SetEfxSource(effects);
        sound->SetButtonSounds({engine::AudioClip("Sounds/Button_1")});

        engine::Canvas& canvas = engine::Canvas::Create(scene, "Canvas");
        // The set was emptied above. The parts the screens share are filled in here, before the
        // first builder reads them.
        set.scene = &scene;
        set.canvas = &canvas;
        set.canvasRoot = &canvas.Object();
        set.camera = camera;
        set.database = &database;
        set.menu = menu;
        set.cameraInterface = cameraInterface;
        set.gameplayFlow = flow;
        set.rateApp = Quillmere::RateApp::RateApp::Instance();
        set.sound = sound;

        app::BuildSelectorScreen(set);
        app::BuildPreviewScreen(set);
        // A bare gameplay screen, so that starting a pack has somewhere to go.
        auto& gameplayRect = engine::LayoutRect::Create(canvas.Object(), "GameplayInterface");
        // Fully transparent, not interactable and not blocking input, so this layer, created after
        // two of the screens, neither shows nor swallows their taps.
        auto* gameplayGroup = gameplayRect.Object().AddComponent<engine::CanvasGroup>();
        gameplayGroup->SetAlpha(0.0f);
        gameplayGroup->SetInteractable(false);
        gameplayGroup->SetBlocksInput(false);
        set.gameplay = gameplayRect.Object().AddComponent<GameplayInterface>();
        set.gameplay->SetGroup(gameplayGroup);
        set.gameplay->SetGameplay(flow);
        // The flow and its screen point at each other, so the second half of the link has to wait
        // until both exist.
        flow->SetInterface(set.gameplay);
        flow->SetMenuInterface(menu);
        app::BuildSettingsScreen(set);
        app::BuildCoinsScreen(set);
        app::BuildRateScreen(set);
        // Linking starts only when all the screens are built, since a screen may refer to one that
        // is built after it.
        app::LinkSelectorScreen(set);
        app::LinkPreviewScreen(set);
        app::LinkSettingsScreen(set);
        app::LinkCoinsScreen(set);
        app::LinkRateScreen(set);

        // The builders put the screens into the set, so the menu can take them only now; before
        // that these pointers were null.
        menu->SetSelector(set.selector);
        menu->SetPreview(set.preview);
        menu->SetSettings(set.settings);
        menu->SetGameplay(set.gameplay);
        menu->SetCamera(cameraInterface);

        // The first step starts the scene's components. The answered marks below are set after it
        // and so are not part of what the components start with.
        run->Step();
        // Pairs each plan with the pack at the same index. For the everyday pack the inner loop
        // marks rounds 0 to 6 of its 18.
        for (size_t i = 0; i < catalogue.size(); ++i) {
            Library& pack = *database.Libraries()[i];
            for (int r = 0; r < catalogue[i].answered; ++r)
                pack.Rounds()[static_cast<size_t>(r)]->SetIsAnswered(true);
        }
    }

    void Advance(double seconds) { run->Advance(seconds); }
    // Paths are given relative to the canvas, so "SelectorInterface" looks up
    // "Canvas/SelectorInterface".
    engine::SceneObject* Find(const std::string& path) const { return run->Scene().Find("Canvas/" + path); }
    // Taps the centre of the object at the path, exactly as a mouse would.
    engine::TapResult Tap(const std::string& path)
    {
        engine::SceneObject* object = Find(path);
        EXPECT_NE(object, nullptr) << path;
        // The expectation above records the failure without stopping, so the missing object must
        // be caught before it is used.
        if (!object)
            return {};
        // Layout runs first so that the tap lands where the object is now, not where it was before
        // the last change.
        set.canvas->Layout();
        engine::Vector2 centre = object->GetComponent<engine::LayoutRect>()->ScreenRect().Center();
        engine::TapResult result = engine::UiInput::Tap(run->Scene(), centre);
        // A tap that reaches no button fails here with the path, even if the caller ignores the
        // result.
        EXPECT_TRUE(result.Clicked()) << path;
        return result;
    }
    std::string Text(const std::string& path) const
    {
        engine::SceneObject* object = Find(path);
        auto* label = object ? object->GetComponent<engine::Label>() : nullptr;
        // A missing object or label gives a text naming the path instead of a crash, so a failed
        // comparison shows what was looked for.
        return label ? label->PlainText() : std::string("<no label at " + path + ">");
    }

    // Draws the frame and writes it to the build folder; the pixels stay readable.
    void Render(const std::string& name)
    {
        // Created on the first drawing and kept until the next Build, so tests that never draw
        // need no renderer.
        if (!renderer)
            renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_NE(renderer, nullptr);
        engine::SceneDrawer::Draw(run->Scene(), *renderer, app::DrawStyle());
        std::filesystem::create_directories(std::string(DUALMIND_BINARY_DIR) + "/screens");
        EXPECT_TRUE(renderer->SavePng(std::string(DUALMIND_BINARY_DIR) + "/screens/" + name + ".png"));
    }
    // The pixel of the output at a canvas point (canvas units from the top-left corner).
    engine::Pixel At(float canvasX, float canvasYFromTop)
    {
        // Halves the coordinates because the output is half the canvas in each direction: canvas
        // point (540, 300) reads pixel (270, 150). Fractions are cut off. Render must have been
        // called since the last Build, as the renderer does not exist before that.
        return renderer->ReadPixel(static_cast<int>(canvasX * 0.5f), static_cast<int>(canvasYFromTop * 0.5f));
    }
    static bool Near(const engine::Pixel& p, engine::Color c, int tolerance = 6)
    {
        // Brings each channel from 0..1 to 0..255, rounding to the nearest: 0.5 becomes 127.5 +
        // 0.5 = 128. Alpha is not compared.
        return render_tests::Near(p, static_cast<int>(c.r * 255.0f + 0.5f),
                                  static_cast<int>(c.g * 255.0f + 0.5f),
                                  static_cast<int>(c.b * 255.0f + 0.5f), tolerance);
    }
    Library& Pack(const std::string& id)
    {
        for (const auto& pack : database.Libraries())
            if (pack->ID() == id)
                return *pack;
        // A reference cannot stand for "not found", so an unknown id throws.
        throw std::runtime_error("no pack " + id);
    }

    // Declared first and therefore destroyed last, after the run and everything else in this
    // object.
    ShippedResources resources;
    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
    std::unique_ptr<testing_support::HeadlessRun> run;
    Quillmere::Library::Database database;
    app::ScreenSet set;
    // This and the component pointers below are owned by the current run's scene. They are null
    // before Build and change with each call of it.
    engine::Camera* camera = nullptr;
    CameraInterface* cameraInterface = nullptr;
    MenuInterface* menu = nullptr;
    Quillmere::Gameplay::Gameplay* flow = nullptr;
    SoundController* sound = nullptr;
    // Addresses the game asked to open, in order. Build does not clear the list.
    std::vector<std::string> opened;
    std::unique_ptr<engine::SdlRenderer> renderer;
};

// Adds GoogleTest to the plain scene class, which benchmarks can use without it. Build is left to
// each test, so that it can choose the language and the packs.
class MenuScreensTest : public ::testing::Test, public MenuScreens
{
protected:
    // Exists before the test body runs, so messages logged during Build fall within its lifetime.
    engine::LogCapture log;
};

} // namespace screen_tests
