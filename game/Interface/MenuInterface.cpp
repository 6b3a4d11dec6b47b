#include "game/Interface/MenuInterface.h"

#include "engine/tween/Sequence.h"
#include "game/Interface/CameraInterface.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/PreviewInterface.h"
#include "game/Interface/SelectorInterface.h"
#include "game/Interface/SettingsInterface.h"
#include "game/RateApp/RateApp.h"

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
            HideScreen(m_Selector);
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
            HideScreen(m_Selector);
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
        },
        [this] {
            if (m_Selector)
                m_Selector->Show();
            if (m_Camera)
                m_Camera->ColorGameplay();
        });
    PreparePreviewAfterSelector();
}

void MenuInterface::PreparePreviewAfterSelector()
{
    // A row opens the preview at once, with no interval to get it ready in: what it holds besides
    // the pack is got ready once the list has faded in, so as not to slow the list's own frames.
    const double shown = Interval + (m_Selector ? static_cast<double>(m_Selector->Duration()) : 0.0);
    engine::Sequence::Create()
        .AppendInterval(shown)
        .AppendCallback([this] { PrepareScreen(m_Preview); })
        .Link(*this);
}

void MenuInterface::ShowSettings()
{
    Navigate(
        [this] {
            HideOwnScreens();
            HideScreen(m_Gameplay);
            HideScreen(m_Selector);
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
            HideScreen(m_Selector);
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
            HideScreen(m_Selector);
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
    if (m_Preview)
        m_Preview->Show(library);
}

} // namespace Quillmere::Interface
