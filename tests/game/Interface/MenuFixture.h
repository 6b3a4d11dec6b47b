/*
 * Builds a headless scene with the pack list, the preview, the round screen and the coin display,
 * joined to one navigation component and one round flow. The constructor creates the objects and
 * passes them to one another; Start then fills the catalogue, steps the scene once and applies the
 * plans, so a test calls it before reading packs or rows. The list reads its packs from the
 * database that the fixture owns, and the list and the preview share one coin display. Tests act
 * through the public pointers and then read the state of the same objects.
 */
#pragma once

// A small scene for the menu screens: every screen a full-canvas object with a hidden canvas
// group and only the parts the code touches, the navigation and the round flow wired to them,
// the shipped message tables, and a recording audio backend.
#include "BuildSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/VerticalLayout.h"
#include "game/Common/SoundController.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/CoinsInterface.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/PreviewInterface.h"
#include "game/Interface/SelectorInterface.h"
#include "game/Interface/SelectorItem.h"
#include "game/Library/Database.h"
#include "game/Library/Library.h"
#include "game/Settings/Settings.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ShippedResources.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace menu_tests {

using namespace Quillmere::Interface;
using Quillmere::Library::Database;
using Quillmere::Library::Library;
using Quillmere::Library::LibraryAlias;
using Quillmere::Library::Requirements;
using Quillmere::Library::Rounds::Round;
using Quillmere::Library::Rounds::RoundStatistics;
using Quillmere::Settings::Settings;

using testing_support::ShippedResources;

// What a pack of a test looks like.
struct PackPlan
{
    // Goes into the pack's names and its round IDs as well, so plans used together need different
    // ids to be told apart.
    std::string id;
    bool unlocked = true;
    // Passed on together with `ads` as the pack's requirements; a plan that leaves both alone has
    // price 0 and no ads.
    int price = 0;
    bool ads = false;
    int total = 10;
    // Must not be greater than `total`, because Apply indexes the rounds without checking the
    // bound.
    int answered = 0;
};

// Gives the pack its content and lock default but leaves its state alone; Apply sets that later,
// once the scene has started.
inline std::unique_ptr<Library> MakePack(const PackPlan& plan)
{
    auto pack = std::make_unique<Library>();
    pack->SetID(plan.id);
    // Both languages get a different text from the same id, so a test can tell which language a
    // screen has picked.
    pack->SetAliases({LibraryAlias(engine::LanguageId::English, "Name " + plan.id, "About " + plan.id),
                      LibraryAlias(engine::LanguageId::Russian, "Имя " + plan.id, "Про " + plan.id)});
    pack->SetIcon("Icons/Packs/food");
    pack->SetUnlockedByDefault(plan.unlocked);
    pack->SetRequirements(Requirements(plan.price, plan.ads));
    std::vector<std::unique_ptr<Round>> rounds;
    for (int i = 0; i < plan.total; ++i) {
        // Numbering starts at 1 while the index starts at 0: for the plan "A" the round at index 0
        // is "R-A-1" and the one at index 9 is "R-A-10".
        std::string id = "R-" + plan.id + "-" + std::to_string(i + 1);
        auto round = std::make_unique<Round>(id);
        // A separate statistics object for each round, under the round's own id, so that answering
        // one round leaves its neighbours alone.
        round->SetStatistics(std::make_shared<RoundStatistics>(id));
        rounds.push_back(std::move(round));
    }
    pack->SetRounds(std::move(rounds));
    return pack;
}

// Brings a pack to the state of its plan: lock state from the default, then `answered` rounds.
inline void Apply(Library& pack, const PackPlan& plan)
{
    pack.UnlockIfSetByDefault();
    // Answers from the front: with 10 rounds and `answered` at 3, indexes 0 to 2 are marked and
    // the first open round is at index 3.
    for (int i = 0; i < plan.answered; ++i)
        pack.Rounds()[static_cast<size_t>(i)]->SetIsAnswered(true);
}

