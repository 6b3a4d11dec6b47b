#pragma once

#include "game/Interface/InterfaceBase.h"

namespace Quillmere::Library {
class Library;
namespace Rounds {
class Round;
}
} // namespace Quillmere::Library

namespace Quillmere::Gameplay {
class Gameplay;
}

namespace Quillmere::Interface {

// The screen on which a pack is played.
class GameplayInterface : public InterfaceBase
{
public:
    using InterfaceBase::Show;
    // Opens the screen on a pack, which the round flow then plays.
    void Show(Library::Library* library, bool continuePackage);
    void Hide() override;
    // Clears the round flow's current pack at once.
    void NullLibrary();
    // Puts a round on screen: its answers written by animation, the statistics panels closed.
    void StartRound(Library::Rounds::Round* round);
    // Reveals how the world split on the round just answered.
    void StaticticsShow(Library::Rounds::Round* round);
    void StatisticsHide();
    void ShowResults(Library::Library* library);
    void HideResults();

    Gameplay::Gameplay* GetGameplay() const { return m_Gameplay; }
    void SetGameplay(Gameplay::Gameplay* gameplay) { m_Gameplay = gameplay; }

private:
    Gameplay::Gameplay* m_Gameplay = nullptr;
};

} // namespace Quillmere::Interface
