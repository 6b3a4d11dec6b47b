#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Color.h"
#include "game/Interface/InterfaceBase.h"

#include <string>
#include <vector>

namespace engine {
class Label;
class Image;
class CanvasGroup;
class SceneObject;
} // namespace engine

namespace Quillmere::Library {
class Library;
}

namespace Quillmere::Interface {

class CoinsInterface;

// The pack preview, opened over the pack list: the pack's header, description and icon, and the
// actions its state allows. A locked pack is unlocked here with coins (the only place coins are
// spent) or with a rewarded advertisement; an unlocked one is started, continued or restarted.
class PreviewInterface : public InterfaceBase
{
public:
    static constexpr const char* HeaderKey = "Gameplay.Preview.Package";
    static constexpr const char* BuyDialogueKey = "Preview.Buy.Dialogue";
    static constexpr const char* AdsCancelledKey = "Preview.Ads.Cancelled";
    static constexpr const char* DetailsNewKey = "Preview.Details.New";
    static constexpr const char* DetailsProgressKey = "Preview.Details.Progress";
    static constexpr const char* DetailsCompleteKey = "Preview.Details.Complete";

    using InterfaceBase::Show;
    // Holds the pack, refreshes every element from it, then fades in.
    void Show(Library::Library* library);
    void Hide() override;
    // Whether the screen is hidden and not fading, and no preparation asked of it is pending.
    bool CanPrepare() const;
    // Gets the hidden screen ready to show `pack` (see InterfaceBase::PrepareToShow): its elements
    // are filled for the pack as Show would fill them, and the drawer rasterises them while the
    // screen stays invisible, so that showing the pack later only draws. The pack is not held;
    // Show fills every element again. Nothing happens unless CanPrepare().
    void PrepareFor(const Library::Library& pack);
    // Ends a preparation still under way (what is ready stays ready); whether there was one.
    bool StopPreparing();
    // Asks the ad manager for a rewarded advertisement.
    void TryAds();
    // The reward of a watched advertisement: unlocks the pack held and starts it; nothing
    // without one.
    void UnlockAfterAds();
    // Appends the cancelled-advertisement line to the description.
    void AdsCancelled();
    // Opens (when the balance covers the price of the locked pack) or closes the purchase
    // dialogue; a purchase the balance does not cover shows the buy caption instead.
    void BuyDialogue(bool show);
    // The dialogue's confirmation: pays the price, saves the balance and completes the purchase.
    void Buy();
    // Unlocks the pack and lets the coin counter's animation finish the purchase.
    void Unlock();
    // Plays the pack from its first unanswered round, or from the first when none is left.
    void Continue();
    // Plays the pack from its first round.
    void Restart();

