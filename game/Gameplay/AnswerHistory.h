#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
class SaveStore;
}

namespace Quillmere::Library {
class Database;
}

namespace Quillmere::Gameplay {

// Every round this player has answered, with the answer picked last, across runs and pack
// restarts: restarting a pack clears its answers in the pack record, not here. Kept under a key
// of its own, apart from the pack records and from the voted rounds (which hold the first vote,
// the one counted, while this holds the latest opinion), so the stored files stay as they are.
class AnswerHistory
{
public:
    static constexpr const char* Key = "Profile.Answers";
    // Where an unreadable record is moved, so that what it held can still be recovered by hand.
    static constexpr const char* UnreadableKey = "Profile.Answers.Unreadable";

    // Reads the record, then takes in every answer standing in the pack records that it lacks or
    // holds otherwise (a save from before the history was kept; a run stopped between the two
    // writes of an answer), and saves when that changed anything. An unreadable record is kept
    // aside under UnreadableKey, logged, and the history starts again from the pack records.
    void Load(engine::SaveStore& store, const Library::Database* database);
    // Records the pick on a round (A when true) and saves the record at once.
    void Record(engine::SaveStore& store, std::string_view libraryId, std::string_view roundId, bool pickedA);
    // The pick on a round, or none when it was never answered.
    std::optional<bool> Pick(std::string_view libraryId, std::string_view roundId) const;
    size_t Count() const { return m_Picks.size(); }
    bool Empty() const { return m_Picks.empty(); }

private:
    // True when it changed the history.
    bool TakeFromPacks(const Library::Database* database);
    void Save(engine::SaveStore& store) const;

    std::map<std::pair<std::string, std::string>, bool, std::less<>> m_Picks;
};

} // namespace Quillmere::Gameplay
