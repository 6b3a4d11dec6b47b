/*
 * Builds the settings screen from code and wires its presses, in two passes that must run in this
 * order. BuildSettingsScreen creates the rows under the canvas root, hands labels and ticks to the
 * SettingsInterface and to a ComfortRows component, and stores the screen in set.settings.
 * LinkSettingsScreen then finds the controls by path, so the object names given while building
 * have to match the paths used while linking. The comfort handlers change a setting and touch no
 * widget: SoundIcon and ComfortRows read the settings at each update and bring the screen in line.
 */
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
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Comfort.h"
#include "game/Settings/Settings.h"

#include <string>

namespace app {

namespace {

// Also gives the height of a Value box: 150 - 40 = 110.
constexpr float RowHeight = 150.0f;
constexpr float RowSpacing = 20.0f;
// VolumeRow places its level and its minus by this size, so they move along when it changes. The
// caption's end there is a plain 470 and has to be adjusted by hand.
constexpr float StepButtonSize = 112.0f;

// The sound row's pictogram follows the sound switch: a speaker, crossed out while muted.
class SoundIcon : public engine::Component
{
public:
    explicit SoundIcon(engine::Image* image) : m_Image(image) {}

protected:
    // Polled rather than told, so a change of the sound switch made elsewhere also shows at the
    // next update.
    void OnUpdate(double) override
    {
        if (m_Image)
            m_Image->SetPicture(Quillmere::Settings::Settings::AudioEnabled() ? "Icons/UI/sound-on"
                                                                              : "Icons/UI/sound-off");
    }

private:
    // Borrowed from the row's Icon object; null leaves the icon as it is.
    engine::Image* m_Image;
};

// The comfort rows follow the comfort settings: the text size and volumes written out, the
// ticks of the palette and motion switches. Written again only when the text would change (a
// setting or the language).
class ComfortRows : public engine::Component
{
public:
    // The setters store borrowed pointers to widgets under the same screen. A slot left null is
    // skipped by Refresh, so the component works with some of the rows missing.
    void SetTextSize(engine::Label* label) { m_TextSize = label; }
    void SetMusic(engine::Label* label) { m_Music = label; }
    void SetEffects(engine::Label* label) { m_Effects = label; }
    void SetPaletteTick(engine::SceneObject* tick) { m_PaletteTick = tick; }
    void SetMotionTick(engine::SceneObject* tick) { m_MotionTick = tick; }

protected:
    void OnStarted() override { Refresh(); }
    void OnUpdate(double) override { Refresh(); }

private:
    // Formats the percent with the current language's pattern and compares the finished text with
    // the label's. Comparing the text, not the number, is what catches a change of language while
    // the value stays the same.
    static void Write(engine::Label* label, int32_t percent)
    {
        if (!label)
            return;
        // Used when there is no localization service yet: 125 then reads "125 %".
        std::string text = "{0} %";
        if (LocalizationService* service = LocalizationService::Instance())
            text = service->GetTextByKey("Settings.Percent");
        text = LocalizationService::Format(text, {std::to_string(percent)});
        if (label->Text() != text)
            label->SetText(text);
    }
    // Reads the settings once, so that all five rows show the same state within one update.
    void Refresh()
    {
        const Quillmere::Settings::ComfortValues values = Quillmere::Settings::Comfort::Values();
        Write(m_TextSize, values.TextSize());
        Write(m_Music, values.MusicVolume());
        Write(m_Effects, values.EffectsVolume());
        if (m_PaletteTick)
            m_PaletteTick->SetActive(values.SafePalette());
        if (m_MotionTick)
            m_MotionTick->SetActive(values.ReducedMotion());
    }

