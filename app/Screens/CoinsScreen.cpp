/*
 * Builds the coin counter as a hidden pill on the canvas root, then links it to the screens it
 * accompanies. The build step leaves the counter in the shared screen set; the link step reads it
 * from there together with the preview and selector, so it has to run after all three are built.
 */
#include "app/Screens/CoinsScreen.h"

#include "app/Palette.h"
#include "app/Screens/MenuKit.h"
#include "app/Screens/ScreenSet.h"
#include "app/UiKit.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/Interface/CoinsInterface.h"
#include "game/Interface/PreviewInterface.h"
#include "game/Interface/SelectorInterface.h"

namespace app {

void BuildCoinsScreen(ScreenSet& set)
{
    // Left of the pack list's settings control, in the top bar.
    engine::LayoutRect& pill = ui::Box(*set.canvasRoot, "CoinsInterface", {1.0f, 1.0f},
                                       {-menu::SideMargin - 110.0f - 24.0f, menu::TopBarCentre},
                                       {300.0f, menu::TopBarHeight}, {1.0f, 0.5f});
    engine::SceneObject& object = pill.Object();
    // Shown only with the screens it belongs to; it never catches taps.
    ui::Group(object, 0.0f, ui::GroupInput::PassThrough);
    // A radius of half the height rounds the ends fully.
    ui::Fill(pill, Palette::Dusk, menu::TopBarHeight * 0.5f);
    auto* coins = object.AddComponent<Quillmere::Interface::CoinsInterface>();
    set.coins = coins;

    engine::LayoutRect& coin = ui::Box(object, "Coin", {0.0f, 0.5f}, {62.0f, 0.0f}, {78.0f, 78.0f});
    ui::Picture(coin, "Icons/UI/coin");
    // Anchored to the left edge at full height, so the offsets are plain x positions: 112 to 150,
    // a 38-unit slot.
    engine::LayoutRect& sign =
        ui::Stretch(object, "SignComponent", {0.0f, 0.0f}, {0.0f, 1.0f}, {112.0f, 0.0f}, {150.0f, 0.0f});
    engine::Label& signText =
        ui::Text(sign, 50.0f, Palette::Gold, engine::TextAlignment::Center, {}, "+", Palette::BoldFont);
    signText.SetWrapping(false);
    // Stretches with the pill: from 152 to 28 short of the right edge, 120 units at the present
    // width of 300.
    engine::LayoutRect& value =
        ui::Stretch(object, "ValueComponent", {0.0f, 0.0f}, {1.0f, 1.0f}, {152.0f, 0.0f}, {-28.0f, 0.0f});
    engine::Label& valueText =
        ui::Text(value, 56.0f, Palette::Cream, engine::TextAlignment::Left, {}, "0", Palette::BoldFont);
    valueText.SetWrapping(false);
    coins->SetSignComponent(&signText);
    coins->SetValueComponent(&valueText);
}

void LinkCoinsScreen(ScreenSet& set)
{
    if (!set.coins)
        return;
    set.coins->SetPreview(set.preview);
    engine::SceneObject& object = set.coins->Object();
    // The group starts at alpha 0; the follower drives it from the groups added below, skipping a
    // screen that is absent.
    auto* follower = object.AddComponent<GroupFollower>();
    follower->SetTarget(object.GetComponent<engine::CanvasGroup>());
    if (set.selector)
        follower->Follow(set.selector->Group());
    if (set.preview)
        follower->Follow(set.preview->Group());
}

} // namespace app
