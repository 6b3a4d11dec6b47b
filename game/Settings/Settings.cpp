/*
 * Keeps one settings record in memory and moves it to and from the save store. At start the device
 * language goes in first, then a stored record, if one loads, replaces the whole record. The
 * static accessors all go through Values(), which picks the live record or a throwaway one, so
 * they need no instance check of their own.
 */
#include "game/Settings/Settings.h"

#include "engine/save/SaveData.h"

#include <algorithm>

namespace Quillmere::Settings {

void SettingsValues::Initialize()
{
    m_Language = engine::Device::Language();
    if (std::find(m_AvailableLanguages.begin(), m_AvailableLanguages.end(), m_Language) ==
        m_AvailableLanguages.end())
        m_Language = LanguageId::English;
}

void Settings::Initialize()
{
    m_Values.Initialize();
    Singleton<Settings>::Initialize();
    // Comes last because a loaded record replaces everything set above, the device language
    // included.
    Load();
}

SettingsValues& Settings::Values()
{
    if (Settings* instance = Instance())
        return instance->m_Values;
    // A scratch record, reset at every access, so that nothing written after shutdown sticks.
    static SettingsValues detached;
    detached = SettingsValues();
    return detached;
}

void Settings::SetValues(const SettingsValues& values)
{
    if (Settings* instance = Instance())
        instance->m_Values = values;
}

LanguageId Settings::Language()
{
    return Values().Language();
}
void Settings::SetLanguage(LanguageId value)
{
    Values().SetLanguage(value);
}
bool Settings::AudioEnabled()
{
    return Values().AudioEnabled();
}
void Settings::SetAudioEnabled(bool value)
{
    Values().SetAudioEnabled(value);
}
float Settings::AudioVolume()
{
    return Values().AudioVolume();
}
void Settings::SetAudioVolume(float value)
{
    Values().SetAudioVolume(value);
}
bool Settings::AdsEnabled()
{
    return Values().AdsEnabled();
}
void Settings::SetAdsEnabled(bool value)
{
    Values().SetAdsEnabled(value);
}
int32_t Settings::Coins()
{
    return Values().Coins();
}
void Settings::SetCoins(int32_t value)
{
    Values().SetCoins(value);
}

void Settings::Save()
{
    Settings* instance = Instance();
    // Going through Values() here instead would write the defaults over the player's stored record
    // once the instance is gone.
    if (!instance)
        return;
    engine::SaveData::Save(SaveKey, instance->m_Values);
}

void Settings::Load()
{
    if (!engine::SaveData::HasKey(SaveKey))
        return;
    // A fresh record with the defaults, filled with the stored fields, replaces the current one.
    SettingsValues loaded;
    // Reading into a local leaves the current record whole when loading fails.
    if (!engine::SaveData::Load(SaveKey, loaded))
        return;
    SetValues(loaded);
}

} // namespace Quillmere::Settings