    engine::Label* m_TextSize = nullptr;
    engine::Label* m_Music = nullptr;
    engine::Label* m_Effects = nullptr;
    engine::SceneObject* m_PaletteTick = nullptr;
    engine::SceneObject* m_MotionTick = nullptr;
};

// A switch row: a card with an icon, a key-bound caption, and room at the right for its state.
// Whether a row is pressed as a whole, or holds controls of its own.
enum class RowPress
{
    Whole,
    Inside,
};

// Makes a row with the children "Icon" and "Caption", which callers and paths rely on.
// `captionEnd` is the width kept free at the right for the row's value, tick or step controls; a
// caption too long for the rest shrinks instead of running under them.
engine::LayoutRect& Row(engine::SceneObject& rows, const std::string& name, const std::string& icon,
                        const std::string& key, RowPress press = RowPress::Whole, float captionEnd = 300.0f)
{
    engine::LayoutRect& rect = engine::LayoutRect::Create(rows, name);
    // Just the height is set; placing the row is left to the VerticalLayout on the parent.
    rect.SetHeight(RowHeight);
    // The button gets no caption of its own, as the label below needs its own margins. An Inside
    // row is a plain card, so that presses belong to the step controls in it.
    if (press == RowPress::Whole)
        ui::ButtonOn(rect, Palette::DuskLight, {}, 0.0f, Palette::Cream, 48.0f);
    else
        ui::Fill(rect, Palette::DuskLight, 48.0f);
    // Created even without a picture: the language row passes no icon and writes letters into this
    // box.
    engine::LayoutRect& glyph = ui::Box(rect.Object(), "Icon", {0.0f, 0.5f}, {100.0f, 0.0f}, {88.0f, 88.0f});
    if (!icon.empty())
        ui::Picture(glyph, icon);
    engine::LayoutRect& caption = ui::Stretch(rect.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f},
                                              {180.0f, 0.0f}, {-captionEnd, 0.0f});
    engine::Label& text = ui::Text(caption, Palette::AnswerSize, Palette::Cream, engine::TextAlignment::Left,
                                   key, {}, Palette::BoldFont);
    text.SetWrapping(false);
    // Some languages say it at length.
    text.SetShrinkToFit(true);
    return rect;
}

// A value written at the right of a row, `end` units from its right edge.
engine::Label& Value(engine::LayoutRect& row, const std::string& name, float end, float width)
{
    // The last pair puts the pivot on the right edge, so `end` measures to the box's right side.
    // For the text size, end 56 and width 240 take 56 to 296 units from the row's edge, just
    // inside the default caption end of 300.
    engine::LayoutRect& box =
        ui::Box(row.Object(), name, {1.0f, 0.5f}, {-end, 0.0f}, {width, RowHeight - 40.0f}, {1.0f, 0.5f});
    // Has neither key nor text: the ComfortRows component writes it once it starts.
    engine::Label& label = ui::Text(box, Palette::AnswerSize, Palette::Lavender,
                                    engine::TextAlignment::Center, {}, {}, Palette::BoldFont);
    label.SetWrapping(false);
    label.SetShrinkToFit(true);
    return label;
}

// A round step control (a minus or a plus) in a row.
void StepButton(engine::LayoutRect& row, const std::string& name, float end, const char* sign)
{
    engine::LayoutRect& box = ui::Box(row.Object(), name, {1.0f, 0.5f}, {-end, 0.0f},
                                      {StepButtonSize, StepButtonSize}, {1.0f, 0.5f});
    // A corner radius of half the size, 56 of 112, makes the square a circle.
    ui::ButtonOn(box, Palette::Night, {}, 0.0f, Palette::Cream, StepButtonSize / 2);
    engine::LayoutRect& caption = ui::Fill(box.Object(), "Caption");
    // The sign is passed as plain text, not as a key, so it is the same in all languages.
    ui::Text(caption, 72.0f, Palette::Cream, engine::TextAlignment::Center, {}, sign, Palette::BoldFont)
        .SetWrapping(false);
}

// A volume row: its caption, then minus, the level, plus.
engine::Label& VolumeRow(engine::SceneObject& rows, const std::string& name, const std::string& icon,
                         const std::string& key)
{
    // Counted from the row's right edge, plus takes 40 to 152, the level 156 to 332 and minus 336
    // to 448, with gaps of 4. The caption ends at 470, which leaves it 22 units clear of the
    // minus.
    engine::LayoutRect& row = Row(rows, name, icon, key, RowPress::Inside, 470.0f);
    StepButton(row, "Plus", 40.0f, "+");
    engine::Label& level = Value(row, "Level", 44.0f + StepButtonSize, 176.0f);
    // The true minus sign, not a hyphen, to match the plus.
    StepButton(row, "Minus", 48.0f + StepButtonSize + 176.0f, "\u2212");
    return level;
}

// A check box at the right of a row, with its tick inside.
engine::SceneObject& Tick(engine::LayoutRect& row, const std::string& name)
{
    // The box is named "Box" in each row and the tick inside it bears the given name, as in
    // Sound/Box/SoundTick. The tick is what is returned, so switching it off leaves the empty box
    // in view.
    engine::LayoutRect& box = ui::Box(row.Object(), "Box", {1.0f, 0.5f}, {-110.0f, 0.0f}, {116.0f, 116.0f});
    ui::Fill(box, Palette::Night, 32.0f);
    engine::LayoutRect& tick = ui::Box(box.Object(), name, {0.5f, 0.5f}, {0.0f, 0.0f}, {92.0f, 92.0f});
    ui::Picture(tick, "Icons/UI/tick");
    return tick.Object();
}

} // namespace

