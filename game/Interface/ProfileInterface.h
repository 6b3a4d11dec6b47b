#pragma once

#include "engine/ui/Color.h"
#include "game/Interface/InterfaceBase.h"

#include <string>

namespace engine {
class Label;
class SceneObject;
class ScrollBar;
} // namespace engine

namespace Quillmere::Library {
class Database;
}

namespace Quillmere::Gameplay {
class Gameplay;
class ProfileFigures;
} // namespace Quillmere::Gameplay

namespace Quillmere::Interface {

// How the player compares with the world: a summary of every answer, the most contrarian ones,
// then each pack with its answered rounds, the player's pick and the world split as it stands.
// Built anew from copies of its row templates every time it is shown. The templates' parts are
// found by name: Title and Detail labels; a round row's TextA, TextB, ShareA and ShareB labels,
// its MarkA and MarkB objects beside the picked answer, and its Meter, whose right anchor is A's
// share of the world.
class ProfileInterface : public InterfaceBase
{
public:
    static constexpr const char* SummaryKey = "Profile.Summary";
    static constexpr const char* EmptyKey = "Profile.Empty";
    static constexpr const char* ContrarianKey = "Profile.Contrarian";
    static constexpr const char* ContrarianNoteKey = "Profile.Contrarian.Note";
    static constexpr const char* PacksKey = "Profile.Packs";
    static constexpr const char* PackKey = "Profile.Pack";
    static constexpr const char* NoVotesKey = "Profile.NoVotes";
    static constexpr const char* OfflineKey = "Gameplay.Stats.Offline";
    // Names of the copied rows: a section heading, a contrarian answer, a pack, a round.
    static constexpr const char* SectionPrefix = "ProfileSection_";
    static constexpr const char* ContrarianPrefix = "ProfileContrarian_";
    static constexpr const char* PackPrefix = "ProfilePack_";
    static constexpr const char* RoundPrefix = "ProfileRound_";

    // Rebuilds the list, scrolls to the top, then fades in.
    void Show() override;
    // Rebuilds the list from the answer history and the world counts as they are now.
    void Initialize();

    void SetGameplay(Gameplay::Gameplay* gameplay) { m_Gameplay = gameplay; }
    void SetDatabase(const Library::Database* database) { m_Database = database; }
    engine::SceneObject* Parent() const { return m_Parent; }
    void SetParent(engine::SceneObject* parent) { m_Parent = parent; }
    void SetScroll(engine::ScrollBar* scroll) { m_Scroll = scroll; }
    // The summary at the top of the list: the share with the majority in large type, the sentence
    // around it (or the empty state), and the note that the numbers are the last known ones.
    void SetSummaryValue(engine::Label* label) { m_SummaryValue = label; }
    void SetSummaryText(engine::Label* label) { m_SummaryText = label; }
    void SetOfflineNote(engine::SceneObject* note) { m_OfflineNote = note; }
    void SetSectionPrefab(engine::SceneObject* prefab) { m_SectionPrefab = prefab; }
    void SetContrarianPrefab(engine::SceneObject* prefab) { m_ContrarianPrefab = prefab; }
    void SetPackPrefab(engine::SceneObject* prefab) { m_PackPrefab = prefab; }
    void SetRoundPrefab(engine::SceneObject* prefab) { m_RoundPrefab = prefab; }
    // The colours of the picked answer and of the other one in a round row.
    void SetPickedColor(engine::Color color) { m_PickedColor = color; }
    void SetOtherColor(engine::Color color) { m_OtherColor = color; }

private:
    void Clear();
    engine::SceneObject* Copy(engine::SceneObject* prefab, const std::string& name);
    void FillSummary(const Gameplay::ProfileFigures& figures);

    Gameplay::Gameplay* m_Gameplay = nullptr;
    const Library::Database* m_Database = nullptr;
    engine::SceneObject* m_Parent = nullptr;
    engine::ScrollBar* m_Scroll = nullptr;
    engine::Label* m_SummaryValue = nullptr;
    engine::Label* m_SummaryText = nullptr;
    engine::SceneObject* m_OfflineNote = nullptr;
    engine::SceneObject* m_SectionPrefab = nullptr;
    engine::SceneObject* m_ContrarianPrefab = nullptr;
    engine::SceneObject* m_PackPrefab = nullptr;
    engine::SceneObject* m_RoundPrefab = nullptr;
    engine::Color m_PickedColor = engine::Color::White();
    engine::Color m_OtherColor = engine::Color::White();
};

} // namespace Quillmere::Interface
