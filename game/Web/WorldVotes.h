#pragma once

#include "engine/json/ItemsReader.h"
#include "game/Library/Database.h"
#include "game/Web/WebStatObj.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quillmere::Web {

// The world votes of one get-rounds response, kept in memory proportional to the catalogue, not to
// the response: each record is matched as it is read, the counts of a round the catalogue has are
// kept (the last record of a round wins, as the merge would leave it), and records of unknown
// packs or rounds, and items that are no good record, are only counted. The catalogue's IDs are
// copied when it is made, on the main thread, so that the records can then be read on a worker.
class WorldVotes final : public engine::json::ItemsReader<WebStatObj>::Sink
{
public:
    // The IDs of the catalogue's packs and of their rounds, in catalogue order. Copying them is
    // quick and done on the main thread; indexing them, the slower part, is done by the
    // constructor, on the thread that reads the votes.
    struct Catalogue
    {
        struct Pack
        {
            std::string id;
            std::vector<std::string> rounds;
        };
        std::vector<Pack> packs;

        static Catalogue Of(const Library::Database& database);
    };

    explicit WorldVotes(const Library::Database& database);
    explicit WorldVotes(Catalogue catalogue);

    // A record as read. Counts outside 0 <= votes_A <= votes_total are left out as a problem.
    void Record(WebStatObj&& record) override;
    // An item that is no record.
    void Problem(std::string&& description) override;
    // Everything read so far is replaced by what follows.
    void Restart() override;

    // One record for each round that got one, with its last counts, in catalogue order: what the
    // merge needs to leave the packs as the whole response would.
    std::vector<WebStatObj> Final() const;

    size_t Matched() const { return m_Matched; }
    size_t Unknown() const { return m_Unknown; }
    size_t Problems() const { return m_Problems; }
    // The first problem's description, or empty.
    const std::string& FirstProblem() const { return m_FirstProblem; }

private:
    struct Pack
    {
        std::string id;
        std::unordered_map<std::string, uint32_t> rounds; // round ID -> slot
    };
    struct Slot
    {
        uint32_t pack = 0;
        std::string round;
        bool set = false;
        int32_t total = 0;
        int32_t a = 0;
    };

    std::vector<Pack> m_Packs;
    std::unordered_map<std::string, uint32_t> m_PackOf; // pack ID -> index in m_Packs
    std::vector<Slot> m_Slots;
    size_t m_Matched = 0;
    size_t m_Unknown = 0;
    size_t m_Problems = 0;
    std::string m_FirstProblem;
};

} // namespace Quillmere::Web
