#pragma once

#include "game/Interface/InterfaceBase.h"

namespace engine {
class Label;
}
namespace Quillmere::Gameplay {
class Gameplay;
}

namespace Quillmere::Interface {

// The title screen, with a play panel and an exit panel; it always comes back on the play panel.
class WelcomeInterface : public InterfaceBase
{
public:
    static constexpr const char* DailyStreakKey = "Welcome.Daily.Streak";
    static constexpr const char* DailyNoStreakKey = "Welcome.Daily.NoStreak";

    void Show() override;
    void Hide() override;
    void ShowPlay();
    void ShowExit();
    void Toggle();
    // Quits the application.
    void Exit();

    bool IsPlayActive() const { return m_IsPlayActive; }
    void SetPlay(InterfaceBase* play) { m_Play = play; }
    void SetExit(InterfaceBase* exit) { m_Exit = exit; }
    // The round of the day's entry: its streak line, and the flow that knows the streak.
    void SetDailyStreak(engine::Label* label) { m_DailyStreak = label; }
    void SetGameplay(Gameplay::Gameplay* gameplay) { m_Gameplay = gameplay; }
    // Writes the streak as it stands today into its line.
    void UpdateDaily();

private:
    InterfaceBase* m_Play = nullptr;
    InterfaceBase* m_Exit = nullptr;
    engine::Label* m_DailyStreak = nullptr;
    Gameplay::Gameplay* m_Gameplay = nullptr;
    bool m_IsPlayActive = true;
};

} // namespace Quillmere::Interface
