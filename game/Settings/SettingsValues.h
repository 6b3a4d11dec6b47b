#pragma once

#include "game/Common/Language.h"

#include <cstdint>
#include <vector>

namespace Quillmere::Settings {

// The player's persistent settings and the coin balance.
class SettingsValues
{
public:
    LanguageId Language() const { return m_Language; }
    void SetLanguage(LanguageId value) { m_Language = value; }
    bool AudioEnabled() const { return m_AudioEnabled; }
    void SetAudioEnabled(bool value) { m_AudioEnabled = value; }
    float AudioVolume() const { return m_AudioVolume; }
    void SetAudioVolume(float value) { m_AudioVolume = value; }
    bool AdsEnabled() const { return m_AdsEnabled; }
    void SetAdsEnabled(bool value) { m_AdsEnabled = value; }
    int32_t Coins() const { return m_Coins; }
    void SetCoins(int32_t value) { m_Coins = value; }

    // Takes the language from the device; one the game does not offer becomes English.
    void Initialize();

    // The saved part of the record. The list of available languages is consulted only before a
    // saved record exists, so it is not stored.
    template <class V> void MapFields(V& v)
    {
        v.Field("Language", m_Language);
        v.Field("AudioEnabled", m_AudioEnabled);
        v.Field("AudioVolume", m_AudioVolume);
        v.Field("AdsEnabled", m_AdsEnabled);
        v.Field("Coins", m_Coins);
    }

private:
    LanguageId m_Language = LanguageId::English;
    std::vector<LanguageId> m_AvailableLanguages{LanguageId::English, LanguageId::Russian};
    bool m_AudioEnabled = true;
    float m_AudioVolume = 1.0f;
    bool m_AdsEnabled = true;
    int32_t m_Coins = 25;
};

} // namespace Quillmere::Settings
