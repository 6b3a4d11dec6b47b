/*
 * Builds the prompt that asks for a rating and connects its two buttons. BuildRateScreen puts a
 * centred card over a veil and leaves the interface component in set.rate; LinkRateScreen gives
 * that interface to the rating manager and finds the buttons by the names used while building.
 * Rating goes through the manager, while dismissing goes straight to the interface.
 */
#include "app/Screens/RateScreen.h"

#include "app/Palette.h"
#include "app/Screens/MenuKit.h"
#include "app/Screens/ScreenSet.h"
#include "app/UiKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/Interface/RateAppInterface.h"
#include "game/RateApp/RateApp.h"

namespace app {

void BuildRateScreen(ScreenSet& set)
{
    auto& rate =
        menu::MakeScreen<Quillmere::Interface::RateAppInterface>(*set.canvasRoot, "RateAppInterface");
    engine::SceneObject& screen = rate.Object();
    set.rate = &rate;
    menu::Veil(screen);

    engine::LayoutRect& card = ui::Box(screen, "Card", {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 1120.0f});
    // Taps on the card's bare areas stop here rather than reach what lies behind it.
    ui::Fill(card, Palette::Dusk, 56.0f).SetCatchesTaps(true);

    engine::LayoutRect& star =
        ui::Box(card.Object(), "Star", {0.5f, 1.0f}, {0.0f, -170.0f}, {210.0f, 210.0f});
    ui::Picture(star, "Icons/UI/star");
    menu::Float(star, 12.0f, 3.0f);

    engine::LayoutRect& title =
        ui::Stretch(card.Object(), "Title", {0.0f, 1.0f}, {1.0f, 1.0f}, {56.0f, -500.0f}, {-56.0f, -300.0f});
    ui::Text(title, Palette::HeadingSize - 4.0f, Palette::Cream, engine::TextAlignment::Center, "Rate.Title",
             {}, Palette::BoldFont);
    engine::LayoutRect& text =
        ui::Stretch(card.Object(), "Text", {0.0f, 1.0f}, {1.0f, 1.0f}, {76.0f, -760.0f}, {-76.0f, -530.0f});
    ui::Text(text, Palette::BodySize, Palette::Lavender, engine::TextAlignment::Top, "Rate.Text");

    // From the card's foot, Later spans 48 to 160 and Rate 188 to 324; the text above them ends at
    // 360 (1120 - 760).
    engine::LayoutRect& rateButton =
        ui::Box(card.Object(), "Rate", {0.5f, 0.0f}, {0.0f, 256.0f}, {720.0f, 136.0f});
    ui::ButtonOn(rateButton, Palette::Gold, "Rate.Rate", Palette::ButtonSize, Palette::Night, 68.0f);
    engine::LayoutRect& later =
        ui::Box(card.Object(), "Later", {0.5f, 0.0f}, {0.0f, 104.0f}, {720.0f, 112.0f});
    ui::ButtonOn(later, Palette::DuskLight, "Rate.Later", Palette::ButtonSize, Palette::Cream, 56.0f);
}

void LinkRateScreen(ScreenSet& set)
{
    if (!set.rate)
        return;
    Quillmere::Interface::RateAppInterface* rate = set.rate;
    Quillmere::RateApp::RateApp* manager = set.rateApp;
    // The manager is optional: without one, Rate does nothing and Later still hides the prompt.
    if (manager)
        manager->SetInterface(rate);
    engine::Controls& controls = engine::Controls::Of(rate->Object());
    controls.OnClick("Card/Rate", [manager] {
        if (manager)
            manager->Rate();
    });
    controls.OnClick("Card/Later", [rate] { rate->Hide(); });
}

} // namespace app