// Needs set.canvasRoot, which is used without a check. The rows are created from top to bottom as
// they are to stand.
void BuildSettingsScreen(ScreenSet& set)
{
    auto& settings =
        menu::MakeScreen<Quillmere::Interface::SettingsInterface>(*set.canvasRoot, "SettingsInterface");
    engine::SceneObject& screen = settings.Object();
    // Added here so that LinkSettingsScreen finds it on the screen when it wires the back control.
    screen.AddComponent<SettingsReturn>();
    set.settings = &settings;

    menu::BackPill(screen, "Back", "Settings.Back");
    menu::Heading(screen, "Settings.Title");

    // Hung from its top edge 350 units below the screen's top, with no height of its own: the rows
    // stack downwards from there.
    engine::LayoutRect& rows = ui::Box(screen, "Rows", {0.5f, 1.0f}, {0.0f, -350.0f},
                                       {1080.0f - 2.0f * menu::SideMargin, 0.0f}, {0.5f, 1.0f});
    rows.Object().AddComponent<engine::VerticalLayout>()->SetSpacing(RowSpacing);

    // No pictogram says "language" as well as two letters of the player's alphabet.
    // The caption and the language's name share the row, each in its own part, so that neither
    // runs into the other when the text is large.
    engine::LayoutRect& language =
        Row(rows.Object(), "Language", {}, "Settings.Language", RowPress::Whole, 424.0f);
    // Row has just created "Icon" and left it without a picture, so the lookup can be used
    // unchecked and the box is free for a label.
    ui::Text(*language.Object().Child("Icon")->GetComponent<engine::LayoutRect>(), 52.0f, Palette::Lavender,
             engine::TextAlignment::Center, "Settings.Language.Icon", {}, Palette::BoldFont)
        .SetWrapping(false);
    // The name spans 404 to 56 units from the right edge and the caption ends at 424, which keeps
    // 20 units between them.
    engine::LayoutRect& name = ui::Stretch(language.Object(), "LanguageTextComp", {1.0f, 0.0f}, {1.0f, 1.0f},
                                           {-404.0f, 0.0f}, {-56.0f, 0.0f});
    engine::Label& nameText = ui::Text(name, Palette::AnswerSize, Palette::Lavender,
                                       engine::TextAlignment::Right, {}, {}, Palette::BoldFont);
    nameText.SetWrapping(false);
    nameText.SetShrinkToFit(true);
    // The label is empty so far; the SettingsInterface receives it to write the language's name.
    settings.SetLanguageTextComp(&nameText);

    engine::LayoutRect& sound = Row(rows.Object(), "Sound", "Icons/UI/sound-on", "Settings.Sound");
    engine::SceneObject& soundIcon = *sound.Object().Child("Icon");
    // Takes the image Row put on the icon, so the picture named in the Row call is just the first
    // one shown.
    soundIcon.AddComponent<SoundIcon>(soundIcon.GetComponent<engine::Image>());
    settings.SetSoundTick(&Tick(sound, "SoundTick"));
    engine::LayoutRect& ads = Row(rows.Object(), "Ads", "Icons/UI/ad", "Settings.Ads");
    settings.SetAdsTick(&Tick(ads, "AdsTick"));

    // Comfort: text size, the safe palette, shorter animations, music and effects levels.
    auto* comfort = screen.AddComponent<ComfortRows>();
    engine::LayoutRect& textSize = Row(rows.Object(), "TextSize", "Icons/UI/text-size", "Settings.TextSize");
    // ComfortRows sits on the screen, not on a row, and collects the widgets of all five comfort
    // rows here.
    comfort->SetTextSize(&Value(textSize, "TextSizeValue", 56.0f, 240.0f));
    engine::LayoutRect& palette = Row(rows.Object(), "Palette", "Icons/UI/palette", "Settings.Palette");
    comfort->SetPaletteTick(&Tick(palette, "PaletteTick"));
    engine::LayoutRect& motion = Row(rows.Object(), "Motion", "Icons/UI/motion", "Settings.Motion");
    comfort->SetMotionTick(&Tick(motion, "MotionTick"));
    comfort->SetMusic(&VolumeRow(rows.Object(), "Music", "Icons/UI/music", "Settings.Music"));
    comfort->SetEffects(&VolumeRow(rows.Object(), "Effects", "Icons/UI/sound-on", "Settings.Effects"));
}

