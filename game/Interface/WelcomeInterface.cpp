#include "game/Interface/WelcomeInterface.h"

#include "engine/core/Application.h"

namespace Quillmere::Interface {

void WelcomeInterface::Show()
{
    ShowPlay();
    InterfaceBase::Show();
}

void WelcomeInterface::Hide()
{
    ShowPlay();
    InterfaceBase::Hide();
}

void WelcomeInterface::ShowPlay()
{
    if (m_Exit)
        m_Exit->Hide();
    if (m_Play)
        m_Play->Show();
    m_IsPlayActive = true;
}

void WelcomeInterface::ShowExit()
{
    if (m_Exit)
        m_Exit->Show();
    if (m_Play)
        m_Play->Hide();
    m_IsPlayActive = false;
}

void WelcomeInterface::Toggle()
{
    if (m_IsPlayActive)
        ShowExit();
    else
        ShowPlay();
}

void WelcomeInterface::Exit()
{
    engine::Application::Quit();
}

} // namespace Quillmere::Interface
