#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmere::Gameplay {

// The players of a pass-and-play party, 2 to 6, and the one name being typed. A new player gets
// a default name ("Player 3": the row's number, or when another player has that name the
// smallest number not in use), so a party can start without a keyboard. Typing into a name still as it was
// given replaces it; finishing an edit trims the name, gives an empty one back the name it had, and makes a
// name another player has already taken distinct with a number, so that every player's votes stay their own.
class PartyRoster
{
public:
    static constexpr size_t MinPlayers = 2;
    static constexpr size_t MaxPlayers = 6;
    // In characters (code points), so that a name fits its row in every alphabet.
    static constexpr size_t MaxNameLength = 16;

    // `defaultName` gives the name of player number n (from 1) in the player's language.
    explicit PartyRoster(std::function<std::string(int)> defaultName);

    const std::vector<std::string>& Names() const { return m_Names; }
    size_t Count() const { return m_Names.size(); }
    // Adds a player with a default name; false when the party is full.
    bool Add();
    // Removes a player; false when that would leave fewer than two, or there is no such player.
    bool Remove(size_t index);

    // Starts typing into a player's name (finishing any other edit first).
    void BeginEdit(size_t index);
    std::optional<size_t> Editing() const { return m_Editing; }
    // The name as typed so far.
    const std::string& Buffer() const { return m_Buffer; }
    // Appends the printable characters of UTF-8 text, up to the longest name; false when no name
    // is being typed. Invalid UTF-8, control characters and the markup brackets '<' and '>' are
    // dropped.
    bool Type(std::string_view text);
    // Removes the last character typed; false when no name is being typed.
    bool Erase();
    // Finishes the edit, keeping the name by the rules above.
    void EndEdit();

private:
    std::string UnusedDefault() const;
    bool Taken(const std::string& name, size_t except) const;

    std::function<std::string(int)> m_DefaultName;
    std::vector<std::string> m_Names;
    std::optional<size_t> m_Editing;
    std::string m_Buffer;
    // The name is still the one the edit started with: the first character typed replaces it.
    bool m_Fresh = false;
};

} // namespace Quillmere::Gameplay
