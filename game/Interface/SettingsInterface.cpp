/*
 * Shows the stored language, sound and advertisement settings and switches them. Initialize reads
 * all three once at the start; after that each toggle changes the shared Settings, saves them and
 * updates its own element. A change of language or sound is also passed on to the localization
 * service or the sound controller.
 */
#include "game/Interface/SettingsInterface.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"
#include "game/Common/SoundController.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Settings.h"

namespace Quillmere::Interface {

using Settings::Settings;

namespace {
void SetVisible(engine::SceneObject* object, bool visible)
{
    if (object)
        object->SetActive(visible);
}
} // namespace

void SettingsInterface::OnStarted()
{
    Initialize();
}

void SettingsInterface::Initialize()
{
    if (m_LanguageTextComp)
        m_LanguageTextComp->SetText(engine::LanguageName(Settings::Language()));
    SetVisible(m_SoundTick, Settings::AudioEnabled());
    SetVisible(m_AdsTick, Settings::AdsEnabled());
}

void SettingsInterface::ToggleLanguage()
{
    const LanguageId next =
        Settings::Language() == LanguageId::English ? LanguageId::Russian : LanguageId::English;
    // Set before the service switches, so that code reading the language during the switch already
    // gets the new one.
    Settings::SetLanguage(next);
    const std::string name = engine::LanguageName(next);
    if (LocalizationService* service = LocalizationService::Instance())
        service->SetLocalization(name);
    if (m_LanguageTextComp)
        m_LanguageTextComp->SetText(name);
    Settings::Save();
}

void SettingsInterface::ToggleAudio()
{
    Settings::SetAudioEnabled(!Settings::AudioEnabled());
    SetVisible(m_SoundTick, Settings::AudioEnabled());
    Settings::Save();
    // Mute takes the opposite of the setting: sound just switched on gives Mute(false).
    SoundController::Mute(!Settings::AudioEnabled());
}

void SettingsInterface::ToggleAds()
{
    Settings::SetAdsEnabled(!Settings::AdsEnabled());
    Settings::Save();
    RefreshAdsStatus();
}

// Reads the setting again instead of taking a value, so it also serves after a change made
// elsewhere.
void SettingsInterface::RefreshAdsStatus()
{
    SetVisible(m_AdsTick, Settings::AdsEnabled());
}

} // namespace Quillmere::Interface
