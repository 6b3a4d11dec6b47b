#pragma once

#include "game/Common/Singleton.h"
#include "game/Settings/ComfortValues.h"

#include <cstdint>

namespace Quillmere::Settings {

// The comfort settings, reached through static calls like the settings store and saved under
// their own key. Every change is saved at once and bumps Revision(), which the parts of the game
// that apply a setting (the text scale, the palette, the animation lengths, the sound mix) watch,
// so a change shows on the next frame.
class Comfort : public Singleton<Comfort>
{
public:
    static constexpr const char* SaveKey = "Comfort";
    // How much shorter the animations whose lengths are ours become with reduced motion.
    static constexpr float ReducedMotionFactor = 0.35f;

    // The record as it stands; the defaults once the instance is gone.
    static ComfortValues Values();
    static uint32_t Revision();

    // 100 → 125 → 150 → 100 %.
    static void NextTextSize();
    static void SetTextSize(int32_t percent);
    // The text size as a factor (1.25 for 125 %).
    static float TextScale();
    static void ToggleSafePalette();
    static void ToggleReducedMotion();
    // A whole step up (+1) or down (-1), within 0..100 %.
    static void StepMusicVolume(int step);
    static void StepEffectsVolume(int step);

    static void Save();
    static void Load();

protected:
    void Initialize() override;

private:
    template <class F> static void Change(F&& change);

    ComfortValues m_Values;
    uint32_t m_Revision = 1;
};

} // namespace Quillmere::Settings
