/*
 * Picks a pack's texts by language, counts progress from its rounds, and keeps its lock state and
 * answers in the save data. Answers and votes live in the rounds' statistics records, which saving
 * gathers by shared pointer and loading hands back to the rounds by ID. The rounds and the pack's
 * ID must therefore be set before Load, as that ID forms the save key. Unlocking and resetting
 * both end in Save, so those changes are written at once.
 */
#include "game/Library/Library.h"

#include "engine/core/Log.h"
#include "engine/save/SaveData.h"
#include "game/Settings/Settings.h"

namespace Quillmere::Library {

using Rounds::Round;

std::string Library::AliasIn(LanguageId language) const
{
    if (m_Aliases.empty())
        return {};
    for (const auto& entry : m_Aliases)
        if (entry.Language == language)
            return entry.Alias.empty() ? m_Aliases.front().Alias : entry.Alias;
    return m_Aliases.front().Alias;
}

std::string Library::Alias() const
{
    return AliasIn(Settings::Settings::Language());
}

std::string Library::Alias_EN() const
{
    return AliasIn(LanguageId::English);
}

std::string Library::Alias_RU() const
{
    return AliasIn(LanguageId::Russian);
}

std::string Library::Description() const
{
    if (m_Aliases.empty())
        return {};
    LanguageId language = Settings::Settings::Language();
    for (const auto& entry : m_Aliases)
        if (entry.Language == language)
            return entry.Description.empty() ? m_Aliases.front().Description : entry.Description;
    return m_Aliases.front().Description;
}

int32_t Library::RoundsNumberTotal() const
{
    return static_cast<int32_t>(m_Rounds.size());
}

int32_t Library::RoundsNumberUnanswered() const
{
    return static_cast<int32_t>(UnansweredRounds().size());
}

int32_t Library::RoundsNumberAnswered() const
{
    return RoundsNumberTotal() - RoundsNumberUnanswered();
}

std::queue<Round*> Library::UnansweredRounds() const
{
    // The pointers are borrowed from m_Rounds and dangle once SetRounds replaces the rounds or the
    // pack is destroyed.
    std::queue<Round*> queue;
    for (const auto& round : m_Rounds)
        if (!round->IsAnswered())
            queue.push(round.get());
    return queue;
}

int32_t Library::RoundsAnsweredWithWorldOpinion() const
{
    int32_t count = 0;
    for (const auto& round : m_Rounds) {
        // Votes of 5 and 5 set aLeads, so a choice of A counts and a choice of B does not.
        bool aLeads = round->Votes_A() >= round->Votes_B();
        if (aLeads == round->WasAnsweredA())
            ++count;
    }
    return count;
}

bool Library::CanBuy() const
{
    return Settings::Settings::Coins() >= m_Requirements.Coins();
}

void Library::Unlock()
{
    // Set before Reset, whose Save would otherwise write the old flag.
    m_Unlocked = true;
    Reset();
}

void Library::UnlockIfSetByDefault()
{
    m_Unlocked = m_UnlockedByDefault;
    Reset();
}

void Library::Reset()
{
    for (const auto& round : m_Rounds) {
        round->SetIsAnswered(false);
        round->SetWasAnsweredA(false);
    }
    Save();
}

LibrarySavedInformation Library::SavedInformation() const
{
    std::vector<std::shared_ptr<Rounds::RoundStatistics>> records;
    records.reserve(m_Rounds.size());
    for (const auto& round : m_Rounds)
        records.push_back(round->Statistics());
    return LibrarySavedInformation(m_Unlocked, std::move(records));
}

void Library::Save()
{
    engine::SaveData::Save(SaveKey(), SavedInformation());
}

void Library::Load()
{
    std::string key = SaveKey();
    if (engine::SaveData::HasKey(key)) {
        LibrarySavedInformation saved;
        // A record that fails to load or lacks the array falls through to the defaults below, and
        // the Save inside Reset then overwrites it.
        if (engine::SaveData::Load(key, saved) && saved.RoundStatistics) {
            m_Unlocked = saved.Unlocked;
            int outOfRange = 0;
            for (const auto& record : *saved.RoundStatistics) {
                if (!record)
                    continue;
                // Counts that no service sends (below zero, or a total past an int32) come from a
                // damaged or forged record; the round keeps its answer and starts its counts over.
                if (!Rounds::RoundStatistics::CountsInRange(record->Votes_A(), record->Votes_B())) {
                    // One bad count clears both: -1 and 40 become 0 and 0.
                    ++outOfRange;
                    record->SetVotes_A(0);
                    record->SetVotes_B(0);
                }
                // Matching by ID lets saved answers survive a reordered pack. A record whose round
                // is gone is dropped, and a round without a record keeps the statistics it already
                // had.
                for (const auto& round : m_Rounds) {
                    if (round->ID() == record->ID()) {
                        round->SetStatistics(record);
                        break;
                    }
                }
            }
            if (outOfRange > 0)
                engine::Log::Warning(key + ": vote counts out of range in " + std::to_string(outOfRange) +
                                     (outOfRange == 1 ? " round" : " rounds") + ", taken as 0");
            return;
        }
    }
    m_Unlocked = m_UnlockedByDefault;
    Reset();
}

} // namespace Quillmere::Library
