/*
 * Checks that the settings screen, the shared Settings and the saved record agree after each
 * toggle. Build sets up the screen inside a menu scene and starts it, which fills the label and
 * ticks from the stored values. Each toggle then changes the setting, saves it and updates what
 * depends on it before returning: the ticks, the localized labels or the audio sources. Saved
 * reads the record back from the store, so a test sees what was written and not just what is in
 * memory.
 */
#include "engine/save/SaveStore.h"
#include "tests/game/Interface/MenuFixture.h"

#include "game/Interface/SettingsInterface.h"
#include "game/Localization/LocalizationService.h"
#include "game/Localization/UILocalization.h"
#include "game/Settings/SettingsValues.h"

#include <gtest/gtest.h>

namespace menu_tests {
namespace {

using engine::LanguageId;

// The settings screen with its label and ticks, plus one key-bound label elsewhere.
class SettingsScreenTest : public ::testing::Test
{
protected:
    // The screen, its parts and the key-bound title are all in place before the scene starts,
    // because starting is what first writes their texts and ticks. The device language decides
    // which language a run without saved settings begins in.
    void Build(LanguageId device = LanguageId::English)
    {
        scene = std::make_unique<MenuScene>(device);
        auto& object = engine::LayoutRect::Create(scene->canvas->Object(), "SettingsInterface").Object();
        screen = object.AddComponent<SettingsInterface>();
        screen->SetGroup(object.AddComponent<engine::CanvasGroup>());
        language =
            engine::LayoutRect::Create(object, "LanguageTextComp").Object().AddComponent<engine::Label>();
        screen->SetLanguageTextComp(language);
        soundTick = &engine::LayoutRect::Create(object, "SoundTick").Object();
        adsTick = &engine::LayoutRect::Create(object, "AdsTick").Object();
        screen->SetSoundTick(soundTick);
        screen->SetAdsTick(adsTick);
        auto& title = engine::LayoutRect::Create(object, "Title").Object();
        titleLabel = title.AddComponent<engine::Label>();
        title.AddComponent<UILocalization>("Settings.Title");
        scene->menu->SetSettings(screen);
        scene->Start({});
    }
    Quillmere::Settings::SettingsValues Saved()
    {
        Quillmere::Settings::SettingsValues values;
        // Unknown is a marker that no test expects, so a language that was not loaded cannot pass
        // for a saved one.
        values.SetLanguage(LanguageId::Unknown);
        EXPECT_TRUE(scene->run.Store().Load("Settings", values));
        return values;
    }

    // Owns the whole scene; the raw pointers below refer to objects inside it and are valid only
    // as long as it lives.
    std::unique_ptr<MenuScene> scene;
    SettingsInterface* screen = nullptr;
    engine::Label* language = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::SceneObject* soundTick = nullptr;
    engine::SceneObject* adsTick = nullptr;
};

TEST_F(SettingsScreenTest, StartShowsTheStoredSettings)
{
    Build(LanguageId::Russian);
    // The label gives the language's name in English, whichever language is active.
    EXPECT_EQ(language->Text(), "Russian");
    EXPECT_TRUE(soundTick->Active());
    EXPECT_TRUE(adsTick->Active());
    EXPECT_EQ(titleLabel->Text(), "Настройки");
}

TEST_F(SettingsScreenTest, TheLanguageSwitchesBetweenEnglishAndRussianAndIsSavedEachTime)
{
    Build();
    EXPECT_EQ(titleLabel->Text(), "Settings");
    screen->ToggleLanguage();
    EXPECT_EQ(Settings::Language(), LanguageId::Russian);
    EXPECT_EQ(Saved().Language(), LanguageId::Russian) << "saved before the call returns";
    EXPECT_EQ(language->Text(), "Russian");
    EXPECT_EQ(LocalizationService::Instance()->Localization(), "Russian");
    EXPECT_EQ(titleLabel->Text(), "Настройки") << "key-bound labels follow at once";

    screen->ToggleLanguage();
    EXPECT_EQ(Saved().Language(), LanguageId::English);
    EXPECT_EQ(language->Text(), "English");
    EXPECT_EQ(titleLabel->Text(), "Settings");

    // Only English leads to Russian. German is set directly to show that any other value falls
    // back to English and does not move on to a next language.
    Settings::SetLanguage(LanguageId::German);
    screen->ToggleLanguage();
    EXPECT_EQ(Saved().Language(), LanguageId::English) << "any other language becomes English";
}

TEST_F(SettingsScreenTest, SoundMutesBothSourcesAndIsSavedAtEachToggle)
{
    Build();
    scene->run.Step();
    screen->ToggleAudio();
    EXPECT_FALSE(Settings::AudioEnabled());
    EXPECT_FALSE(Saved().AudioEnabled());
    EXPECT_FALSE(soundTick->Active());
    // Mute is the opposite of the setting, and music and effects have to change together.
    EXPECT_TRUE(scene->music->Mute());
    EXPECT_TRUE(scene->effects->Mute());

    screen->ToggleAudio();
    EXPECT_TRUE(Saved().AudioEnabled());
    EXPECT_TRUE(soundTick->Active());
    EXPECT_FALSE(scene->music->Mute());
    EXPECT_FALSE(scene->effects->Mute());
}

TEST_F(SettingsScreenTest, TheAdsTickFollowsTheStoredSetting)
{
    Build();
    screen->ToggleAds();
    EXPECT_FALSE(Settings::AdsEnabled());
    EXPECT_FALSE(Saved().AdsEnabled());
    EXPECT_FALSE(adsTick->Active());

    Settings::SetAdsEnabled(true); // changed elsewhere
    // Setting the value directly does not touch the tick; the screen has to be asked to read it
    // again.
    screen->RefreshAdsStatus();
    EXPECT_TRUE(adsTick->Active());
    // The toggle starts from the stored value, now true, so the result is off again.
    screen->ToggleAds();
    EXPECT_FALSE(adsTick->Active());
    EXPECT_FALSE(Saved().AdsEnabled());
}

TEST_F(SettingsScreenTest, ShowingTheScreenAgainDoesNotRereadTheSettings)
{
    Build();
    // Changed behind the screen's back after it started. The tick still shows the old value below,
    // because showing the screen only fades it in.
    Settings::SetAudioEnabled(false);
    scene->menu->ShowSettings();
    // Gives the menu time to finish its fades, after which the screen accepts input.
    scene->run.Advance(1.2);
    EXPECT_TRUE(soundTick->Active());
    EXPECT_TRUE(screen->Group()->Interactable());
}

} // namespace
} // namespace menu_tests
