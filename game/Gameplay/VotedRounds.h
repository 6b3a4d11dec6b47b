#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
class SaveStore;
}

namespace Quillmere::Gameplay {

// The rounds this player has already voted on, across runs and pack restarts, so that replaying a
// pack shows the world split without tilting it again. Kept under a key of its own, apart from the
// pack records, so those stay exactly as they are.
class VotedRounds
{
public:
    static constexpr const char* Key = "Gameplay.VotedRounds";
    // Where an unreadable record is moved, so that what it held can still be recovered by hand.
    static constexpr const char* UnreadableKey = "Gameplay.VotedRounds.Unreadable";

    // Reads the record from the store. An unreadable record is kept aside under UnreadableKey,
    // logged, and counts as no vote yet: the player may vote once more on those rounds, which is
    // the lesser harm than never counting a vote again.
    void Load(engine::SaveStore& store);
    bool Contains(std::string_view libraryId, std::string_view roundId) const;
    // Records the vote and saves the record at once.
    void Add(engine::SaveStore& store, std::string_view libraryId, std::string_view roundId);
    size_t Count() const { return m_Voted.size(); }

private:
    void Save(engine::SaveStore& store) const;

    std::set<std::pair<std::string, std::string>, std::less<>> m_Voted;
};

} // namespace Quillmere::Gameplay
