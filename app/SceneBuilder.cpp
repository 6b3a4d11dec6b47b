/*
 * Builds the whole scene in one pass, with a ScreenSet as the shared notebook: each step writes
 * pointers to what it made there, and later steps read them. The camera, managers and sound come
 * first, then the canvas and its screens, which are created in one round and linked in a second.
 * The menu, the click sounds, the banner offset and the comfort settings are attached last,
 * because they need the finished screens. A small SceneRefs is all that leaves; the set itself
 * ends with the call.
 */
#include "app/SceneBuilder.h"

#include "app/ComfortApplier.h"
#include "app/Palette.h"
#include "app/Screens/CoinsScreen.h"
#include "app/Screens/GameplayScreen.h"
#include "app/Screens/PartyScreen.h"
#include "app/Screens/PartySetupScreen.h"
#include "app/Screens/PreviewScreen.h"
#include "app/Screens/ProfileScreen.h"
#include "app/Screens/RateScreen.h"
#include "app/Screens/ScreenSet.h"
#include "app/Screens/SelectorScreen.h"
#include "app/Screens/SettingsScreen.h"
#include "app/Screens/WelcomeScreen.h"
#include "app/Toast.h"
#include "app/UiKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "game/Ads/Ads.h"
#include "game/Ads/AdsBannerOffset.h"
#include "game/Common/SoundController.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/CameraInterface.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/PartyInterface.h"
#include "game/Interface/PartySetupInterface.h"
#include "game/Interface/ProfileInterface.h"
#include "game/Interface/RateAppInterface.h"
#include "game/Localization/LocalizationService.h"
#include "game/RateApp/RateApp.h"
#include "game/Settings/Comfort.h"
#include "game/Settings/Settings.h"
#include "game/Web/WebController.h"

