/*
 * Holds the player's text size, palette, motion and volume choices and keeps them in the save. The
 * setters, toggles and steps go through Change, which normalizes, raises the revision and saves,
 * so a caller can compare revisions to notice a change. Without an instance, reads give defaults
 * and changes do nothing.
 */
#include "game/Settings/Comfort.h"

#include "engine/save/SaveData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quillmere::Settings {

void ComfortValues::Normalize()
{
    int32_t nearest = TextSizes[0];
    // The comparison is strict, so a size halfway between two entries takes the one listed first.
    for (int32_t size : TextSizes)
        if (std::abs(size - m_TextSize) < std::abs(nearest - m_TextSize))
            nearest = size;
    m_TextSize = nearest;
    // Clamps to 0 to 100, then rounds to the nearest step: if the step were 10, 47 would become
    // 50.
    auto volume = [](int32_t percent) {
        const int32_t clamped = std::clamp(percent, 0, 100);
        return static_cast<int32_t>(std::lround(clamped / static_cast<double>(VolumeStep))) * VolumeStep;
    };
    m_MusicVolume = volume(m_MusicVolume);
    m_EffectsVolume = volume(m_EffectsVolume);
}

void Comfort::Initialize()
{
    Singleton<Comfort>::Initialize();
    Load();
}

ComfortValues Comfort::Values()
{
    if (Comfort* instance = Instance())
        return instance->m_Values;
    return ComfortValues();
}

uint32_t Comfort::Revision()
{
    Comfort* instance = Instance();
    return instance ? instance->m_Revision : 0;
}

// The revision rises and the save is written even when normalizing brings back the old values.
template <class F> void Comfort::Change(F&& change)
{
    Comfort* instance = Instance();
    if (!instance)
        return;
    change(instance->m_Values);
    instance->m_Values.Normalize();
    ++instance->m_Revision;
    Save();
}

void Comfort::NextTextSize()
{
    Change([](ComfortValues& values) {
        const auto& sizes = ComfortValues::TextSizes;
        const auto* at = std::find(std::begin(sizes), std::end(sizes), values.TextSize());
        // The last size wraps round to the first, and a size not in the list also goes to the
        // first.
        values.SetTextSize(at == std::end(sizes) || at + 1 == std::end(sizes) ? sizes[0] : *(at + 1));
    });
}

void Comfort::SetTextSize(int32_t percent)
{
    Change([percent](ComfortValues& values) { values.SetTextSize(percent); });
}

float Comfort::TextScale()
{
    return static_cast<float>(Values().TextSize()) / 100.0f;
}

void Comfort::ToggleSafePalette()
{
    Change([](ComfortValues& values) { values.SetSafePalette(!values.SafePalette()); });
}

void Comfort::ToggleReducedMotion()
{
    Change([](ComfortValues& values) { values.SetReducedMotion(!values.ReducedMotion()); });
}

void Comfort::StepMusicVolume(int step)
{
    Change([step](ComfortValues& values) {
        // The sum may leave the range; Change normalizes it afterwards, so a step up from 100 ends
        // at 100 again.
        values.SetMusicVolume(values.MusicVolume() + step * ComfortValues::VolumeStep);
    });
}

void Comfort::StepEffectsVolume(int step)
{
    Change([step](ComfortValues& values) {
        values.SetEffectsVolume(values.EffectsVolume() + step * ComfortValues::VolumeStep);
    });
}

void Comfort::Save()
{
    if (Comfort* instance = Instance())
        engine::SaveData::Save(SaveKey, instance->m_Values);
}

void Comfort::Load()
{
    Comfort* instance = Instance();
    if (!instance || !engine::SaveData::HasKey(SaveKey))
        return;
    // Loading into a local leaves the current values alone when the load fails.
    ComfortValues loaded;
    if (!engine::SaveData::Load(SaveKey, loaded))
        return;
    // The save may hold any numbers, so they are normalized before they become current.
    loaded.Normalize();
    instance->m_Values = loaded;
    ++instance->m_Revision;
}

} // namespace Quillmere::Settings
