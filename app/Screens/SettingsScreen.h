#pragma once

#include "engine/core/Component.h"

namespace app {

struct ScreenSet;

// Where the settings screen's back control leads: back to the pack list when the settings were
// opened from it, else to the title screen. The pack list's settings control sets it; the back
// control reads and clears it.
class SettingsReturn : public engine::Component
{
public:
    bool ToSelector() const { return m_ToSelector; }
    void SetToSelector(bool toSelector) { m_ToSelector = toSelector; }

private:
    bool m_ToSelector = false;
};

// The settings screen: the heading and one row per switch (language with its name, sound and
// advertisements with their ticks). Paths:
//   SettingsInterface/Back                                          the top bar's back control
//   SettingsInterface/Rows/{Language,Sound,Ads}                     the three switches
//   SettingsInterface/Rows/Language/LanguageTextComp
//   SettingsInterface/Rows/Sound/Box/SoundTick, SettingsInterface/Rows/Ads/Box/AdsTick
// and the comfort rows:
//   SettingsInterface/Rows/TextSize (100 → 125 → 150 %), .../TextSize/TextSizeValue
//   SettingsInterface/Rows/{Palette,Motion} with .../Box/{PaletteTick,MotionTick}
//   SettingsInterface/Rows/{Music,Effects}/{Minus,Plus,Level}
void BuildSettingsScreen(ScreenSet& set);
void LinkSettingsScreen(ScreenSet& set);

} // namespace app
