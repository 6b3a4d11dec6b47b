/*
 * Checks the settings rows, the prompt to rate the app, and the texts bound to localisation keys
 * on these screens. A tap on a row is followed through its effects: the live setting, the sound
 * source, the picture, and at the end the record read back from the save store. The prompt is
 * tried both ways, put off and accepted, and its moving star is measured at two window sizes. The
 * last test walks the whole canvas once per language.
 */
#include "engine/save/SaveStore.h"
#include "tests/sdl/screens/MenuScreensFixture.h"

#include "engine/core/Engine.h"
#include "engine/ui/Display.h"
#include "game/Settings/SettingsValues.h"

namespace screen_tests {
namespace {

TEST_F(MenuScreensTest, TheSettingsRowsToggleTheirSwitches)
{
    Build();
    menu->ShowSettings();
    Advance(1.2);
    Render("settings");
    EXPECT_EQ(Text("SettingsInterface/Rows/Language/LanguageTextComp"), "English");
    const engine::Rect box =
        Find("SettingsInterface/Rows/Sound/Box")->GetComponent<engine::LayoutRect>()->CanvasRect();
    // Reads the pixel anew on each call, so the same point serves before and after the switch,
    // provided a Render comes in between.
    auto tickPixel = [&] { return At(box.x + 22.0f, 1920.0f - box.Center().y); };
    EXPECT_TRUE(Near(tickPixel(), app::Palette::Teal, 12)) << tickPixel();

    Tap("SettingsInterface/Rows/Sound");
    Advance(0.05);
    Render("settings-muted");
    EXPECT_FALSE(Settings::AudioEnabled());
    // The music source is muted as part of the same tap, so the setting and what is heard cannot
    // drift apart.
    EXPECT_TRUE(sound->MusicSource()->Mute());
    EXPECT_TRUE(Near(tickPixel(), app::Palette::Night)) << "the tick goes: " << tickPixel();
    EXPECT_EQ(set.settings->Object().Find("Rows/Sound/Icon")->GetComponent<engine::Image>()->Picture(),
              "Icons/UI/sound-off");

    Tap("SettingsInterface/Rows/Ads");
    EXPECT_FALSE(Settings::AdsEnabled());
    Tap("SettingsInterface/Rows/Language");
    Advance(0.05);
    Render("settings-ru");
    EXPECT_EQ(Text("SettingsInterface/Heading"), "Настройки");
    EXPECT_EQ(Text("SettingsInterface/Rows/Language/LanguageTextComp"), "Russian");
    // Loaded into a fresh object from the store, not taken from the live settings: the three taps
    // must have been saved without any explicit request to save.
    Quillmere::Settings::SettingsValues saved;
    ASSERT_TRUE(run->Store().Load("Settings", saved));
    EXPECT_EQ(saved.Language(), engine::LanguageId::Russian);
    EXPECT_FALSE(saved.AudioEnabled());
    EXPECT_FALSE(saved.AdsEnabled());
}

TEST_F(MenuScreensTest, TheRatePromptRatesOrStepsAside)
{
    Build();
    menu->ShowSettings();
    Advance(1.2);
    // Shown while the settings are open, so that there is a live row beneath for the prompt to
    // cover.
    set.rate->Show();
    Advance(0.6);
    Render("rate");
    const engine::Rect rate =
        Find("RateAppInterface/Card/Rate")->GetComponent<engine::LayoutRect>()->CanvasRect();
    EXPECT_TRUE(Near(At(rate.x + 60.0f, 1920.0f - rate.Center().y), app::Palette::Gold));
    EXPECT_FALSE(
        engine::UiInput::HitTest(
            run->Scene(),
            Find("SettingsInterface/Rows/Sound")->GetComponent<engine::LayoutRect>()->ScreenRect().Center())
            .Clicked())
        << "the prompt covers what lies beneath";

    Tap("RateAppInterface/Card/Later");
    Advance(0.6);
    // A dismissed prompt must stop blocking input, or the screen beneath would stay out of reach.
    EXPECT_FALSE(set.rate->Group()->BlocksInput());
    // Putting it off does not count as rated, and the prompt can be shown again below.
    EXPECT_FALSE(set.rateApp->RateDone());
    EXPECT_TRUE(opened.empty());

    set.rate->Show();
    Advance(0.6);
    Tap("RateAppInterface/Card/Rate");
    // Compared as a whole list: the store page is opened once, within the tap, and the earlier
    // refusal added nothing.
    EXPECT_EQ(opened, (std::vector<std::string>{set.rateApp->StorePageLink()}));
    EXPECT_TRUE(set.rateApp->RateDone());
    Advance(0.6);
    EXPECT_FLOAT_EQ(set.rate->Group()->Alpha(), 0.0f);
}

TEST_F(MenuScreensTest, TheBobbingStarStaysInItsPlaceWhenTheWindowChangesSize)
{
    Build();
    set.rate->Show();
    engine::LayoutRect& star = *Find("RateAppInterface/Card/Star")->GetComponent<engine::LayoutRect>();
    auto centre = [&] { return star.CanvasRect().Center().y; };
    // The star's resting height: half of the 1920 canvas, plus 560, less 170, which is 1350.
    const float place = 960.0f + 560.0f - 170.0f;
    // Twelve samples a quarter of a second apart follow the bobbing for three seconds. Each must
    // lie between 1337.5 and 1362.5: a swing of 12 with half a unit to spare.
    for (int i = 0; i < 12; ++i) {
        Advance(0.25);
        EXPECT_NEAR(centre(), place, 12.5f);
    }
    // The new size keeps the 9 to 16 shape, so the resting place stays at 1350 in canvas units and
    // only the swing grows, to 24.
    engine::Display::Current()->SetSize(540, 960);
    for (int i = 0; i < 12; ++i) {
        Advance(0.25);
        EXPECT_NEAR(centre(), place, 24.5f)
            << "twelve pixels are twice as many canvas units at half the size";
    }
    Render("rate-small-window");
}

TEST_F(MenuScreensTest, RussianPrompt)
{
    Build(engine::LanguageId::Russian);
    set.rate->Show();
    Advance(0.6);
    Render("rate-ru");
    EXPECT_EQ(Text("RateAppInterface/Card/Rate/Caption"), "Оценить");
}

// Every fixed text of these screens is bound to a key that both tables hold.
TEST_F(MenuScreensTest, NoFixedLabelLacksItsText)
{
    for (auto language : {engine::LanguageId::English, engine::LanguageId::Russian}) {
        // Builds the screens again for each language, so the labels are checked against both
        // tables.
        Build(language);
        run->Step();
        int labels = 0;
        set.canvasRoot->Walk([&](engine::SceneObject& object) {
            auto* bound = object.GetComponent<UILocalization>();
            // Labels without a binding get their text from code and have no key to check.
            if (!bound)
                return;
            ++labels;
            bound->Localize(); // labels on hidden objects start when first shown
            const std::string text = object.GetComponent<engine::Label>()->Text();
            EXPECT_FALSE(text.empty()) << object.Path();
            EXPECT_EQ(text.find("[ERROR KEY"), std::string::npos) << object.Path();
            EXPECT_EQ(text.find("[EMPTY]"), std::string::npos) << object.Path();
        });
        // Guards against a walk that finds nothing, which would pass with no label checked. The
        // count starts again for each language.
        EXPECT_GT(labels, 15);
    }
}

} // namespace
} // namespace screen_tests
