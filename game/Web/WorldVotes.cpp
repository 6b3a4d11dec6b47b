#include "game/Web/WorldVotes.h"

#include <string_view>

namespace Quillmere::Web {

namespace {

// An ID as a problem names it: a record may carry an ID of any length.
std::string Shown(std::string_view id)
{
    constexpr size_t most = 64;
    if (id.size() <= most)
        return std::string(id);
    return std::string(id.substr(0, most)) + "...";
}

} // namespace

WorldVotes::WorldVotes(const Library::Database& database)
{
    // The first pack of each ID, and in it the first round of each ID: the only ones a record can
    // reach.
    for (const auto& library : database.Libraries()) {
        auto [at, fresh] = m_PackOf.try_emplace(library->ID(), static_cast<uint32_t>(m_Packs.size()));
        if (!fresh)
            continue;
        Pack pack;
        pack.id = library->ID();
        for (const auto& round : library->Rounds()) {
            auto [slot, added] = pack.rounds.try_emplace(round->ID(), static_cast<uint32_t>(m_Slots.size()));
            if (added)
                m_Slots.push_back(Slot{at->second, round->ID()});
        }
        m_Packs.push_back(std::move(pack));
    }
}

void WorldVotes::Record(WebStatObj&& record)
{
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
    ++m_Matched;
}

void WorldVotes::Problem(std::string&& description)
{
    if (m_Problems++ == 0)
        m_FirstProblem = std::move(description);
}

void WorldVotes::Restart()
{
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
