/*
 * Runs the title screen: it writes the streak line and swaps the play and exit panels. Toggle goes
 * by m_IsPlayActive, which ShowPlay and ShowExit keep in step with the panels. Show and Hide both
 * return to the play panel, so an open exit panel is not carried over to the next visit.
 */
#include "game/Interface/WelcomeInterface.h"

#include "engine/core/Application.h"
#include "engine/ui/Label.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Settings.h"

namespace Quillmere::Interface {

void WelcomeInterface::Show()
{
    UpdateDaily();
    ShowPlay();
    InterfaceBase::Show();
}

void WelcomeInterface::UpdateDaily()
{
    if (!m_DailyStreak || !m_Gameplay)
        return;
    LocalizationService* service = LocalizationService::Instance();
    if (!service)
        return;
    // The streak is asked for as of today, so it is worked out anew at each call and not kept
    // here.
    const int32_t streak = m_Gameplay->Streak().Current(m_Gameplay->Today());
    // A streak of 3 gives the streak text, a space and the number; zero or less has a text of its
    // own without a number.
    if (streak <= 0) {
        m_DailyStreak->SetText(service->GetTextByKey(DailyNoStreakKey));
        return;
    }
    m_DailyStreak->SetText(service->GetTextByKey(DailyStreakKey) + " " +
                           CountText::Number(streak, Settings::Settings::Language()));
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