// Run it after BuildSettingsScreen and once set.menu is filled in: the handlers keep the pointers
// they find now and don't look into the set again.
void LinkSettingsScreen(ScreenSet& set)
{
    // Without a built screen there is nothing to wire.
    if (!set.settings)
        return;
    Quillmere::Interface::SettingsInterface* settings = set.settings;
    engine::SceneObject& screen = settings->Object();
    engine::Controls& controls = engine::Controls::Of(screen);
    // Paths start below the screen object, so "SettingsInterface" is left out.
    controls.OnClick("Rows/Language", [settings] { settings->ToggleLanguage(); });
    controls.OnClick("Rows/Sound", [settings] { settings->ToggleAudio(); });
    controls.OnClick("Rows/Ads", [settings] { settings->ToggleAds(); });
    using Quillmere::Settings::Comfort;
    // The comfort settings are reached through static calls, so these handlers capture nothing.
    controls.OnClick("Rows/TextSize", [] { Comfort::NextTextSize(); });
    controls.OnClick("Rows/Palette", [] { Comfort::ToggleSafePalette(); });
    controls.OnClick("Rows/Motion", [] { Comfort::ToggleReducedMotion(); });
    // The argument is a direction, one step down or up; the size of a step is decided in Comfort.
    controls.OnClick("Rows/Music/Minus", [] { Comfort::StepMusicVolume(-1); });
    controls.OnClick("Rows/Music/Plus", [] { Comfort::StepMusicVolume(+1); });
    controls.OnClick("Rows/Effects/Minus", [] { Comfort::StepEffectsVolume(-1); });
    controls.OnClick("Rows/Effects/Plus", [] { Comfort::StepEffectsVolume(+1); });

    Quillmere::Interface::MenuInterface* menu = set.menu;
    SettingsReturn* back = screen.GetComponent<SettingsReturn>();
    // With no menu at link time the back control does nothing.
    controls.OnClick("Back", [menu, back] {
        if (!menu)
            return;
        // Read before it is cleared. The clearing makes the flag good for one return: if the
        // settings are next opened from the title screen, back leads there and not to the pack
        // list.
        const bool toSelector = back && back->ToSelector();
        if (back)
            back->SetToSelector(false);
        toSelector ? menu->ShowSelector() : menu->ShowWelcome();
    });
}

} // namespace app
