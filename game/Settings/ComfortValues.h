#pragma once

#include <cstdint>

namespace Quillmere::Settings {

// The player's comfort settings: text size, the colour-blind-safe answer colours, shorter
// animations, and the music and effects volumes. Kept in a record of their own beside the
// "Settings" record, which stays exactly as it is.
class ComfortValues
{
public:
    static constexpr int32_t TextSizes[] = {100, 125, 150};
    static constexpr int32_t VolumeStep = 10;

    int32_t TextSize() const { return m_TextSize; }
    void SetTextSize(int32_t percent) { m_TextSize = percent; }
    bool SafePalette() const { return m_SafePalette; }
    void SetSafePalette(bool value) { m_SafePalette = value; }
    bool ReducedMotion() const { return m_ReducedMotion; }
    void SetReducedMotion(bool value) { m_ReducedMotion = value; }
    // Percent, 0..100.
    int32_t MusicVolume() const { return m_MusicVolume; }
    void SetMusicVolume(int32_t percent) { m_MusicVolume = percent; }
    int32_t EffectsVolume() const { return m_EffectsVolume; }
    void SetEffectsVolume(int32_t percent) { m_EffectsVolume = percent; }

    // Brings values a hand-edited or foreign record may hold back into range: a text size the
    // game does not offer becomes the nearest one it does, volumes are clamped to 0..100 and
    // rounded to whole steps.
    void Normalize();

    template <class V> void MapFields(V& v)
    {
        v.Field("TextSize", m_TextSize);
        v.Field("SafePalette", m_SafePalette);
        v.Field("ReducedMotion", m_ReducedMotion);
        v.Field("MusicVolume", m_MusicVolume);
        v.Field("EffectsVolume", m_EffectsVolume);
    }

private:
    int32_t m_TextSize = 100;
    bool m_SafePalette = false;
    bool m_ReducedMotion = false;
    int32_t m_MusicVolume = 100;
    int32_t m_EffectsVolume = 100;
};

} // namespace Quillmere::Settings
