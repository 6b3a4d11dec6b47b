#include "app/Screens/SettingsScreen.h"

#include "app/Palette.h"
#include "app/Screens/MenuKit.h"
#include "app/Screens/ScreenSet.h"
#include "app/UiKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/VerticalLayout.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/SettingsInterface.h"
#include "game/Settings/Settings.h"

namespace app {

namespace {

constexpr float RowHeight = 190.0f;

// The sound row's pictogram follows the sound switch: a speaker, crossed out while muted.
class SoundIcon : public engine::Component
{
public:
    explicit SoundIcon(engine::Image* image) : m_Image(image) {}

protected:
    void OnUpdate(double) override
    {
        if (m_Image)
            m_Image->SetPicture(Quillmere::Settings::Settings::AudioEnabled() ? "Icons/UI/sound-on"
                                                                              : "Icons/UI/sound-off");
    }

private:
    engine::Image* m_Image;
};

// A switch row: a card with an icon, a key-bound caption, and room at the right for its state.
engine::LayoutRect& Row(engine::SceneObject& rows, const std::string& name, const std::string& icon,
                        const std::string& key)
{
    engine::LayoutRect& rect = engine::LayoutRect::Create(rows, name);
    rect.SetHeight(RowHeight);
    ui::ButtonOn(rect, Palette::DuskLight, {}, 0.0f, Palette::Cream, 48.0f);
    engine::LayoutRect& glyph = ui::Box(rect.Object(), "Icon", {0.0f, 0.5f}, {100.0f, 0.0f}, {88.0f, 88.0f});
    if (!icon.empty())
        ui::Picture(glyph, icon);
    engine::LayoutRect& caption =
        ui::Stretch(rect.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f}, {180.0f, 0.0f}, {-300.0f, 0.0f});
    ui::Text(caption, Palette::AnswerSize, Palette::Cream, engine::TextAlignment::Left, key, {},
             Palette::BoldFont)
        .SetWrapping(false);
    return rect;
}

// A check box at the right of a row, with its tick inside.
engine::SceneObject& Tick(engine::LayoutRect& row, const std::string& name)
{
    engine::LayoutRect& box = ui::Box(row.Object(), "Box", {1.0f, 0.5f}, {-110.0f, 0.0f}, {116.0f, 116.0f});
    ui::Fill(box, Palette::Night, 32.0f);
    engine::LayoutRect& tick = ui::Box(box.Object(), name, {0.5f, 0.5f}, {0.0f, 0.0f}, {92.0f, 92.0f});
    ui::Picture(tick, "Icons/UI/tick");
    return tick.Object();
}

} // namespace

void BuildSettingsScreen(ScreenSet& set)
{
    auto& settings =
        menu::MakeScreen<Quillmere::Interface::SettingsInterface>(*set.canvasRoot, "SettingsInterface");
    engine::SceneObject& screen = settings.Object();
    screen.AddComponent<SettingsReturn>();
    set.settings = &settings;

    menu::BackPill(screen, "Back", "Settings.Back");
    menu::Heading(screen, "Settings.Title");

    engine::LayoutRect& rows = ui::Box(screen, "Rows", {0.5f, 1.0f}, {0.0f, -400.0f},
                                       {1080.0f - 2.0f * menu::SideMargin, 0.0f}, {0.5f, 1.0f});
    rows.Object().AddComponent<engine::VerticalLayout>()->SetSpacing(32.0f);

    // No pictogram says "language" as well as two letters of the player's alphabet.
    engine::LayoutRect& language = Row(rows.Object(), "Language", {}, "Settings.Language");
    ui::Text(*language.Object().Child("Icon")->GetComponent<engine::LayoutRect>(), 52.0f, Palette::Lavender,
             engine::TextAlignment::Center, "Settings.Language.Icon", {}, Palette::BoldFont)
        .SetWrapping(false);
    engine::LayoutRect& name = ui::Stretch(language.Object(), "LanguageTextComp", {0.5f, 0.0f}, {1.0f, 1.0f},
                                           {0.0f, 0.0f}, {-56.0f, 0.0f});
    engine::Label& nameText = ui::Text(name, Palette::AnswerSize, Palette::Lavender,
                                       engine::TextAlignment::Right, {}, {}, Palette::BoldFont);
    nameText.SetWrapping(false);
    settings.SetLanguageTextComp(&nameText);

    engine::LayoutRect& sound = Row(rows.Object(), "Sound", "Icons/UI/sound-on", "Settings.Sound");
    engine::SceneObject& soundIcon = *sound.Object().Child("Icon");
    soundIcon.AddComponent<SoundIcon>(soundIcon.GetComponent<engine::Image>());
    settings.SetSoundTick(&Tick(sound, "SoundTick"));
    engine::LayoutRect& ads = Row(rows.Object(), "Ads", "Icons/UI/ad", "Settings.Ads");
    settings.SetAdsTick(&Tick(ads, "AdsTick"));
}

void LinkSettingsScreen(ScreenSet& set)
{
    if (!set.settings)
        return;
    Quillmere::Interface::SettingsInterface* settings = set.settings;
    engine::SceneObject& screen = settings->Object();
    engine::Controls& controls = engine::Controls::Of(screen);
    controls.OnClick("Rows/Language", [settings] { settings->ToggleLanguage(); });
    controls.OnClick("Rows/Sound", [settings] { settings->ToggleAudio(); });
    controls.OnClick("Rows/Ads", [settings] { settings->ToggleAds(); });

    Quillmere::Interface::MenuInterface* menu = set.menu;
    SettingsReturn* back = screen.GetComponent<SettingsReturn>();
    controls.OnClick("Back", [menu, back] {
        if (!menu)
            return;
        const bool toSelector = back && back->ToSelector();
        if (back)
            back->SetToSelector(false);
        toSelector ? menu->ShowSelector() : menu->ShowWelcome();
    });
}

} // namespace app
