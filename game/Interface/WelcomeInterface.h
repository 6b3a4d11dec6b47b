#pragma once

#include "game/Interface/InterfaceBase.h"

namespace Quillmere::Interface {

// The title screen, with a play panel and an exit panel; it always comes back on the play panel.
class WelcomeInterface : public InterfaceBase
{
public:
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

private:
    InterfaceBase* m_Play = nullptr;
    InterfaceBase* m_Exit = nullptr;
    bool m_IsPlayActive = true;
};

} // namespace Quillmere::Interface
