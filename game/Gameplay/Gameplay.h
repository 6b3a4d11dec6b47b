#pragma once

#include "engine/core/Component.h"
#include "game/Gameplay/VotedRounds.h"

#include <queue>

namespace Quillmere::Library {
class Library;
namespace Rounds {
class Round;
}
} // namespace Quillmere::Library

namespace Quillmere::Interface {
class GameplayInterface;
class MenuInterface;
} // namespace Quillmere::Interface

namespace Quillmere::Gameplay {

// One pass through a pack: which round comes next, the player's answer recorded, saved and
// posted, and the reward paid at the end. The gameplay screen does the showing.
class Gameplay : public engine::Component
{
public:
    void PreparePackage(Library::Library* library, bool continuePackage);
    // Records an answer on the current round (A when true); on a round already answered, moves on.
    void GiveAnswer(bool wasAnsweredA);
    void ShowStatistics();
    void SkipRound();
    void GiveReward();
    void TryRewardWithAds();
    void GiveRewardWithAds();
    void HidePackage();
    void NullLibrary();

    Library::Library* CurrentLibrary() const { return m_Library; }
    Library::Rounds::Round* CurrentRound() const { return m_Round; }
    const std::queue<Library::Rounds::Round*>& RoundsPool() const { return m_RoundsPool; }
    // The rounds this player has voted on, read from the save at first use.
    const VotedRounds& Voted();

    void SetInterface(Interface::GameplayInterface* screen) { m_Interface = screen; }
    void SetMenuInterface(Interface::MenuInterface* menu) { m_MenuInterface = menu; }

private:
    void StartRound();
    void HideAfterReward();
    void PayReward(int coins);

    Interface::GameplayInterface* m_Interface = nullptr;
    Interface::MenuInterface* m_MenuInterface = nullptr;
    Library::Library* m_Library = nullptr;
    std::queue<Library::Rounds::Round*> m_RoundsPool;
    Library::Rounds::Round* m_Round = nullptr;
    VotedRounds m_Voted;
    bool m_VotedLoaded = false;
};

} // namespace Quillmere::Gameplay
