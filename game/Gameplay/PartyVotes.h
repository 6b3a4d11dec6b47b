#pragma once

#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace engine {
class SaveStore;
}

namespace Quillmere::Gameplay {

// The rounds each pass-and-play player has voted on, by the player's name, so that a party
// replaying a pack posts nothing again. The device's own voted rounds belong to its owner; a party
// member is known only by name, so the same name is the same player on this device. Kept under a
// key of its own, apart from the pack records and the owner's voted rounds.
class PartyVotes
{
public:
    static constexpr const char* Key = "Party.VotedRounds";
    // Where an unreadable record is moved, so that what it held can still be recovered by hand.
    static constexpr const char* UnreadableKey = "Party.VotedRounds.Unreadable";

    // Reads the record. An unreadable record is kept aside under UnreadableKey, logged, and
    // counts as no vote yet, the lesser harm than never counting those players again.
    void Load(engine::SaveStore& store);
    bool Contains(std::string_view player, std::string_view libraryId, std::string_view roundId) const;
    // Records a vote in memory; Save writes every vote added since.
    void Add(std::string_view player, std::string_view libraryId, std::string_view roundId);
    void Save(engine::SaveStore& store) const;
    size_t Count() const { return m_Voted.size(); }

private:
    std::set<std::tuple<std::string, std::string, std::string>, std::less<>> m_Voted;
};

} // namespace Quillmere::Gameplay