namespace app {

namespace {

// Puts the component on a scene object of its own and returns a reference to it, so callers can
// configure it or keep its address in the set.
template <class T> T& Manager(engine::Scene& scene, const std::string& name)
{
    return *scene.CreateObject(name).AddComponent<T>();
}

// Runs before any screen is built, so set.menu, set.gameplayFlow, set.ads and set.rateApp are
// filled by the time the screens' build and link steps receive the set.
void BuildManagers(ScreenSet& set)
{
    engine::Scene& scene = *set.scene;
    // The settings come first: everything else reads the language, the switches and the balance.
    Manager<Quillmere::Settings::Settings>(scene, "Settings");
    Manager<Quillmere::Settings::Comfort>(scene, "Comfort");
    Manager<LocalizationService>(scene, "LocalizationService");
    auto& web = Manager<Quillmere::Web::WebController>(scene, "WebController");
    web.SetDatabase(set.database);
    // The menu is made before the gameplay flow because SetMenuInterface below takes its pointer.
    // The menu's own links to the screens can't be set yet and wait until the end of Build.
    set.menu = &Manager<Quillmere::Interface::MenuInterface>(scene, "MenuInterface");
    set.gameplayFlow = &Manager<Quillmere::Gameplay::Gameplay>(scene, "Gameplay");
    set.gameplayFlow->SetMenuInterface(set.menu);
    set.gameplayFlow->SetDatabase(set.database);
    set.ads = &Manager<Quillmere::Ads::Ads>(scene, "Ads");
    set.rateApp = &Manager<Quillmere::RateApp::RateApp>(scene, "RateApp");
}

// Music and effects get separate sources on one object, so each has its own volume and an effect
// need not replace the looping music clip. The effects source gets no clip here; the sound
// controller is handed the source and the clips separately.
void BuildSound(ScreenSet& set)
{
    engine::SceneObject& object = set.scene->CreateObject("SoundController");
    auto* music = object.AddComponent<engine::AudioSource>();
    music->SetClip(engine::AudioClip("Sounds/Music"));
    music->SetLoop(true);
    music->SetVolume(0.35f);
    music->SetPlayOnStart(true);
    auto* effects = object.AddComponent<engine::AudioSource>();
    effects->SetVolume(0.8f);
    auto* sound = object.AddComponent<SoundController>();
    sound->SetMusicSource(music);
    sound->SetEfxSource(effects);
    sound->SetButtonSounds(
        SoundController::ExistingClips({"Sounds/Button_1", "Sounds/Button_2", "Sounds/Button_3"}));
    sound->SetAnswerSounds(
        SoundController::ExistingClips({"Sounds/Answer_1", "Sounds/Answer_2", "Sounds/Answer_3"}));
    sound->SetCoinSound(SoundController::ExistingClips({"Sounds/Coin"}));
    sound->SetRewardSound(SoundController::ExistingClips({"Sounds/Reward"}));
    set.sound = sound;
}

// Every control clicks audibly: answers with the answer sounds, everything else with the button
// sounds (the pack rows play theirs themselves).
void AddClickSounds(engine::SceneObject& root)
{
    // The walk covers the objects that exist when it runs, so it has to come after the screens are
    // built. A button added under the root later gets no sound from here.
    engine::Controls& controls = engine::Controls::Of(root);
    root.Walk([&controls](engine::SceneObject& object) {
        auto* button = object.GetComponent<engine::Button>();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "Pack_3" is skipped, "MyPack_3" is not.
        if (!button || object.Name().rfind("Pack_", 0) == 0 || object.Name() == "ItemPrefab")
            return;
        // The choice rests on object names alone, so renaming either answer button would quietly
        // give it the ordinary button sounds.
        bool answer = object.Name() == "TopButton" || object.Name() == "BotButton";
        controls.OnClick(*button,
                         answer ? &SoundController::RandomAnswerSound : &SoundController::RandomButtonSound);
    });
}

// Fills set.camera and set.cameraInterface, which the banner offset and the menu take later. The
// starting background equals the welcome colour, so the first screen needs no colour change.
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

// Needs set.canvasRoot, set.camera and set.ads to be filled already. The offset component sits on
// the canvas root beside the layout rectangle and scaler it reads, and is then handed to the
// banner.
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

// A message over everything, high on the screen, clear of the banner at the foot.
void BuildToast(ScreenSet& set)
{
    // Hung from the middle of the canvas's top edge, so the message keeps its distance from the
    // top on taller canvases. At 984 units wide it leaves 48 on either side of a 1080 canvas.
    engine::LayoutRect& rect =
        ui::Box(*set.canvasRoot, "Toast", {0.5f, 1.0f}, {0.0f, -250.0f}, {984.0f, 190.0f}, {0.5f, 1.0f});
    auto* toast = rect.Object().AddComponent<Toast>();
    toast->SetGroup(&ui::Group(rect.Object(), 0.0f, ui::GroupInput::PassThrough));
    ui::Fill(rect, Palette::Cream, 48.0f);
    // The text is inset by 40 units at the sides and 20 above and below, which leaves 904 × 150 of
    // the 984 × 190 box. Longer messages shrink to fit that area.
    engine::LayoutRect& text =
        ui::Stretch(rect.Object(), "Text", {0.0f, 0.0f}, {1.0f, 1.0f}, {40.0f, 20.0f}, {-40.0f, -20.0f});
    engine::Label& label =
        ui::Text(text, 40.0f, Palette::Night, engine::TextAlignment::Center, {}, {}, Palette::BoldFont);
    label.SetShrinkToFit(true);
    toast->SetLabel(&label);
    set.toast = toast;
}

} // namespace

// The returned pointers refer to objects that belong to the scene, so they must not be used after
// it is gone.
SceneRefs SceneBuilder::Build(engine::Scene& scene, Quillmere::Library::Database* database)
{
    ScreenSet set;
    set.scene = &scene;
    set.database = database;
    BuildCamera(set);
    BuildManagers(set);
    BuildSound(set);
    set.canvas = &engine::Canvas::Create(scene, "Canvas");
    set.canvasRoot = &set.canvas->Object();

    // Back to front: the title, the menus, the game, then what opens over everything.
    BuildWelcomeScreen(set);
    BuildSelectorScreen(set);
    BuildProfileScreen(set);
    BuildPartySetupScreen(set);
    BuildPartyScreen(set);
    BuildPreviewScreen(set);
    BuildGameplayScreen(set);
    BuildSettingsScreen(set);
    BuildCoinsScreen(set);
    BuildRateScreen(set);
    BuildToast(set);

    // Linking waits until the last screen exists, so a screen can refer to one built after it: the
    // title is built first, yet can reach the settings. Moving a link call up among the builds
    // could hand it a pointer that is still null.
    LinkWelcomeScreen(set);
    LinkSelectorScreen(set);
    LinkProfileScreen(set);
    LinkPartySetupScreen(set);
    LinkPartyScreen(set);
    LinkPreviewScreen(set);
    LinkGameplayScreen(set);
    LinkSettingsScreen(set);
    LinkCoinsScreen(set);
    LinkRateScreen(set);
    set.menu->SetCamera(set.cameraInterface);
    set.menu->SetGameplay(set.gameplay);
    set.menu->SetSelector(set.selector);
    set.menu->SetPreview(set.preview);
    set.menu->SetSettings(set.settings);
    set.menu->SetProfile(set.profile);
    set.menu->SetPartySetup(set.partySetup);
    set.menu->SetParty(set.party);
    set.menu->SetOverList(set.rate);
    set.ads->Rewarded().SetPreview(set.preview);
    AddClickSounds(*set.canvasRoot);

    // What the banner advertisement must never cover: the screens put their lowest controls here.
    BuildBannerOffset(set, set.bannerSafe);

    // Added after the screens because it takes the gameplay screen, the header and the coins from
    // the set.
    auto* comfort = set.canvasRoot->AddComponent<ComfortApplier>();
    comfort->SetCanvas(set.canvas);
    comfort->SetGameplay(set.gameplay);
    comfort->SetHeader(set.header);
    comfort->SetCoins(set.coins);

    SceneRefs refs;
    refs.canvas = set.canvas;
    refs.camera = set.camera;
    refs.textTargets.push_back(set.partySetup);
    return refs;
}

} // namespace app
