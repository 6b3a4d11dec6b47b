/*
 * Keeps the latest pick per pack and round in an ordered map and mirrors the whole map to one save
 * key. Load fills the map from the record, then lets the answers standing in the packs override
 * it; Record changes one entry and writes everything back. Load has to come first: a Record on an
 * unloaded history would replace the stored one with a single pick.
 */
#include "game/Gameplay/AnswerHistory.h"

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "game/Gameplay/AnswerHistoryRecord.h"
#include "game/Library/Database.h"

namespace Quillmere::Gameplay {

void AnswerHistory::Load(engine::SaveStore& store, const Library::Database* database)
{
    m_Picks.clear();
    bool readable = false;
    if (store.HasKey(Key)) {
        AnswerHistoryRecord record;
        // A load that succeeds but leaves Packs unset counts as unreadable too, while an empty
        // list is a valid history.
        readable = store.Load(Key, record) && record.Packs;
        if (readable) {
            for (const auto& pack : *record.Packs)
                for (const auto& pick : pack.Picks)
                    m_Picks[{pack.L_ID, pick.R_ID}] = pick.A;
        } else {
            // The raw text is copied before the save below writes a new record under Key.
            if (auto text = store.LoadText(Key))
                store.SaveText(UnreadableKey, *text);
            engine::Log::Warning(std::string("Answer history unreadable, kept as ") + UnreadableKey);
        }
    }
    // TakeFromPacks stands first so that it runs even when the record was unreadable. With no
    // record at all, readable is still false and one is written, even if empty.
    if (TakeFromPacks(database) || !readable)
        Save(store);
}

bool AnswerHistory::TakeFromPacks(const Library::Database* database)
{
    if (!database)
        return false;
    // An answer is written to its pack first and to the history next: a run stopped between the
    // two leaves the pack's pick the newer one.
    bool changed = false;
    for (const auto& pack : database->Libraries())
        for (const auto& round : pack->Rounds()) {
            // Skipping unanswered rounds is what lets a pick outlive the restart of its pack.
            if (!round->IsAnswered())
                continue;
            // try_emplace leaves an existing entry alone, so the old pick can still be compared: A
            // in the history and B in the pack becomes B and counts as a change.
            auto [at, added] = m_Picks.try_emplace({pack->ID(), round->ID()}, round->WasAnsweredA());
            if (added || at->second != round->WasAnsweredA()) {
                at->second = round->WasAnsweredA();
                changed = true;
            }
        }
    return changed;
}

void AnswerHistory::Record(engine::SaveStore& store, std::string_view libraryId, std::string_view roundId,
                           bool pickedA)
{
    auto [at, added] = m_Picks.try_emplace({std::string(libraryId), std::string(roundId)}, pickedA);
    // The same pick again costs no write.
    if (!added && at->second == pickedA)
        return;
    at->second = pickedA;
    Save(store);
}

std::optional<bool> AnswerHistory::Pick(std::string_view libraryId, std::string_view roundId) const
{
    auto at = m_Picks.find(std::pair<std::string, std::string>(libraryId, roundId));
    if (at == m_Picks.end())
        return std::nullopt;
    return at->second;
}

void AnswerHistory::Save(engine::SaveStore& store) const
{
    AnswerHistoryRecord record;
    // Makes the list present even without picks, since Load refuses a record that has none.
    record.Packs.emplace();
    // The map is ordered by pack first, so each pack's rounds come together.
    for (const auto& [where, pickedA] : m_Picks) {
        if (record.Packs->empty() || record.Packs->back().L_ID != where.first)
            record.Packs->push_back({where.first, {}});
        record.Packs->back().Picks.push_back({where.second, pickedA});
    }
    store.Save(Key, record);
}

} // namespace Quillmere::Gameplay
