#pragma once

#include "game/Library/LibraryAlias.h"
#include "game/Library/LibrarySavedInformation.h"
#include "game/Library/Requirements.h"
#include "game/Library/Reward.h"
#include "game/Library/Rounds/Round.h"

#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace Quillmere::Library {

// One pack: its texts per language, icon, unlocking terms, reward and rounds in play order, plus
// the player's unlocked state. Every progress count is recomputed at each access.
class Library
{
public:
    static constexpr const char* SaveKeyPrefix = "Library_";

    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::string& ID() const { return m_ID; }
    void SetID(std::string id) { m_ID = std::move(id); }

    // Names and descriptions in the current language, English or Russian; each falls back to the
    // first entry when its language has none or an empty one.
    std::string Alias() const;
    std::string Alias_EN() const;
    std::string Alias_RU() const;
    std::string Description() const;

    const std::vector<LibraryAlias>& Aliases() const { return m_Aliases; }
    void SetAliases(std::vector<LibraryAlias> aliases) { m_Aliases = std::move(aliases); }

    bool Unlocked() const { return m_Unlocked; }
    bool UnlockedByDefault() const { return m_UnlockedByDefault; }
    void SetUnlockedByDefault(bool value) { m_UnlockedByDefault = value; }

    // Resource path of the pack's icon.
    const std::string& Icon() const { return m_Icon; }
    void SetIcon(std::string icon) { m_Icon = std::move(icon); }

    const Quillmere::Library::Requirements& Requirements() const { return m_Requirements; }
    void SetRequirements(Quillmere::Library::Requirements requirements) { m_Requirements = requirements; }
    const Quillmere::Library::Reward& Reward() const { return m_Reward; }
    void SetReward(Quillmere::Library::Reward reward) { m_Reward = reward; }

    const std::vector<std::unique_ptr<Rounds::Round>>& Rounds() const { return m_Rounds; }
    void SetRounds(std::vector<std::unique_ptr<Rounds::Round>> rounds) { m_Rounds = std::move(rounds); }

    int32_t RoundsNumberTotal() const;
    int32_t RoundsNumberUnanswered() const;
    int32_t RoundsNumberAnswered() const;

    // A new queue, owned by the caller, of the rounds not answered, in order.
    std::queue<Rounds::Round*> UnansweredRounds() const;
    // Rounds where the player's choice has at least as many votes as the other (a tie counts as A).
    int32_t RoundsAnsweredWithWorldOpinion() const;
    // The balance covers the price. Spends nothing and ignores whether the pack is unlocked.
    bool CanBuy() const;

    void Unlock();
    void UnlockIfSetByDefault();
    // Clears every answer (vote counts stay) and saves.
    void Reset();

    std::string SaveKey() const { return SaveKeyPrefix + m_ID; }
    LibrarySavedInformation SavedInformation() const;
    // Writes the pack's record.
    void Save();
    // Restores the saved state, or sets the pack up (default lock state, reset, save) without one.
    void Load();

private:
    std::string AliasIn(LanguageId language) const;

    std::string m_ID = "L-";
    std::vector<LibraryAlias> m_Aliases;
    std::string m_Icon;
    bool m_UnlockedByDefault = false;
    bool m_Unlocked = false;
    std::vector<std::unique_ptr<Rounds::Round>> m_Rounds;
    Quillmere::Library::Requirements m_Requirements;
    Quillmere::Library::Reward m_Reward;
};

} // namespace Quillmere::Library
