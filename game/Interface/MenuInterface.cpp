#include "game/Interface/MenuInterface.h"

#include "engine/tween/Sequence.h"
#include "engine/ui/CanvasGroup.h"
#include "game/Interface/CameraInterface.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/PreviewInterface.h"
#include "game/Interface/SelectorInterface.h"
#include "game/Interface/SettingsInterface.h"
#include "game/RateApp/RateApp.h"

#include <algorithm>

namespace Quillmere::Interface {

namespace {
void HideScreen(InterfaceBase* screen)
{
    if (screen)
        screen->Hide();
}

// The screen a navigation goes to is got ready during its interval, before it fades in.
void PrepareScreen(InterfaceBase* screen)
{
    if (screen)
        screen->PrepareToShow();
}
} // namespace

void MenuInterface::OnStarted()
{
    ShowWelcome();
}

template <class Leave, class Arrive> void MenuInterface::Navigate(Leave leave, Arrive arrive)
{
    engine::Sequence::Create()
        .AppendCallback(std::move(leave))
        .AppendInterval(Interval)
        .AppendCallback(std::move(arrive))
        .Link(*this);
}

void MenuInterface::HideOwnScreens(InterfaceBase* target)
{
    for (InterfaceBase* screen : {m_Profile, m_PartySetup, m_Party})
        if (screen != target)
            HideScreen(screen);
}

void MenuInterface::ShowOwnScreen(InterfaceBase* target)
{
    Navigate(
        [this, target] {
            HideOwnScreens(target);
            HideScreen(m_Gameplay);
            LeaveSelector();
            HideScreen(m_Settings);
            HideScreen(m_Welcome);
            PrepareScreen(target);
        },
        [this, target] {
            if (target)
                target->Show();
            if (m_Camera)
                m_Camera->ColorGameplay();
        });
}

void MenuInterface::ShowWelcome()
{
    Navigate(
        [this] {
            HideOwnScreens();
            HideScreen(m_Gameplay);
            LeaveSelector();
            HideScreen(m_Settings);
            PrepareScreen(m_Welcome);
        },
        [this] {
            if (m_Welcome)
                m_Welcome->Show();
            if (m_Camera)
                m_Camera->ColorWelcome();
        });
}

void MenuInterface::ShowSelector()
{
    RateApp::RateApp::TryToRate();
    if (m_Gameplay)
        m_Gameplay->NullLibrary();
    Navigate(
        [this] {
            HideOwnScreens();
            HideScreen(m_Gameplay);
            HideScreen(m_Settings);
            HideScreen(m_Welcome);
            PrepareScreen(m_Selector);
            // The rows are built anew, and packs may have changed since the last showing.
            m_PreviewRows = true;
            m_PreviewReady.clear();
        },
        [this] {
            if (m_Selector)
                m_Selector->Show();
            // The pack being got ready when the list starts to fade in waits for it to end.
            if (m_Preview && m_Preview->StopPreparing() && !m_PreviewReady.empty())
                m_PreviewReady.pop_back();
            if (m_Camera)
                m_Camera->ColorGameplay();
        });
}

void MenuInterface::LeaveSelector()
{
    HideScreen(m_Selector);
    m_PreviewRows = false;
}

void MenuInterface::OnUpdate(double /*deltaTime*/)
{
    // A row opens the preview at once, with no interval to get it ready in, and what it shows is
    // the tapped pack's: so the preview is got ready for the rows a player can tap, in the frames
    // of the navigation's gap and once the list shows. Not before the list's own rows are ready,
    // not while the list fades in (its first frames only draw), and not while a prompt over the
    // list fades or shows, whose frames are the dearest.
    if (!m_PreviewRows || !m_Preview || !m_Selector || !m_Preview->CanPrepare())
        return;
    if (engine::CanvasGroup* list = m_Selector->Group();
        list && (list->PreparationRequested() || (list->BlocksInput() && !list->Interactable())))
        return;
    if (m_OverList && m_OverList->Group() && m_OverList->Group()->Alpha() > 0.0f)
        return;
    for (Library::Library* pack : m_Selector->PacksInView()) {
        if (std::find(m_PreviewReady.begin(), m_PreviewReady.end(), pack) != m_PreviewReady.end())
            continue;
        m_PreviewReady.push_back(pack);
        m_Preview->PrepareFor(*pack);
        return;
    }
}

void MenuInterface::ShowSettings()
{
    Navigate(
        [this] {
            HideOwnScreens();
            HideScreen(m_Gameplay);
            LeaveSelector();
            HideScreen(m_Welcome);
            PrepareScreen(m_Settings);
        },
        [this] {
            if (m_Settings)
                m_Settings->Show();
            if (m_Camera)
                m_Camera->ColorGameplay();
        });
}

void MenuInterface::ShowGameplay(Library::Library* library, bool continuePackage)
{
    Navigate(
        [this] {
            HideOwnScreens();
            LeaveSelector();
            HideScreen(m_Settings);
            HideScreen(m_Welcome);
            PrepareScreen(m_Gameplay);
        },
        [this, library, continuePackage] {
            if (m_Gameplay)
                m_Gameplay->Show(library, continuePackage);
            if (m_Camera)
                m_Camera->ColorGameplay();
        });
}

void MenuInterface::ShowDaily(Library::Library* library, Library::Rounds::Round* round)
{
    Navigate(
        [this] {
            HideOwnScreens();
            LeaveSelector();
            HideScreen(m_Settings);
            HideScreen(m_Welcome);
            PrepareScreen(m_Gameplay);
        },
        [this, library, round] {
            if (m_Gameplay)
                m_Gameplay->ShowDaily(library, round);
            if (m_Camera)
                m_Camera->ColorGameplay();
        });
}

void MenuInterface::ShowProfile()
{
    ShowOwnScreen(m_Profile);
}

void MenuInterface::ShowPartySetup()
{
    ShowOwnScreen(m_PartySetup);
}

void MenuInterface::ShowParty()
{
    ShowOwnScreen(m_Party);
}

void MenuInterface::ShowPreview(Library::Library* library)
{
    if (!m_Preview)
        return;
    // A pack whose getting ready is cut short by the tap gets its turn again later.
    if (m_Preview->StopPreparing() && !m_PreviewReady.empty())
        m_PreviewReady.pop_back();
    m_Preview->Show(library);
}

} // namespace Quillmere::Interface
