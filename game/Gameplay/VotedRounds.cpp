/*
 * Remembers pack and round pairs in a set and mirrors it to the store. Load fills the set and has
 * to come before Add, because each new vote saves the whole set and would otherwise leave out the
 * earlier ones. Contains answers from memory alone.
 */
#include "game/Gameplay/VotedRounds.h"

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "game/Gameplay/VotedRoundsRecord.h"

namespace Quillmere::Gameplay {

void VotedRounds::Load(engine::SaveStore& store)
{
    m_Voted.clear();
    if (!store.HasKey(Key))
        return;
    VotedRoundsRecord record;
    // A missing pack list counts as unreadable too. The text is copied before any later Save can
    // write over it under the same key.
    if (!store.Load(Key, record) || !record.Packs) {
        if (auto text = store.LoadText(Key))
            store.SaveText(UnreadableKey, *text);
        engine::Log::Warning(std::string("Voted rounds unreadable, kept as ") + UnreadableKey);
        return;
    }
    for (const auto& pack : *record.Packs)
        for (const auto& round : pack.R_IDs)
            m_Voted.emplace(pack.L_ID, round);
}

bool VotedRounds::Contains(std::string_view libraryId, std::string_view roundId) const
{
    return m_Voted.count(std::pair<std::string, std::string>(libraryId, roundId)) > 0;
}

void VotedRounds::Add(engine::SaveStore& store, std::string_view libraryId, std::string_view roundId)
{
    // The insertion reports whether the pair is new, so a repeated vote costs no write.
    if (m_Voted.emplace(std::string(libraryId), std::string(roundId)).second)
        Save(store);
}

void VotedRounds::Save(engine::SaveStore& store) const
{
    VotedRoundsRecord record;
    // An empty set still needs a list in the record, because Load rejects a record without one.
    record.Packs.emplace();
    // The set is ordered by pack first, so each pack's rounds come together.
    for (const auto& [pack, round] : m_Voted) {
        if (record.Packs->empty() || record.Packs->back().L_ID != pack)
            record.Packs->push_back({pack, {}});
        record.Packs->back().R_IDs.push_back(round);
    }
    store.Save(Key, record);
}

} // namespace Quillmere::Gameplay