    Library::Library* GetLibrary() const { return m_Library; }
    engine::Label* Title() const { return m_Title; }
    void SetTitle(engine::Label* label) { m_Title = label; }
    engine::Label* Desc() const { return m_Desc; }
    void SetDesc(engine::Label* label) { m_Desc = label; }
    engine::CanvasGroup* LockedCaption() const { return m_LockedCaption; }
    void SetLockedCaption(engine::CanvasGroup* group) { m_LockedCaption = group; }
    engine::Image* Icon() const { return m_Icon; }
    void SetIcon(engine::Image* image) { m_Icon = image; }
    CoinsInterface* Coins() const { return m_Coins; }
    void SetCoins(CoinsInterface* coins) { m_Coins = coins; }
    engine::SceneObject* Start() const { return m_Start; }
    void SetStart(engine::SceneObject* object) { m_Start = object; }
    engine::SceneObject* GetContinue() const { return m_Continue; }
    void SetContinue(engine::SceneObject* object) { m_Continue = object; }
    engine::SceneObject* GetRestart() const { return m_Restart; }
    void SetRestart(engine::SceneObject* object) { m_Restart = object; }
    engine::SceneObject* GetAds() const { return m_Ads; }
    void SetAds(engine::SceneObject* object) { m_Ads = object; }
    engine::SceneObject* AdsCaption() const { return m_AdsCaption; }
    void SetAdsCaption(engine::SceneObject* object) { m_AdsCaption = object; }
    // What the pack holds for the player: its rounds, the progress in it and its reward, or for
    // a finished pack that it is complete and what starting it does.
    engine::Label* Details() const { return m_Details; }
    void SetDetails(engine::Label* label) { m_Details = label; }
    // Shown when the advertisement control is used but no advertisement could be loaded.
    engine::SceneObject* AdsUnavailable() const { return m_AdsUnavailable; }
    void SetAdsUnavailable(engine::SceneObject* object) { m_AdsUnavailable = object; }
    engine::SceneObject* GetBuy() const { return m_Buy; }
    void SetBuy(engine::SceneObject* object) { m_Buy = object; }
    engine::SceneObject* BuyCaption() const { return m_BuyCaption; }
    void SetBuyCaption(engine::SceneObject* object) { m_BuyCaption = object; }
    engine::Label* BuyPrice() const { return m_BuyPrice; }
    void SetBuyPrice(engine::Label* label) { m_BuyPrice = label; }
    engine::SceneObject* BuyDialogueGroup() const { return m_BuyDialogueGroup; }
    void SetBuyDialogueGroup(engine::SceneObject* object) { m_BuyDialogueGroup = object; }
    // What the open purchase dialogue covers (the actions): hidden while it is open, so that no
    // control shows through the dialogue while the screen fades out after a purchase.
    engine::SceneObject* CoveredByDialogue() const { return m_CoveredByDialogue; }
    void SetCoveredByDialogue(engine::SceneObject* object) { m_CoveredByDialogue = object; }
    engine::Label* GetBuyDialogue() const { return m_BuyDialogue; }
    void SetBuyDialogue(engine::Label* label) { m_BuyDialogue = label; }
    const std::vector<engine::Color>& ColSeqHeader() const { return m_ColSeqHeader; }
    void SetColSeqHeader(std::vector<engine::Color> colors) { m_ColSeqHeader = std::move(colors); }
    const std::vector<engine::Color>& ColSeqTitle() const { return m_ColSeqTitle; }
    void SetColSeqTitle(std::vector<engine::Color> colors) { m_ColSeqTitle = std::move(colors); }
    engine::Color ColHeaderSub() const { return m_ColHeaderSub; }
    void SetColHeaderSub(engine::Color color) { m_ColHeaderSub = color; }
    const std::string& FontSub() const { return m_FontSub; }
    void SetFontSub(std::string font) { m_FontSub = std::move(font); }
    float FontSubSize() const { return m_FontSubSize; }
    void SetFontSubSize(float size) { m_FontSubSize = size; }

    // Length of the lock caption's fade once the pack is bought.
    static constexpr double CaptionFade = 1.5;

private:
    void UpdateVisualInfo();
    // Sets every element for the pack; `showing` when the screen is about to show it (the lock
    // caption's fade is then cut short).
    void Fill(const Library::Library& pack, bool showing);
    // Starts the pack on the gameplay screen, hides this screen and lets the pack go.
    void Play(bool continuePackage);

    Library::Library* m_Library = nullptr;
    engine::Label* m_Title = nullptr;
    engine::Label* m_Desc = nullptr;
    engine::CanvasGroup* m_LockedCaption = nullptr;
    engine::Image* m_Icon = nullptr;
    CoinsInterface* m_Coins = nullptr;
    engine::SceneObject* m_Start = nullptr;
    engine::SceneObject* m_Continue = nullptr;
    engine::SceneObject* m_Restart = nullptr;
    engine::SceneObject* m_Ads = nullptr;
    engine::SceneObject* m_AdsCaption = nullptr;
    engine::Label* m_Details = nullptr;
    engine::SceneObject* m_AdsUnavailable = nullptr;
    engine::SceneObject* m_Buy = nullptr;
    engine::SceneObject* m_BuyCaption = nullptr;
    engine::Label* m_BuyPrice = nullptr;
    engine::SceneObject* m_BuyDialogueGroup = nullptr;
    engine::SceneObject* m_CoveredByDialogue = nullptr;
    engine::Label* m_BuyDialogue = nullptr;
    std::vector<engine::Color> m_ColSeqHeader;
    std::vector<engine::Color> m_ColSeqTitle;
    engine::Color m_ColHeaderSub = engine::Color::White();
    std::string m_FontSub = "PerfectDOSVGA437";
    float m_FontSubSize = 66.15f;
    engine::Tween m_CaptionFade;
    // Between Show and Hide.
    bool m_Shown = false;
};

} // namespace Quillmere::Interface
