/*
 * Matches vote records against a copy of the catalogue's IDs. The constructor gives each reachable
 * round one slot, found by two hash lookups, pack ID and then round ID; Record overwrites the
 * counts of the slot it finds, and Final turns the filled slots back into records. The slots are
 * laid out once, so reading more records adds none.
 */
#include "game/Web/WorldVotes.h"

#include <string_view>

namespace Quillmere::Web {

namespace {

// An ID as a problem names it: a record may carry an ID of any length.
std::string Shown(std::string_view id)
{
    constexpr size_t most = 64;
    // Cuts at 64 bytes: an ID of 65 comes out as 67, the dots included.
    if (id.size() <= most)
        return std::string(id);
    return std::string(id.substr(0, most)) + "...";
}

} // namespace

WorldVotes::Catalogue WorldVotes::Catalogue::Of(const Library::Database& database)
{
    Catalogue catalogue;
    catalogue.packs.reserve(database.Libraries().size());
    for (const auto& library : database.Libraries()) {
        Pack& pack = catalogue.packs.emplace_back();
        pack.id = library->ID();
        pack.rounds.reserve(library->Rounds().size());
        for (const auto& round : library->Rounds())
            pack.rounds.push_back(round->ID());
    }
    return catalogue;
}

WorldVotes::WorldVotes(const Library::Database& database) : WorldVotes(Catalogue::Of(database)) {}

WorldVotes::WorldVotes(Catalogue catalogue)
{
    // The first pack of each ID, and in it the first round of each ID: the only ones a record can
    // reach.
    for (auto& library : catalogue.packs) {
        // The index is the size before the push below; it matches the pack's place in m_Packs
        // because a duplicate is skipped before anything is pushed.
        auto [at, fresh] = m_PackOf.try_emplace(library.id, static_cast<uint32_t>(m_Packs.size()));
        if (!fresh)
            continue;
        Pack pack;
        pack.id = std::move(library.id);
        pack.rounds.reserve(library.rounds.size());
        for (auto& round : library.rounds) {
            auto [slot, added] = pack.rounds.try_emplace(round, static_cast<uint32_t>(m_Slots.size()));
            if (added)
                m_Slots.push_back(Slot{at->second, std::move(round)});
        }
        m_Packs.push_back(std::move(pack));
    }
}

void WorldVotes::Record(WebStatObj&& record)
{
    // Tested before the lookup, so a bad record counts as a problem even when its pack is unknown:
    // votes_A of 6 with a total of 5 ends here.
    if (record.votes_A < 0 || record.votes_A > record.votes_total) {
        Problem(Shown(record.L_ID) + "/" + Shown(record.R_ID) + ": votes_A " +
                std::to_string(record.votes_A) + " is outside 0 to votes_total " +
                std::to_string(record.votes_total));
        return;
    }
    auto pack = m_PackOf.find(record.L_ID);
    if (pack == m_PackOf.end()) {
        ++m_Unknown;
        return;
    }
    const auto& rounds = m_Packs[pack->second].rounds;
    auto round = rounds.find(record.R_ID);
    if (round == rounds.end()) {
        ++m_Unknown;
        return;
    }
    Slot& slot = m_Slots[round->second];
    slot.set = true;
    slot.total = record.votes_total;
    slot.a = record.votes_A;
    // Counts records, not rounds: two for the same round add 2 here but give one record in Final.
    ++m_Matched;
}

void WorldVotes::Problem(std::string&& description)
{
    if (m_Problems++ == 0)
        m_FirstProblem = std::move(description);
}

void WorldVotes::Restart()
{
    // The old counts may stay, since Final reads a slot only when it is set.
    for (Slot& slot : m_Slots)
        slot.set = false;
    m_Matched = m_Unknown = m_Problems = 0;
    m_FirstProblem.clear();
}

std::vector<WebStatObj> WorldVotes::Final() const
{
    std::vector<WebStatObj> records;
    for (const Slot& slot : m_Slots)
        if (slot.set)
            records.emplace_back(m_Packs[slot.pack].id, slot.round, slot.total, slot.a);
    return records;
}

} // namespace Quillmere::Web
