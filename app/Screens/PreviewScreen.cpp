/*
 * Builds the pack preview's object tree and connects its buttons. BuildPreviewScreen lays out the
 * card, the action stack and the purchase dialogue, hands the parts that change with the pack to
 * the PreviewInterface component, and leaves that component in set.preview. LinkPreviewScreen runs
 * later, once the other screens exist, and finds the buttons again by their path below the
 * screen's object. The object names therefore tie the two functions together: a renamed object or
 * an extra level in the tree needs the same change in the OnClick paths.
 */
#include "app/Screens/PreviewScreen.h"

#include "app/Palette.h"
#include "app/Screens/MenuKit.h"
#include "app/Screens/ScreenSet.h"
#include "app/UiKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/VerticalLayout.h"
#include "game/Interface/PreviewInterface.h"

namespace app {

namespace {

// Shared by the main action rows and by Confirm in the dialogue, which takes half of it as its
// corner radius to get round ends.
constexpr float ActionHeight = 136.0f;

} // namespace

// Expects set.canvasRoot to be filled already. set.coins may still be null here, as the coin
// counter is built after this screen; it is passed on when linking.
void BuildPreviewScreen(ScreenSet& set)
{
    auto& preview =
        menu::MakeScreen<Quillmere::Interface::PreviewInterface>(*set.canvasRoot, "PreviewInterface");
    engine::SceneObject& screen = preview.Object();
    set.preview = &preview;
    menu::Veil(screen);

    // The card leaves the top bar clear, so the coin counter shows above it.
    engine::LayoutRect& card =
        ui::Stretch(screen, "Card", {0.0f, 0.0f}, {1.0f, 1.0f}, {36.0f, 36.0f}, {-36.0f, -206.0f});
    ui::Fill(card, Palette::Dusk, 56.0f).SetCatchesTaps(true);

    // Measured down from the card's top edge, the icon spans 60 to 360, the lock caption 330 to
    // 414 and the title 440 to 700, so moving one of them means checking its neighbours.
    engine::LayoutRect& icon =
        ui::Box(card.Object(), "Icon", {0.5f, 1.0f}, {0.0f, -210.0f}, {300.0f, 300.0f});
    preview.SetIcon(&ui::Picture(icon, "Icons/Packs/everyday"));
    menu::Float(icon, 8.0f, 4.0f);

    // The lock caption overlaps the icon's lower edge.
    engine::LayoutRect& caption =
        ui::Box(card.Object(), "LockedCaption", {0.5f, 1.0f}, {0.0f, -372.0f}, {310.0f, 84.0f});
    // One group holds the caption's background, padlock and words, so the interface can treat them
    // as a unit; taps pass through it.
    preview.SetLockedCaption(&ui::Group(caption.Object(), 1.0f, ui::GroupInput::PassThrough));
    ui::Fill(caption, Palette::Coral, 42.0f);
    engine::LayoutRect& padlock =
        ui::Box(caption.Object(), "Lock", {0.0f, 0.5f}, {56.0f, 0.0f}, {56.0f, 56.0f});
    ui::Picture(padlock, "Icons/UI/lock");
    engine::LayoutRect& lockedText =
        ui::Stretch(caption.Object(), "Text", {0.0f, 0.0f}, {1.0f, 1.0f}, {92.0f, 0.0f}, {-24.0f, 0.0f});
    ui::Text(lockedText, 42.0f, Palette::Cream, engine::TextAlignment::Center, "Preview.Locked", {},
             Palette::BoldFont)
        .SetWrapping(false);

    engine::LayoutRect& title =
        ui::Stretch(card.Object(), "Title", {0.0f, 1.0f}, {1.0f, 1.0f}, {48.0f, -700.0f}, {-48.0f, -440.0f});
    // A long name shrinks the header rather than break inside a word or spill over the lock.
    engine::Label& titleText =
        ui::Text(title, 84.0f, Palette::Cream, engine::TextAlignment::Center, {}, {}, Palette::BoldFont);
    titleText.SetShrinkToFit(true);
    preview.SetTitle(&titleText);

    engine::LayoutRect& desc =
        ui::Stretch(card.Object(), "Desc", {0.0f, 1.0f}, {1.0f, 1.0f}, {84.0f, -1000.0f}, {-84.0f, -730.0f});
    preview.SetDesc(&ui::Text(desc, Palette::BodySize, Palette::Cream, engine::TextAlignment::Top));
    engine::LayoutRect& details = ui::Stretch(card.Object(), "Details", {0.0f, 1.0f}, {1.0f, 1.0f},
                                              {84.0f, -1150.0f}, {-84.0f, -1010.0f});
    preview.SetDetails(&ui::Text(details, Palette::SmallSize + 4.0f, Palette::Lavender,
                                 engine::TextAlignment::Top, {}, {}, Palette::BoldFont));

    // The actions stack up from the card's lower edge; hidden ones leave no gap.
    engine::LayoutRect& actions =
        ui::Box(card.Object(), "Actions", {0.5f, 0.0f}, {0.0f, 48.0f}, {780.0f, 0.0f}, {0.5f, 0.0f});
    // The lower edge is both anchor and pivot, so the stack's foot stays 48 above the card's while
    // its height follows the visible rows. With Continue, Restart and Close showing, that height
    // is 136 + 22 + 136 + 22 + 112 = 428.
    actions.Object().AddComponent<engine::VerticalLayout>()->SetSpacing(22.0f);
    engine::SceneObject& stack = actions.Object();

    // Rows stack from top to bottom in the order they are created, so each caption has to be made
    // next to the button it explains.
    engine::LayoutRect& buyCaption = engine::LayoutRect::Create(stack, "BuyCaption");
    buyCaption.SetHeight(100.0f);
    ui::Text(buyCaption, Palette::SmallSize + 2.0f, Palette::Coral, engine::TextAlignment::Center,
             "Preview.Buy.Caption");
    preview.SetBuyCaption(&buyCaption.Object());

    engine::Button& buy = menu::StackButton(stack, "Buy", ActionHeight, Palette::Gold, {}, Palette::Night);
    engine::SceneObject& buyObject = buy.Object();
    // The coin sits on a dark disc so that it stands out of the gold.
    engine::LayoutRect& disc = ui::Box(buyObject, "Coin", {0.5f, 0.5f}, {-70.0f, 0.0f}, {100.0f, 100.0f});
    ui::Fill(disc, Palette::Night, 50.0f);
    engine::LayoutRect& coin = ui::Box(disc.Object(), "Icon", {0.5f, 0.5f}, {0.0f, 0.0f}, {80.0f, 80.0f});
    ui::Picture(coin, "Icons/UI/coin");
    // The price stands in for the button's caption, which has no text key. The disc ends 20 left
    // of the button's middle (-70 + 50) and the price starts 8 left of it, 12 apart.
    engine::LayoutRect& price =
        ui::Stretch(buyObject, "BuyPrice", {0.5f, 0.0f}, {1.0f, 1.0f}, {-8.0f, 0.0f}, {-24.0f, 0.0f});
    engine::Label& priceText =
        ui::Text(price, 64.0f, Palette::Night, engine::TextAlignment::Left, {}, "-0", Palette::BoldFont);
    priceText.SetWrapping(false);
    preview.SetBuyPrice(&priceText);
    preview.SetBuy(&buyObject);

    engine::Button& ads =
        menu::StackButton(stack, "Ads", ActionHeight, Palette::Lavender, "Preview.Ads", Palette::Night);
    engine::LayoutRect& adIcon = ui::Box(ads.Object(), "Icon", {0.0f, 0.5f}, {84.0f, 0.0f}, {80.0f, 80.0f});
    ui::Picture(adIcon, "Icons/UI/ad");
    // The icon reaches 124 from the left (84 + 80 / 2), so the caption's left edge moves to 130 to
    // keep the words clear of it. Without a Caption child the shift is skipped.
    if (engine::SceneObject* adsCaption = ads.Object().Child("Caption"))
        if (auto* rect = adsCaption->GetComponent<engine::LayoutRect>())
            rect->SetOffsetMin({130.0f, 0.0f});
    preview.SetAds(&ads.Object());

    engine::LayoutRect& adsNote = engine::LayoutRect::Create(stack, "AdsCaption");
    adsNote.SetHeight(56.0f);
    ui::Text(adsNote, Palette::SmallSize, Palette::Mist, engine::TextAlignment::Center,
             "Preview.Ads.Caption");
    preview.SetAdsCaption(&adsNote.Object());
    engine::LayoutRect& adsUnavailable = engine::LayoutRect::Create(stack, "AdsUnavailable");
    adsUnavailable.SetHeight(100.0f);
    ui::Text(adsUnavailable, Palette::SmallSize + 2.0f, Palette::Coral, engine::TextAlignment::Center,
             "Preview.Ads.Unavailable");
    adsUnavailable.Object().SetActive(false);
    preview.SetAdsUnavailable(&adsUnavailable.Object());

    // Start, Continue and Restart are all built; choosing which of them suits the pack's progress
    // is left to the interface.
    preview.SetStart(
        &menu::StackButton(stack, "Start", ActionHeight, Palette::Teal, "Preview.Start", Palette::Night)
             .Object());
    preview.SetContinue(
        &menu::StackButton(stack, "Continue", ActionHeight, Palette::Teal, "Preview.Continue", Palette::Night)
             .Object());
    preview.SetRestart(&menu::StackButton(stack, "Restart", ActionHeight, Palette::Lavender,
                                          "Preview.Restart", Palette::Night)
                            .Object());
    // The one row that is not handed to the interface, which keeps a way out in the stack whatever
    // the pack's state.
    menu::StackButton(stack, "Close", 112.0f, Palette::DuskLight, "Preview.Close", Palette::Cream);

    // The purchase dialogue covers the description and the actions while it is open.
    engine::LayoutRect& dialogue = ui::Stretch(card.Object(), "BuyDialogueGroup", {0.0f, 0.0f}, {1.0f, 0.0f},
                                               {28.0f, 28.0f}, {-28.0f, 990.0f});
    // On a 1920-high canvas the card is 1678 high, so the dialogue, whose top is 990 above the
    // card's foot, begins 688 below the card's top, above the description at 730. It catches taps
    // so that they do not reach the actions beneath.
    ui::Fill(dialogue, Palette::DuskLight, 48.0f).SetCatchesTaps(true);
    dialogue.Object().SetActive(false);
    preview.SetBuyDialogueGroup(&dialogue.Object());
    preview.SetCoveredByDialogue(&actions.Object());
    engine::LayoutRect& bigCoin =
        ui::Box(dialogue.Object(), "Coin", {0.5f, 1.0f}, {0.0f, -150.0f}, {150.0f, 150.0f});
    ui::Picture(bigCoin, "Icons/UI/coin");
    engine::LayoutRect& question = ui::Stretch(dialogue.Object(), "BuyDialogue", {0.0f, 1.0f}, {1.0f, 1.0f},
                                               {70.0f, -560.0f}, {-70.0f, -250.0f});
    preview.SetBuyDialogue(
        &ui::Text(question, 58.0f, Palette::Cream, engine::TextAlignment::Center, {}, {}, Palette::BoldFont));
    engine::LayoutRect& confirm =
        ui::Box(dialogue.Object(), "Confirm", {0.5f, 0.0f}, {0.0f, 256.0f}, {760.0f, ActionHeight});
    ui::ButtonOn(confirm, Palette::Teal, "Preview.Buy.Confirm", Palette::ButtonSize, Palette::Night,
                 ActionHeight * 0.5f);
    engine::LayoutRect& cancel =
        ui::Box(dialogue.Object(), "Cancel", {0.5f, 0.0f}, {0.0f, 96.0f}, {760.0f, 112.0f});
    ui::ButtonOn(cancel, Palette::Dusk, "Preview.Buy.Cancel", Palette::ButtonSize, Palette::Cream, 56.0f);

    // The header's colours: the word "pack" in the game's accents, the name in the two answer
    // colours, the rule in the secondary text colour.
    preview.SetColSeqHeader({Palette::Gold, Palette::Coral, Palette::Teal, Palette::Lavender});
    preview.SetColSeqTitle({Palette::Coral, Palette::Teal});
    preview.SetColHeaderSub(Palette::Mist);
}

// Does nothing if the preview was not built. The handlers keep a copy of the interface pointer,
// not the ScreenSet, so later changes to set.preview do not reach them.
void LinkPreviewScreen(ScreenSet& set)
{
    if (!set.preview)
        return;
    Quillmere::Interface::PreviewInterface* preview = set.preview;
    preview->SetCoins(set.coins);
    engine::Controls& controls = engine::Controls::Of(preview->Object());
    // Buy opens the question and Confirm makes the purchase call, so buying takes two taps.
    controls.OnClick("Card/Actions/Buy", [preview] { preview->BuyDialogue(true); });
    controls.OnClick("Card/Actions/Ads", [preview] { preview->TryAds(); });
    // A new or finished pack: starting plays it from its first round either way.
    controls.OnClick("Card/Actions/Start", [preview] { preview->Restart(); });
    controls.OnClick("Card/Actions/Continue", [preview] { preview->Continue(); });
    controls.OnClick("Card/Actions/Restart", [preview] { preview->Restart(); });
    controls.OnClick("Card/Actions/Close", [preview] { preview->Hide(); });
    controls.OnClick("Card/BuyDialogueGroup/Confirm", [preview] { preview->Buy(); });
    controls.OnClick("Card/BuyDialogueGroup/Cancel", [preview] { preview->BuyDialogue(false); });
}

} // namespace app
