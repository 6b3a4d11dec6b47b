/*
 * Builds the title screen with two full-size panels laid over each other, Play and Exit, and hands
 * both to the WelcomeInterface, which is asked to switch between them. Presses are wired while
 * building. Those that leave the screen go through the MenuInterface, found at the moment of the
 * press, while those about quitting go to the WelcomeInterface itself. The database and the
 * gameplay flow are taken from the set during the build, so they have to be there first;
 * LinkWelcomeScreen later makes the screen known to the menu.
 */
#include "app/Screens/WelcomeScreen.h"

#include "app/Palette.h"
#include "app/Screens/ScreenSet.h"
#include "app/UiKit.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "game/Gameplay/DailyDilemma.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/WelcomeInterface.h"

namespace app {

namespace {

using engine::Vector2;
namespace P = Palette;

// A sub-panel of the title screen: a bare fading screen of its own.
Quillmere::Interface::InterfaceBase& Panel(engine::SceneObject& parent, const std::string& name)
{
    // Starts at alpha 0, so a panel stays unseen until its interface fades it in. Both panels fill
    // the same parent, which is why they rely on their groups to keep out of each other's way.
    engine::LayoutRect& rect = ui::Fill(parent, name);
    auto* panel = rect.Object().AddComponent<Quillmere::Interface::InterfaceBase>();
    panel->SetGroup(&ui::Group(rect.Object(), 0.0f, ui::GroupInput::PassThrough));
    return *panel;
}

// `y` counts from the parent's bottom edge. The play panel uses 760, 570 and 380: steps of 190 for
// buttons 150 high, so 40 units lie between them. The radius of 75 is half the height and rounds
// the ends fully.
engine::Button& MenuButton(engine::SceneObject& parent, const std::string& name, float y, engine::Color fill,
                           const std::string& key, const std::string& icon = {})
{
    engine::LayoutRect& rect = ui::Box(parent, name, {0.5f, 0.0f}, {0.0f, y}, {720.0f, 150.0f});
    engine::Button& button = ui::ButtonOn(rect, fill, key, P::ButtonSize, P::Cream, 75.0f);
    if (!icon.empty()) {
        // Placed from the button's left edge, apart from the caption, which ButtonOn makes from
        // the key.
        engine::LayoutRect& mark =
            ui::Box(rect.Object(), "Icon", {0.0f, 0.5f}, {86.0f, 0.0f}, {72.0f, 72.0f});
        ui::Picture(mark, icon, P::Cream);
    }
    return button;
}

} // namespace

// Needs set.canvasRoot, and copies set.database and set.gameplayFlow as they are now; filling them
// in afterwards would not reach the daily button.
void BuildWelcomeScreen(ScreenSet& set)
{
    using Quillmere::Interface::WelcomeInterface;
    engine::LayoutRect& root = ui::Fill(*set.canvasRoot, "WelcomeInterface");
    auto* welcome = root.Object().AddComponent<WelcomeInterface>();
    // Invisible at first, like its panels.
    welcome->SetGroup(&ui::Group(root.Object(), 0.0f, ui::GroupInput::PassThrough));
    set.welcome = welcome;
    engine::Controls& controls = engine::Controls::Of(root.Object());

    // The mark: two halves of one circle, the two sides of every question.
    engine::LayoutRect& mark =
        ui::Box(root.Object(), "Mark", {0.5f, 1.0f}, {0.0f, -420.0f}, {300.0f, 300.0f});
    // Each half gives up 8 units at the middle: of 300 units, both get 142 and a gap of 16
    // remains.
    engine::LayoutRect& left =
        ui::Stretch(mark.Object(), "A", {0.0f, 0.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {-8.0f, 0.0f});
    ui::Fill(left, P::Coral, 60.0f);
    engine::LayoutRect& right =
        ui::Stretch(mark.Object(), "B", {0.5f, 0.0f}, {1.0f, 1.0f}, {8.0f, 0.0f}, {0.0f, 0.0f});
    ui::Fill(right, P::Teal, 60.0f);
    engine::LayoutRect& letterA = ui::Fill(left.Object(), "Letter");
    // The A side takes the "Right" key and the B side the "Left" one. The share card pairs its
    // letters with the same keys, so change both places together.
    ui::Text(letterA, P::HeadingSize * 1.4f, P::Night, engine::TextAlignment::Center, "Gameplay.Base.Right",
             {}, P::BoldFont);
    engine::LayoutRect& letterB = ui::Fill(right.Object(), "Letter");
    ui::Text(letterB, P::HeadingSize * 1.4f, P::Night, engine::TextAlignment::Center, "Gameplay.Base.Left",
             {}, P::BoldFont);

    engine::LayoutRect& title =
        ui::Box(root.Object(), "Title", {0.5f, 1.0f}, {0.0f, -720.0f}, {1000.0f, 170.0f});
    ui::Text(title, P::TitleSize, P::Cream, engine::TextAlignment::Center, "Welcome.Title", {}, P::BoldFont);
    engine::LayoutRect& tagline =
        ui::Box(root.Object(), "Tagline", {0.5f, 1.0f}, {0.0f, -860.0f}, {860.0f, 120.0f});
    ui::Text(tagline, P::BodySize, P::Mist, engine::TextAlignment::Center, "Welcome.Tagline");

    Quillmere::Interface::InterfaceBase& play = Panel(root.Object(), "Play");
    welcome->SetPlay(&play);
    engine::Button& playButton = MenuButton(play.Object(), "PlayButton", 760.0f, P::Lavender, "Welcome.Play");
    // The menu is looked up at the press, so it need not exist while the screen is built; without
    // one the press does nothing.
    controls.OnClick(playButton, [] {
        if (auto* menu = Quillmere::Interface::MenuInterface::Instance())
            menu->ShowSelector();
    });
    engine::Button& settingsButton = MenuButton(play.Object(), "SettingsButton", 570.0f, P::DuskLight,
                                                "Welcome.Settings", "Icons/UI/settings");
    controls.OnClick(settingsButton, [] {
        if (auto* menu = Quillmere::Interface::MenuInterface::Instance())
            menu->ShowSettings();
    });
    engine::Button& exitButton = MenuButton(play.Object(), "ExitButton", 380.0f, P::Dusk, "Welcome.Exit");
    // Doesn't quit: it calls Toggle on the screen, and the quitting itself hangs on the confirm
    // button below.
    controls.OnClick(exitButton, [welcome] { welcome->Toggle(); });

    // The round of the day: a small entry under the menu, with the streak beneath its caption.
    engine::LayoutRect& daily =
        ui::Box(play.Object(), "DailyButton", {0.5f, 0.0f}, {0.0f, 200.0f}, {720.0f, 150.0f});
    // Made without MenuButton and without a key, because two lines of text share this button and
    // each needs its own box.
    engine::Button& dailyButton = ui::ButtonOn(daily, P::Teal, {}, P::ButtonSize, P::Night, 75.0f);
    engine::LayoutRect& dailyCaption =
        ui::Box(daily.Object(), "Caption", {0.5f, 1.0f}, {0.0f, -52.0f}, {640.0f, 64.0f});
    ui::Text(dailyCaption, 46.0f, P::Night, engine::TextAlignment::Center, "Welcome.Daily", {}, P::BoldFont);
    engine::LayoutRect& dailyStreak =
        ui::Box(daily.Object(), "DailyStreak", {0.5f, 0.0f}, {0.0f, 42.0f}, {640.0f, 52.0f});
    // Left empty here; the WelcomeInterface gets the label and, in the next line, the gameplay
    // flow.
    welcome->SetDailyStreak(&ui::Text(dailyStreak, 36.0f, P::Night, engine::TextAlignment::Center));
    welcome->SetGameplay(set.gameplayFlow);
    // Both pointers are captured by value. If either is null, or there is no menu, the press is
    // ignored.
    controls.OnClick(dailyButton, [database = set.database, flow = set.gameplayFlow] {
        auto* menu = Quillmere::Interface::MenuInterface::Instance();
        if (!menu || !database || !flow)
            return;
        // The round is chosen at the press from the flow's current day, so a game left open past
        // midnight isn't held to the day it was started. A pick without a round opens nothing.
        const auto pick = Quillmere::Gameplay::DailyDilemma::RoundOfDay(*database, flow->Today());
        if (pick.round)
            menu->ShowDaily(pick.library, pick.round);
    });

    Quillmere::Interface::InterfaceBase& exit = Panel(root.Object(), "Exit");
    welcome->SetExit(&exit);
    // The card's buttons count from the card's bottom edge, not the screen's: 300 and 120 leave 30
    // units between them.
    engine::LayoutRect& card = ui::Box(exit.Object(), "Card", {0.5f, 0.0f}, {0.0f, 600.0f}, {860.0f, 640.0f});
    ui::Fill(card, P::Dusk, 48.0f);
    engine::LayoutRect& question =
        ui::Box(card.Object(), "Question", {0.5f, 1.0f}, {0.0f, -130.0f}, {760.0f, 140.0f});
    ui::Text(question, P::HeadingSize, P::Cream, engine::TextAlignment::Center, "Welcome.Exit.Question", {},
             P::BoldFont);
    engine::Button& confirm =
        MenuButton(card.Object(), "ConfirmButton", 300.0f, P::Coral, "Welcome.Exit.Confirm");
    // The one control here that calls Exit; cancel brings the play panel back instead.
    controls.OnClick(confirm, [welcome] { welcome->Exit(); });
    engine::Button& cancel =
        MenuButton(card.Object(), "CancelButton", 120.0f, P::DuskLight, "Welcome.Exit.Cancel");
    controls.OnClick(cancel, [welcome] { welcome->ShowPlay(); });
}

// Run after BuildWelcomeScreen, which sets set.welcome. Without a menu nothing is registered.
void LinkWelcomeScreen(ScreenSet& set)
{
    if (set.menu)
        set.menu->SetWelcome(set.welcome);
}

} // namespace app
