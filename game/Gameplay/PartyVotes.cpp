/*
 * Keeps party votes as a flat set of player, pack and round, and converts it to and from the
 * nested saved record. Load replaces the set, Add changes it in memory, and Save writes out what
 * it holds. Load therefore has to run before the first Save, or earlier votes would be missing
 * from the new record.
 */
#include "game/Gameplay/PartyVotes.h"

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "game/Gameplay/PartyVotesRecord.h"

namespace Quillmere::Gameplay {

void PartyVotes::Load(engine::SaveStore& store)
{
    m_Voted.clear();
    if (!store.HasKey(Key))
        return;
    PartyVotesRecord record;
    // A record that loads but lacks its player list is treated like one that fails to load. The
    // raw text is copied aside now because the next Save writes to the same key.
    if (!store.Load(Key, record) || !record.Players) {
        if (auto text = store.LoadText(Key))
            store.SaveText(UnreadableKey, *text);
        engine::Log::Warning(std::string("Party votes unreadable, kept as ") + UnreadableKey);
        return;
    }
    for (const auto& player : *record.Players)
        for (const auto& pack : player.Packs)
            for (const auto& round : pack.R_IDs)
                m_Voted.emplace(player.Name, pack.L_ID, round);
}

bool PartyVotes::Contains(std::string_view player, std::string_view libraryId, std::string_view roundId) const
{
    return m_Voted.count(std::make_tuple(std::string(player), std::string(libraryId), std::string(roundId))) >
           0;
}

void PartyVotes::Add(std::string_view player, std::string_view libraryId, std::string_view roundId)
{
    m_Voted.emplace(std::string(player), std::string(libraryId), std::string(roundId));
}

void PartyVotes::Save(engine::SaveStore& store) const
{
    PartyVotesRecord record;
    // Makes the list present even when there are no votes, since Load takes an absent list for an
    // unreadable record.
    record.Players.emplace();
    // The set is ordered by player, then pack: each player's packs, and each pack's rounds, come
    // together.
    for (const auto& [player, pack, round] : m_Voted) {
        if (record.Players->empty() || record.Players->back().Name != player)
            record.Players->push_back({player, {}});
        auto& packs = record.Players->back().Packs;
        // Comparing with the last entry is enough, thanks to the order. A new player starts with
        // no packs, so the same pack ID under two players gets an entry for each.
        if (packs.empty() || packs.back().L_ID != pack)
            packs.push_back({pack, {}});
        packs.back().R_IDs.push_back(round);
    }
    store.Save(Key, record);
}

} // namespace Quillmere::Gameplay
