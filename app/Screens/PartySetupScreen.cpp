/*
 * Lays out the screen where players are named and a pack is chosen before a party, and connects
 * its controls to PartySetupInterface. The build step makes one row for each possible player plus
 * an add button in a vertical stack, then the pack choice and the play button, and stores the
 * component in set.partySetup. The link step needs that component and set.party, so it comes after
 * both screens are built. It reaches the controls by path, and the row names must be put together
 * the same way in both steps.
 */
#include "app/Screens/PartySetupScreen.h"

#include "app/Palette.h"
#include "app/Screens/MenuKit.h"
#include "app/Screens/ScreenSet.h"
#include "app/UiKit.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/VerticalLayout.h"
#include "game/Gameplay/PartyRoster.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/PartySetupInterface.h"

#include <string>
#include <vector>

namespace app {

namespace {

// The stack starts 470 below the top and the pack label begins at 1280, which leaves 810. Six
// children of 116 with gaps of 16 take 776; a seventh would need 908.
constexpr float RowHeight = 116.0f;
constexpr float RemoveSize = 116.0f;

// The number is counted from 1 and becomes part of the object's name, which the link step rebuilds
// to find the row's Name and Remove buttons.
engine::SceneObject& PlayerRow(engine::SceneObject& stack, int number)
{
    engine::LayoutRect& row = engine::LayoutRect::Create(stack, "Player_" + std::to_string(number));
    row.SetHeight(RowHeight);
    // Ends 136 short of the right edge: 116 for the remove button and a gap of 20.
    engine::LayoutRect& name = ui::Stretch(row.Object(), "Name", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f},
                                           {-RemoveSize - 20.0f, 0.0f});
    ui::ButtonOn(name, Palette::DuskLight, {}, 0.0f, Palette::Cream, 36.0f);
    engine::LayoutRect& caption =
        ui::Stretch(name.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f}, {40.0f, 0.0f}, {-30.0f, 0.0f});
    engine::Label& text = ui::Text(caption, Palette::BodySize + 4.0f, Palette::Cream,
                                   engine::TextAlignment::Left, {}, {}, Palette::BoldFont);
    text.SetWrapping(false);
    // A name stays on one line and shrinks when it is too long for the row.
    text.SetShrinkToFit(true);
    // Centred half its size in from the right edge, so it ends flush with the row.
    engine::LayoutRect& remove =
        ui::Box(row.Object(), "Remove", {1.0f, 0.5f}, {-RemoveSize * 0.5f, 0.0f}, {RemoveSize, RemoveSize});
    ui::ButtonOn(remove, Palette::Dusk, {}, 0.0f, Palette::Cream, 36.0f);
    engine::LayoutRect& cross = ui::Fill(remove.Object(), "Cross");
    ui::Text(cross, Palette::HeadingSize, Palette::Coral, engine::TextAlignment::Center, {}, "×",
             Palette::BoldFont)
        .SetWrapping(false);
    return row.Object();
}

} // namespace