class MenuScene
{
public:
    // The default member initialisers have already run when this body starts, so the audio backend
    // and the database exist even though they are declared after `run`.
    explicit MenuScene(engine::LanguageId language = engine::LanguageId::English,
                       const std::string& saveFile = {})
        : run(language, saveFile)
    {
        // Registered before BuildSound adds the audio sources. The fixture keeps its own shared
        // pointer, so a test can read what was recorded.
        run.Engine().SetService<engine::AudioBackend>(audio);
        canvas = &engine::Canvas::Create(run.Scene(), "Canvas");
        engine::SceneObject& root = canvas->Object();

        auto& managers = run.Scene().CreateObject("Managers");
        menu = managers.AddComponent<MenuInterface>();
        flow = managers.AddComponent<Quillmere::Gameplay::Gameplay>();

        selector = Screen<SelectorInterface>(root, "SelectorInterface");
        preview = Screen<PreviewInterface>(root, "PreviewInterface");
        gameplay = Screen<GameplayInterface>(root, "GameplayInterface");
        // The screen and the flow refer to each other, so both must exist before either link is
        // set.
        gameplay->SetGameplay(flow);
        flow->SetInterface(gameplay);
        flow->SetMenuInterface(menu);
        // The navigation gets just these three screens here; no settings screen, title screen or
        // camera is set on it.
        menu->SetSelector(selector);
        menu->SetPreview(preview);
        menu->SetGameplay(gameplay);

        // These come after the screens because they attach parts to `selector` and `preview`
        // through the pointers set above.
        BuildList();
        BuildPreview();
        BuildCoins(root);
        BuildSound();
    }

    // Fills the catalogue, starts the scene (the selector restores the packs) and puts each pack
    // into the state of its plan.
    void Start(const std::vector<PackPlan>& plans)
    {
        std::vector<std::unique_ptr<Library>> packs;
        for (const auto& plan : plans)
            packs.push_back(MakePack(plan));
        database.SetLibraries(std::move(packs));
        run.Step();
        // Comes after the step, so what the selector restores cannot overwrite the plan. Plan and
        // pack are matched by index, which relies on the database keeping the order of the list it
        // was given.
        for (size_t i = 0; i < plans.size(); ++i)
            Apply(*database.Libraries()[i], plans[i]);
    }
    // Takes the position of the plan in the list given to Start; the index is not checked here.
    Library& Pack(size_t index) { return *database.Libraries()[index]; }

    // The live rows of the list, in order.
    std::vector<SelectorItem*> Rows() const
    {
        // Dead children are skipped, since a destroyed row may still be among the children. The
        // row prefab is not counted because it hangs under the screen, not under the list.
        std::vector<SelectorItem*> rows;
        for (const auto& child : list->Children())
            if (child->IsAlive())
                if (auto* item = child->GetComponent<SelectorItem>())
                    rows.push_back(item);
        return rows;
    }
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> names;
        for (SelectorItem* row : Rows())
            names.push_back(row->Object().Name());
        return names;
    }
    // A null object counts as not visible, so a test can pass the result of a lookup directly.
    static bool Visible(const engine::SceneObject* object) { return object && object->Active(); }

    // Declared first, so it is constructed before the other members and destroyed after them; the
    // constructor body needs it for everything it creates.
    testing_support::HeadlessRun run;
    ShippedResources resources;
    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
    engine::Canvas* canvas = nullptr;
    // The selector is given its address, so a MenuScene has to stay where it was constructed.
    Database database;
    MenuInterface* menu = nullptr;
    Quillmere::Gameplay::Gameplay* flow = nullptr;
    SelectorInterface* selector = nullptr;
    PreviewInterface* preview = nullptr;
    GameplayInterface* gameplay = nullptr;
    CoinsInterface* coins = nullptr;
    engine::Label* coinsValue = nullptr;
    engine::Label* coinsSign = nullptr;
    SoundController* sound = nullptr;
    engine::AudioSource* music = nullptr;
    engine::AudioSource* effects = nullptr;
    engine::SceneObject* list = nullptr;
    engine::ScrollBar* scroll = nullptr;

