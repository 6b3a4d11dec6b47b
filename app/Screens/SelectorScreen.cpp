#include "app/Screens/SelectorScreen.h"

#include "app/Palette.h"
#include "app/Screens/MenuKit.h"
#include "app/Screens/ScreenSet.h"
#include "app/Screens/SettingsScreen.h"
#include "app/UiKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayout.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/SelectorInterface.h"
#include "game/Interface/SelectorItem.h"
#include "game/Interface/SettingsInterface.h"

namespace app {

namespace {

using Quillmere::Interface::SelectorItem;

constexpr float RowHeight = 236.0f;
constexpr float IconSize = 168.0f;
constexpr float IconCentre = 40.0f + IconSize * 0.5f;
constexpr float MarkSize = 84.0f;

// The row template: a rounded card with the pack's icon, name and question count; the lock
// marks dim the icon and list how the pack unlocks; the tick shows a finished pack.
SelectorItem& BuildRow(engine::SceneObject& screen)
{
    engine::LayoutRect& rect = ui::Box(screen, "ItemPrefab", {0.5f, 0.5f}, {0.0f, 0.0f}, {984.0f, RowHeight});
    rect.Object().SetActive(false);
    ui::ButtonOn(rect, Palette::DuskLight, {}, 0.0f, Palette::Cream, 44.0f);
    auto* item = rect.Object().AddComponent<SelectorItem>();

    engine::LayoutRect& icon =
        ui::Box(rect.Object(), "IconPackage", {0.0f, 0.5f}, {IconCentre, 0.0f}, {IconSize, IconSize});
    item->SetIconPackage(&ui::Picture(icon, "Icons/Packs/everyday"));

    // A long name wraps upwards from the middle of the row, over the question count.
    engine::LayoutRect& title = ui::Stretch(rect.Object(), "TextTitle", {0.0f, 0.5f}, {1.0f, 1.0f},
                                            {IconCentre * 2.0f + 12.0f, 2.0f}, {-140.0f, -14.0f});
    engine::Label& titleText =
        ui::Text(title, 50.0f, Palette::Cream, engine::TextAlignment::BottomLeft, {}, {}, Palette::BoldFont);
    titleText.SetShrinkToFit(true);
    item->SetTextTitle(&titleText);

    engine::LayoutRect& description =
        ui::Stretch(rect.Object(), "TextDescription", {0.0f, 0.0f}, {1.0f, 0.5f},
                    {IconCentre * 2.0f + 12.0f, 20.0f}, {-150.0f, -10.0f});
    engine::Label& descriptionText =
        ui::Text(description, 40.0f, Palette::Lavender, engine::TextAlignment::TopLeft);
    descriptionText.SetWrapping(false);
    item->SetTextDescription(&descriptionText);

    engine::LayoutRect& locked = ui::Fill(rect.Object(), "GroupLocked");
    item->SetGroupLocked(&locked.Object());
    engine::LayoutRect& shade =
        ui::Box(locked.Object(), "Shade", {0.0f, 0.5f}, {IconCentre, 0.0f}, {IconSize, IconSize});
    ui::Fill(shade, Palette::Hex(0x1D1B2E, 0.62f), 44.0f);
    engine::LayoutRect& padlock =
        ui::Box(locked.Object(), "Lock", {0.0f, 0.5f}, {IconCentre, 0.0f}, {88.0f, 88.0f});
    ui::Picture(padlock, "Icons/UI/lock");

    // The marks stack down the right edge, centred on the row whichever of them shows.
    engine::LayoutRect& marks =
        ui::Box(locked.Object(), "Marks", {1.0f, 0.5f}, {-36.0f, 0.0f}, {MarkSize, 0.0f}, {1.0f, 0.5f});
    auto* stack = marks.Object().AddComponent<engine::VerticalLayout>();
    stack->SetSpacing(14.0f);
    auto mark = [&](const char* name, const char* picture) {
        engine::LayoutRect& rectOfMark = engine::LayoutRect::Create(marks.Object(), name);
        rectOfMark.SetHeight(MarkSize);
        ui::Picture(rectOfMark, picture);
        return &rectOfMark.Object();
    };
    // The advertisement mark above the coin, so that the coin and its price sit beside the
    // question count, clear of a long name.
    item->SetIconAds(mark("IconAds", "Icons/UI/ad"));
    engine::SceneObject* coin = mark("IconCoin", "Icons/UI/coin");
    item->SetIconCoin(coin);
    engine::LayoutRect& price =
        ui::Box(*coin, "TextPrice", {0.0f, 0.5f}, {-10.0f, 0.0f}, {170.0f, MarkSize}, {1.0f, 0.5f});
    engine::Label& priceText =
        ui::Text(price, 44.0f, Palette::Gold, engine::TextAlignment::Right, {}, {}, Palette::BoldFont);
    priceText.SetWrapping(false);
    item->SetTextPrice(&priceText);

    engine::LayoutRect& tick =
        ui::Box(rect.Object(), "IconTick", {1.0f, 0.5f}, {-36.0f, 0.0f}, {96.0f, 96.0f}, {1.0f, 0.5f});
    ui::Picture(tick, "Icons/UI/tick");
    tick.Object().SetActive(false);
    item->SetIconTick(&tick.Object());
    return *item;
}

} // namespace

void BuildSelectorScreen(ScreenSet& set)
{
    auto& selector =
        menu::MakeScreen<Quillmere::Interface::SelectorInterface>(*set.canvasRoot, "SelectorInterface");
    engine::SceneObject& screen = selector.Object();
    set.selector = &selector;
    selector.SetDatabase(set.database);

    menu::BackPill(screen, "Back", "Selection.Back");
    menu::IconButton(screen, "Settings", {1.0f, 1.0f}, {-menu::SideMargin - 55.0f, menu::TopBarCentre},
                     110.0f, "Icons/UI/settings", Palette::DuskLight);
    menu::Heading(screen, "Selection.Title");
    // Beside the heading, at the right: how the player compares with the world.
    menu::IconButton(screen, "Profile", {1.0f, 1.0f}, {-menu::SideMargin - 55.0f, -270.0f}, 110.0f,
                     "Icons/UI/profile", Palette::DuskLight);
    // And play with friends on this device.
    menu::IconButton(screen, "Party", {1.0f, 1.0f}, {-menu::SideMargin - 55.0f - 110.0f - 24.0f, -270.0f},
                     110.0f, "Icons/UI/party", Palette::DuskLight);

    // The scrolled list: the viewport, the content that the rows stack in, and the bar.
    menu::ScrolledList list = menu::ScrolledListBelowHeading(screen, 28.0f);
    engine::LayoutRect& content = list.content;
    engine::ScrollBar* scroll = &list.bar;

    selector.SetParent(&content.Object());
    selector.SetScroll(scroll);
    selector.SetItemPrefab(&BuildRow(screen));
}

void LinkSelectorScreen(ScreenSet& set)
{
    if (!set.selector)
        return;
    engine::SceneObject& screen = set.selector->Object();
    set.selector->SetCoins(set.coins);
    Quillmere::Interface::MenuInterface* menu = set.menu;
    engine::Controls& controls = engine::Controls::Of(screen);
    controls.OnClick("Back", [menu] {
        if (menu)
            menu->ShowWelcome();
    });
    controls.OnClick("Profile", [menu] {
        if (menu)
            menu->ShowProfile();
    });
    controls.OnClick("Party", [menu] {
        if (menu)
            menu->ShowPartySetup();
    });
    SettingsReturn* back = set.settings ? set.settings->Object().GetComponent<SettingsReturn>() : nullptr;
    controls.OnClick("Settings", [menu, back] {
        if (!menu)
            return;
        if (back)
            back->SetToSelector(true);
        menu->ShowSettings();
    });
}

} // namespace app
