#pragma once

#include "engine/ui/Color.h"
#include "game/Gameplay/PartyRoster.h"
#include "game/Interface/InterfaceBase.h"
#include "game/Interface/TextTarget.h"

#include <vector>

namespace engine {
class Label;
class SceneObject;
} // namespace engine

namespace Quillmere::Library {
class Database;
class Library;
} // namespace Quillmere::Library

namespace Quillmere::Interface {

class MenuInterface;
class PartyInterface;

// The pass-and-play setup: the party's players (2 to 6, each named by typing, or left with the
// default name for play without a keyboard), the pack to play, and the start. A row per possible
// player, shown for the players there are: its Name control (whose Caption shows the name, and
// the name being typed with a caret) and its Remove control.
class PartySetupInterface : public InterfaceBase, public TextTarget
{
public:
    static constexpr const char* DefaultNameKey = "Party.DefaultName";
    static constexpr const char* PackLineKey = "Party.PackLine";

    PartySetupInterface();

    // Refreshes the rows and the pack, then fades in.
    void Show() override;
    void Hide() override;

    void EditName(size_t index);
    void AddPlayer();
    void RemovePlayer(size_t index);
    // The next pack that can be played (unlocked, with rounds), round to the first.
    void NextPack();
    // Starts the party on the chosen pack.
    void Play();

    const Gameplay::PartyRoster& Roster() const { return m_Roster; }
    Library::Library* ChosenPack() const { return m_Pack; }

    bool AcceptsText() const override;
    bool TakeText(std::string_view text) override;
    bool EraseText() override;
    void EndText() override;

    void SetDatabase(const Library::Database* database) { m_Database = database; }
    void SetParty(PartyInterface* party) { m_Party = party; }
    void SetMenu(MenuInterface* menu) { m_Menu = menu; }
    // One row object per possible player, in order.
    void SetRows(std::vector<engine::SceneObject*> rows) { m_Rows = std::move(rows); }
    void SetAddButton(engine::SceneObject* add) { m_AddButton = add; }
    void SetPackText(engine::Label* label) { m_PackText = label; }
    // The colours of a name, and of the name being typed.
    void SetNameColor(engine::Color color) { m_NameColor = color; }
    void SetTypingColor(engine::Color color) { m_TypingColor = color; }

private:
    void Refresh();
    std::vector<Library::Library*> Playable() const;

    Gameplay::PartyRoster m_Roster;
    const Library::Database* m_Database = nullptr;
    Library::Library* m_Pack = nullptr;
    PartyInterface* m_Party = nullptr;
    MenuInterface* m_Menu = nullptr;
    std::vector<engine::SceneObject*> m_Rows;
    engine::SceneObject* m_AddButton = nullptr;
    engine::Label* m_PackText = nullptr;
    engine::Color m_NameColor = engine::Color::White();
    engine::Color m_TypingColor = engine::Color::White();
};

} // namespace Quillmere::Interface
