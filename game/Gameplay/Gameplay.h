#pragma once

#include "engine/core/Component.h"
#include "game/Gameplay/AnswerHistory.h"
#include "game/Gameplay/DailyStreak.h"
#include "game/Gameplay/VotedRounds.h"

#include <cstdint>
#include <functional>

#include <queue>

namespace Quillmere::Library {
class Database;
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
    // Plays the round of the day on its own: its vote counts once like any other, the day joins
    // the streak, and the tap after the reveal goes back to the title.
    void PrepareDaily(Library::Library* library, Library::Rounds::Round* round);
    bool IsDaily() const { return m_Daily; }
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
    // Every round answered with its latest pick, read from the save at first use (seeded from the
    // pack records of the catalogue when the save has no history yet).
    const AnswerHistory& History();
    // Consecutive days the round of the day was played, read from the save at first use.
    const DailyStreak& Streak();
    // Today's day number (UTC by the system clock, unless a test or a script fixes the date).
    int64_t Today() const;
    void SetToday(std::function<int64_t()> today) { m_Today = std::move(today); }

    void SetInterface(Interface::GameplayInterface* screen) { m_Interface = screen; }
    void SetMenuInterface(Interface::MenuInterface* menu) { m_MenuInterface = menu; }
    void SetDatabase(const Library::Database* database) { m_Database = database; }

private:
    void StartRound();
    void HideAfterReward();
    void PayReward(int coins);
    // Leaves the round of the day; unanswered, the round takes back its state in its pack.
    void EndDaily();
    void LeaveDaily();

    Interface::GameplayInterface* m_Interface = nullptr;
    Interface::MenuInterface* m_MenuInterface = nullptr;
    const Library::Database* m_Database = nullptr;
    Library::Library* m_Library = nullptr;
    std::queue<Library::Rounds::Round*> m_RoundsPool;
    Library::Rounds::Round* m_Round = nullptr;
    VotedRounds m_Voted;
    bool m_VotedLoaded = false;
    AnswerHistory m_History;
    bool m_HistoryLoaded = false;
    DailyStreak m_Streak;
    bool m_StreakLoaded = false;
    std::function<int64_t()> m_Today;
    bool m_Daily = false;
    bool m_DailyWasAnswered = false;
    bool m_DailyWasAnsweredA = false;
};

} // namespace Quillmere::Gameplay