private:
    // Makes a screen the size of its parent: the anchors span the parent from corner to corner and
    // the zero size delta adds nothing. The group starts transparent and deaf to input, so a
    // screen is hidden until something shows it.
    template <class T> T* Screen(engine::SceneObject& parent, const std::string& name)
    {
        auto& rect = engine::LayoutRect::Create(parent, name);
        rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        rect.SetSizeDelta({0.0f, 0.0f});
        auto* group = rect.Object().AddComponent<engine::CanvasGroup>();
        group->SetAlpha(0.0f);
        group->SetInteractable(false);
        group->SetBlocksInput(false);
        T* screen = rect.Object().AddComponent<T>();
        screen->SetGroup(group);
        return screen;
    }
    static engine::SceneObject& Part(engine::SceneObject& parent, const std::string& name)
    {
        return engine::LayoutRect::Create(parent, name).Object();
    }
    static engine::Label* LabelPart(engine::SceneObject& parent, const std::string& name)
    {
        return Part(parent, name).AddComponent<engine::Label>();
    }

    void BuildList()
    {
        engine::SceneObject& screen = selector->Object();
        list = &Part(screen, "List");
        list->AddComponent<engine::VerticalLayout>();
        auto& bar = Part(screen, "Scroll");
        scroll = bar.AddComponent<engine::ScrollBar>();
        auto& row = Part(screen, "ItemPrefab");
        // Switched off before it gets its components, so the template itself does not show up as a
        // row on the screen.
        row.SetActive(false);
        row.AddComponent<engine::Button>();
        auto* item = row.AddComponent<SelectorItem>();
        item->SetTextTitle(LabelPart(row, "TextTitle"));
        item->SetTextDescription(LabelPart(row, "TextDescription"));
        item->SetIconPackage(Part(row, "IconPackage").AddComponent<engine::Image>());
        auto& locked = Part(row, "GroupLocked");
        // The coin and ads icons are children of this group, so switching the group off hides both
        // whatever their own state.
        item->SetGroupLocked(&locked);
        item->SetIconCoin(&Part(locked, "IconCoin"));
        item->SetIconAds(&Part(locked, "IconAds"));
        auto& tick = Part(row, "IconTick");
        tick.SetActive(false);
        item->SetIconTick(&tick);
        // Handed over once its texts, icons and groups are set, so the selector receives a
        // complete template.
        selector->SetItemPrefab(item);
        selector->SetParent(list);
        selector->SetScroll(scroll);
        selector->SetDatabase(&database);
    }

    void BuildPreview()
    {
        engine::SceneObject& screen = preview->Object();
        preview->SetTitle(LabelPart(screen, "Title"));
        preview->SetDesc(LabelPart(screen, "Desc"));
        auto& caption = Part(screen, "LockedCaption");
        preview->SetLockedCaption(caption.AddComponent<engine::CanvasGroup>());
        preview->SetIcon(Part(screen, "Icon").AddComponent<engine::Image>());
        preview->SetStart(&Part(screen, "Start"));
        preview->SetContinue(&Part(screen, "Continue"));
        preview->SetRestart(&Part(screen, "Restart"));
        preview->SetAds(&Part(screen, "Ads"));
        preview->SetAdsCaption(&Part(screen, "AdsCaption"));
        auto& buy = Part(screen, "Buy");
        preview->SetBuy(&buy);
        preview->SetBuyPrice(LabelPart(buy, "BuyPrice"));
        preview->SetBuyCaption(&Part(screen, "BuyCaption"));
        auto& dialogue = Part(screen, "BuyDialogueGroup");
        // The purchase dialogue starts closed; its label is a child and is hidden with it.
        dialogue.SetActive(false);
        preview->SetBuyDialogueGroup(&dialogue);
        preview->SetBuyDialogue(LabelPart(dialogue, "BuyDialogue"));
        // Two colours for the header and one for the title, none equal to another, so a test can
        // tell from a colour which list and which entry it came from.
        preview->SetColSeqHeader({engine::Color{1, 0, 0, 1}, engine::Color{0, 1, 0, 1}});
        preview->SetColSeqTitle({engine::Color{0, 0, 1, 1}});
    }

    void BuildCoins(engine::SceneObject& root)
    {
        auto& object = Part(root, "CoinsInterface");
        coins = object.AddComponent<CoinsInterface>();
        coinsValue = LabelPart(object, "ValueComponent");
        coinsSign = LabelPart(object, "SignComponent");
        coins->SetValueComponent(coinsValue);
        coins->SetSignComponent(coinsSign);
        // The coin display and the preview refer to each other, and the selector shares the same
        // display, so this runs after both screens exist.
        coins->SetPreview(preview);
        selector->SetCoins(coins);
        preview->SetCoins(coins);
    }

    void BuildSound()
    {
        auto& object = run.Scene().CreateObject("SoundController");
        // Both sources sit on one object and have the same type, so the pointers are kept to tell
        // music from effects.
        music = object.AddComponent<engine::AudioSource>();
        effects = object.AddComponent<engine::AudioSource>();
        sound = object.AddComponent<SoundController>();
        sound->SetMusicSource(music);
        sound->SetEfxSource(effects);
        sound->SetButtonSounds({engine::AudioClip("Sounds/Button_1"), engine::AudioClip("Sounds/Button_2")});
    }
};

} // namespace menu_tests