// Takes the canvas root, database and menu from the set, so these must be filled in first. The
// party is left to the link step, which lets the two party screens be built in either order.
void BuildPartySetupScreen(ScreenSet& set)
{
    auto& setup =
        menu::MakeScreen<Quillmere::Interface::PartySetupInterface>(*set.canvasRoot, "PartySetupInterface");
    engine::SceneObject& screen = setup.Object();
    set.partySetup = &setup;
    setup.SetDatabase(set.database);
    setup.SetMenu(set.menu);
    setup.SetNameColor(Palette::Cream);
    setup.SetTypingColor(Palette::Gold);

    menu::BackPill(screen, "Back", "Party.Back");
    menu::Heading(screen, "Party.Title");
    engine::LayoutRect& hint = ui::Stretch(screen, "Hint", {0.0f, 1.0f}, {1.0f, 1.0f},
                                           {menu::SideMargin + 12.0f, -450.0f}, {-menu::SideMargin, -350.0f});
    ui::Text(hint, Palette::SmallSize + 4.0f, Palette::Lavender, engine::TextAlignment::Left, "Party.Hint")
        .SetShrinkToFit(true);

    // Given no height and pivoted on its top edge, the stack hangs from 470 below the top and
    // extends downwards as children are placed.
    engine::LayoutRect& players = ui::Box(screen, "Players", {0.5f, 1.0f}, {0.0f, -470.0f},
                                          {1080.0f - 2.0f * menu::SideMargin, 0.0f}, {0.5f, 1.0f});
    players.Object().AddComponent<engine::VerticalLayout>()->SetSpacing(16.0f);
    std::vector<engine::SceneObject*> rows;
    // Rows are made up front for the largest party, and their order in the vector is the player
    // order: Player_1 is at index 0.
    for (size_t i = 1; i <= Quillmere::Gameplay::PartyRoster::MaxPlayers; ++i)
        rows.push_back(&PlayerRow(players.Object(), static_cast<int>(i)));
    setup.SetRows(rows);
    // Created after the rows, so that it comes last in the stack.
    engine::LayoutRect& add = engine::LayoutRect::Create(players.Object(), "Add");
    add.SetHeight(RowHeight);
    ui::ButtonOn(add, Palette::Dusk, "Party.Add", Palette::ButtonSize, Palette::Lavender, 36.0f);
    setup.SetAddButton(&add.Object());

    engine::LayoutRect& packLabel =
        ui::Stretch(screen, "PackLabel", {0.0f, 1.0f}, {1.0f, 1.0f}, {menu::SideMargin + 12.0f, -1340.0f},
                    {-menu::SideMargin, -1280.0f});
    ui::Text(packLabel, Palette::SmallSize + 4.0f, Palette::Lavender, engine::TextAlignment::Left,
             "Party.PackLabel")
        .SetShrinkToFit(true);
    // Centred at 1420 and 130 tall, it spans 1355 to 1485, just under its label, which ends at
    // 1340.
    engine::LayoutRect& pack =
        ui::Box(screen, "Pack", {0.5f, 1.0f}, {0.0f, -1420.0f}, {1080.0f - 2.0f * menu::SideMargin, 130.0f});
    ui::ButtonOn(pack, Palette::DuskLight, {}, 0.0f, Palette::Cream, 36.0f);
    engine::LayoutRect& packCaption =
        ui::Stretch(pack.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f}, {40.0f, 0.0f}, {-40.0f, 0.0f});
    engine::Label& packText = ui::Text(packCaption, Palette::BodySize, Palette::Cream,
                                       engine::TextAlignment::Left, {}, {}, Palette::BoldFont);
    packText.SetWrapping(false);
    packText.SetShrinkToFit(true);
    setup.SetPackText(&packText);

    engine::LayoutRect& play =
        ui::Box(screen, "Play", {0.5f, 0.0f}, {0.0f, 170.0f}, {1080.0f - 2.0f * menu::SideMargin, 150.0f});
    ui::ButtonOn(play, Palette::Lavender, "Party.Play", Palette::ButtonSize + 6.0f, Palette::Night, 75.0f);
}

void LinkPartySetupScreen(ScreenSet& set)
{
    Quillmere::Interface::PartySetupInterface* setup = set.partySetup;
    if (!setup)
        return;
    setup->SetParty(set.party);
    engine::Controls& controls = engine::Controls::Of(setup->Object());
    for (size_t i = 0; i < Quillmere::Gameplay::PartyRoster::MaxPlayers; ++i) {
        // Names count from 1 while the handlers pass an index from 0, so Player_1 edits or removes
        // player 0. The index is captured by value because the handlers run long after the loop
        // has ended.
        const std::string row = "Players/Player_" + std::to_string(i + 1);
        controls.OnClick(row + "/Name", [setup, i] { setup->EditName(i); });
        controls.OnClick(row + "/Remove", [setup, i] { setup->RemovePlayer(i); });
    }
    controls.OnClick("Players/Add", [setup] { setup->AddPlayer(); });
    controls.OnClick("Pack", [setup] { setup->NextPack(); });
    controls.OnClick("Play", [setup] { setup->Play(); });
    // Copied out so that the handler holds the menu pointer itself and doesn't depend on the set
    // still existing.
    Quillmere::Interface::MenuInterface* menu = set.menu;
    controls.OnClick("Back", [menu, setup] {
        // Runs before the selector is shown, and also when there is no menu, so text entry isn't
        // left open behind another screen.
        setup->EndText();
        if (menu)
            menu->ShowSelector();
    });
}

} // namespace app
