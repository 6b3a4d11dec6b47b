#pragma once

#include "game/Common/Singleton.h"

#include <vector>

namespace Quillmere::Library {
class Library;
namespace Rounds {
class Round;
}
} // namespace Quillmere::Library

namespace Quillmere::Interface {

class InterfaceBase;
class GameplayInterface;
class SelectorInterface;
class SettingsInterface;
class PreviewInterface;
class CameraInterface;

// Navigation between the top-level screens. Each move is a timeline: at its first update the
// screens being left fade out, 0.6 s later the target fades in and the camera colour follows.
// Timelines are not kept: two moves started close together both run their steps.
class MenuInterface : public Singleton<MenuInterface>
{
public:
    static constexpr double Interval = 0.6;

    void ShowWelcome();
    void ShowSelector();
    void ShowSettings();
    void ShowGameplay(Library::Library* library, bool continuePackage);
    // Opens the preview over the current screen, at once.
    void ShowPreview(Library::Library* library);
    // Opens the gameplay screen on the round of the day.
    void ShowDaily(Library::Library* library, Library::Rounds::Round* round);
    // Opens the comparison of the player's answers with the world's.
    void ShowProfile();
    // Opens the pass-and-play setup, and the party's own screen.
    void ShowPartySetup();
    void ShowParty();

    void SetGameplay(GameplayInterface* gameplay) { m_Gameplay = gameplay; }
    void SetSelector(SelectorInterface* selector) { m_Selector = selector; }
    void SetSettings(SettingsInterface* settings) { m_Settings = settings; }
    void SetWelcome(InterfaceBase* welcome) { m_Welcome = welcome; }
    void SetPreview(PreviewInterface* preview) { m_Preview = preview; }
    void SetCamera(CameraInterface* camera) { m_Camera = camera; }
    void SetProfile(InterfaceBase* profile) { m_Profile = profile; }
    void SetPartySetup(InterfaceBase* setup) { m_PartySetup = setup; }
    void SetParty(InterfaceBase* party) { m_Party = party; }
    // A prompt that may show over the pack list (the rate prompt); the preview is not got ready
    // while it is on screen.
    void SetOverList(InterfaceBase* screen) { m_OverList = screen; }

protected:
    void OnStarted() override;
    // While the pack list is the screen shown or going to be, gets the preview ready for the
    // rows in view, one pack after the other, top first.
    void OnUpdate(double deltaTime) override;

private:
    template <class Leave, class Arrive> void Navigate(Leave leave, Arrive arrive);
    // Every move away from the pack list goes through here.
    void LeaveSelector();
    // The screens of ours beside the top-level ones: every move leaves them, but for its target.
    void HideOwnScreens(InterfaceBase* target = nullptr);
    // A move to one of those: every other screen fades out, then the target fades in.
    void ShowOwnScreen(InterfaceBase* target);

    GameplayInterface* m_Gameplay = nullptr;
    SelectorInterface* m_Selector = nullptr;
    SettingsInterface* m_Settings = nullptr;
    InterfaceBase* m_Welcome = nullptr;
    PreviewInterface* m_Preview = nullptr;
    CameraInterface* m_Camera = nullptr;
    InterfaceBase* m_Profile = nullptr;
    InterfaceBase* m_PartySetup = nullptr;
    InterfaceBase* m_Party = nullptr;
    InterfaceBase* m_OverList = nullptr;
    // The pack list is shown or being got ready: its rows' previews are got ready.
    bool m_PreviewRows = false;
    // The packs whose preview was got ready since the list was built for this showing.
    std::vector<const Library::Library*> m_PreviewReady;
};

} // namespace Quillmere::Interface
