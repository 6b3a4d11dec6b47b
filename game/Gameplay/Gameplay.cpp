#include "game/Gameplay/Gameplay.h"

#include "engine/save/SaveData.h"
#include "game/Ads/Ads.h"
#include "game/Common/SoundController.h"
#include "game/Gameplay/DailyDilemma.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/HeaderPreview.h"
#include "game/Interface/MenuInterface.h"
#include "game/Library/Library.h"
#include "game/Settings/Settings.h"
#include "game/Web/WebController.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Quillmere::Gameplay {

void Gameplay::PreparePackage(Library::Library* library, bool continuePackage)
{
    EndDaily();
    // Read before a restart clears the pack's answers, which a history not yet kept starts from.
    History();
    m_Library = library;
    if (!m_Library)
        return;
    if (!continuePackage || m_Library->RoundsNumberUnanswered() <= 0)
        m_Library->Reset();
    m_RoundsPool = m_Library->UnansweredRounds();
    StartRound();
}

void Gameplay::StartRound()
{
    if (!m_RoundsPool.empty()) {
        m_Round = m_RoundsPool.front();
        m_RoundsPool.pop();
        if (m_Interface)
            m_Interface->StartRound(m_Round);
        return;
    }
    if (!m_Library)
        return;
    // Skipped rounds come back, in pack order, once the queue has run dry.
    if (m_Library->RoundsNumberUnanswered() > 0) {
        PreparePackage(m_Library, true);
        return;
    }
    if (m_Interface)
        m_Interface->ShowResults(m_Library);
}

void Gameplay::GiveAnswer(bool wasAnsweredA)
{
    if (!m_Round || !m_Library)
        return;
    if (m_Round->IsAnswered()) {
        if (m_Daily)
            LeaveDaily();
        else
            StartRound();
        return;
    }
    // A player's vote counts once: a round voted on before (in an earlier pass of a replayed pack)
    // is answered and revealed on the counts as they are, and nothing is posted.
    const bool votedBefore = Voted().Contains(m_Library->ID(), m_Round->ID());
    if (!votedBefore) {
        // The counts come from the service and the save, which may hold any number: a count at the
        // top of its range stays there.
        auto plusOne = [](int32_t votes) {
            return votes < std::numeric_limits<int32_t>::max() ? votes + 1 : votes;
        };
        if (wasAnsweredA)
            m_Round->SetVotes_A(plusOne(m_Round->Votes_A()));
        else
            m_Round->SetVotes_B(plusOne(m_Round->Votes_B()));
    }
    m_Round->SetIsAnswered(true);
    m_Round->SetWasAnsweredA(wasAnsweredA);
    m_Library->Save();
    History();
    m_History.Record(engine::SaveData::Store(), m_Library->ID(), m_Round->ID(), wasAnsweredA);
    if (!votedBefore) {
        m_Voted.Add(engine::SaveData::Store(), m_Library->ID(), m_Round->ID());
        Web::WebController::UpdateRound(m_Library->ID(), m_Round->ID(), wasAnsweredA);
    }
    if (m_Daily) {
        Streak();
        m_Streak.Played(engine::SaveData::Store(), Today());
    }
    ShowStatistics();
}

void Gameplay::PrepareDaily(Library::Library* library, Library::Rounds::Round* round)
{
    EndDaily();
    m_RoundsPool = {};
    if (!library || !round) {
        m_Library = nullptr;
        return;
    }
    m_Library = library;
    m_Round = round;
    m_Daily = true;
    m_DailyWasAnswered = round->IsAnswered();
    m_DailyWasAnsweredA = round->WasAnsweredA();
    // Asked afresh even when answered in its pack; the pack gets its state back if the player
    // leaves without answering.
    round->SetIsAnswered(false);
    if (m_Interface)
        m_Interface->StartRound(round);
}

void Gameplay::EndDaily()
{
    if (m_Daily && m_Round && !m_Round->IsAnswered()) {
        m_Round->SetIsAnswered(m_DailyWasAnswered);
        m_Round->SetWasAnsweredA(m_DailyWasAnsweredA);
    }
    m_Daily = false;
}

void Gameplay::LeaveDaily()
{
    EndDaily();
    m_Library = nullptr;
    if (m_MenuInterface)
        m_MenuInterface->ShowWelcome();
}

const DailyStreak& Gameplay::Streak()
{
    if (!m_StreakLoaded) {
        m_Streak.Load(engine::SaveData::Store());
        m_StreakLoaded = true;
    }
    return m_Streak;
}

const AnswerHistory& Gameplay::History()
{
    if (!m_HistoryLoaded) {
        m_History.Load(engine::SaveData::Store(), m_Database);
        m_HistoryLoaded = true;
    }
    return m_History;
}

int64_t Gameplay::Today() const
{
    return m_Today ? m_Today() : DailyDilemma::Today();
}

const VotedRounds& Gameplay::Voted()
{
    if (!m_VotedLoaded) {
        m_Voted.Load(engine::SaveData::Store());
        m_VotedLoaded = true;
    }
    return m_Voted;
}

void Gameplay::ShowStatistics()
{
    if (m_Interface && m_Round)
        m_Interface->StaticticsShow(m_Round);
}

void Gameplay::SkipRound()
{
    // The round of the day stands alone: skipping it leaves it, rather than running into its pack.
    if (m_Daily)
        LeaveDaily();
    else if (m_Library)
        StartRound();
}

void Gameplay::PayReward(int coins)
{
    if (!m_Library)
        return;
    // The balance comes from the save and the reward from the content: their sum stops at the
    // largest balance there is instead of wrapping round.
    int64_t balance = static_cast<int64_t>(Settings::Settings::Coins()) + coins;
    balance = std::clamp<int64_t>(balance, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max());
    Settings::Settings::SetCoins(static_cast<int32_t>(balance));
    Settings::Settings::Save();
    SoundController::RewardSound();
    HideAfterReward();
}

void Gameplay::GiveReward()
{
    if (m_Library)
        PayReward(m_Library->Reward().Coins());
}

void Gameplay::GiveRewardWithAds()
{
    if (m_Library)
        PayReward(m_Library->Reward().CoinsAds());
}

void Gameplay::TryRewardWithAds()
{
    // As on the preview: a control that silently does nothing reads as broken.
    if (!Ads::Ads::RewardedAvailable() && m_Interface && m_Interface->Results())
        m_Interface->Results()->SayAdsUnavailable();
    Ads::Ads::RewardedShow();
}

void Gameplay::HideAfterReward()
{
    if (m_Interface)
        m_Interface->HideResults();
    // Navigation clears the current pack within this call, so a second collection pays nothing.
    if (m_MenuInterface)
        m_MenuInterface->ShowSelector();
    else
        m_Library = nullptr;
}

void Gameplay::HidePackage()
{
    if (m_Interface)
        m_Interface->Hide();
}

void Gameplay::NullLibrary()
{
    EndDaily();
    m_Library = nullptr;
}

} // namespace Quillmere::Gameplay
