#pragma once

#include "game/Common/Singleton.h"
#include "game/Settings/SettingsValues.h"

namespace Quillmere::Settings {

// The settings store: one record, reached through static properties, saved under "Settings".
// Setting a property changes only the record in memory; callers save right after changing.
class Settings : public Singleton<Settings>
{
public:
    static constexpr const char* SaveKey = "Settings";

    static LanguageId Language();
    static void SetLanguage(LanguageId value);
    static bool AudioEnabled();
    static void SetAudioEnabled(bool value);
    static float AudioVolume();
    static void SetAudioVolume(float value);
    static bool AdsEnabled();
    static void SetAdsEnabled(bool value);
    static int32_t Coins();
    static void SetCoins(int32_t value);

    static void Save();
    static void Load();

protected:
    // Device language into the defaults, mark initialised, then the saved record.
    void Initialize() override;

private:
    // The record of the store's instance. Once the instance is gone (shutdown), reads see the
    // defaults and writes change nothing that is kept.
    static SettingsValues& Values();
    static void SetValues(const SettingsValues& values);

    SettingsValues m_Values;
};

} // namespace Quillmere::Settings
