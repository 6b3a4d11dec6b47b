#pragma once

#include "game/Gameplay/Party.h"
#include "game/Interface/InterfaceBase.h"

#include <string>
#include <vector>

namespace engine {
class Label;
class LayoutRect;
class SceneObject;
} // namespace engine

namespace Quillmere::Interface {

class MenuInterface;

// The pass-and-play screen. One of four panels shows at a time, switched at once rather than
// faded, so that nothing of one player's turn lingers for the next: the hand-over ("Pass to
// Anna", tap to continue), the turn (the two answers), the reveal (who chose what beside the
// world split, the group's split against the world's), and the summary (who agreed most with
// whom, the contrarian, the group against the world). The party's rules are Gameplay::Party's.
class PartyInterface : public InterfaceBase
{
public:
    static constexpr const char* PassToKey = "Party.PassTo";
    static constexpr const char* HandOverHintKey = "Party.HandOverHint";
    static constexpr const char* RoundKey = "Party.Round";
    static constexpr const char* TurnKey = "Party.Turn";
    static constexpr const char* ShareKey = "Party.Share";
    static constexpr const char* NobodyKey = "Party.Nobody";
    static constexpr const char* GroupSplitKey = "Party.GroupSplit";
    static constexpr const char* NextKey = "Party.Next";
    static constexpr const char* ResultsKey = "Party.Results";
    static constexpr const char* PairKey = "Party.Summary.Pair";
    static constexpr const char* PairNamesKey = "Party.Summary.PairNames";
    static constexpr const char* ContrarianKey = "Party.Summary.Contrarian";
    static constexpr const char* NoContrarianKey = "Party.Summary.NoContrarian";
    static constexpr const char* GroupKey = "Party.Summary.Group";
    static constexpr const char* PlayerKey = "Party.Summary.Player";
    static constexpr const char* PairLineKey = "Party.Summary.PairLine";
    static constexpr const char* OfflineKey = "Gameplay.Stats.Offline";
    // The summary lists this many pairs at most, closest first.
    static constexpr size_t PairLines = 5;

    // Starts a party on the pack with these players; the screen shows it when it fades in.
    void Prepare(Library::Library* pack, std::vector<std::string> players);
    void Show() override;
    void Hide() override;

    // The controls: the hand-over's tap, an answer, the reveal's next, the top bar's end, the
    // summary's done.
    void Continue();
    void Pick(bool a);
    void Next();
    void End();
    void Done();

    const Gameplay::Party& GetParty() const { return m_Party; }

    void SetMenu(MenuInterface* menu) { m_Menu = menu; }
    void SetHandOver(engine::SceneObject* panel) { m_HandOver = panel; }
    void SetTurn(engine::SceneObject* panel) { m_Turn = panel; }
    void SetReveal(engine::SceneObject* panel) { m_Reveal = panel; }
    void SetSummary(engine::SceneObject* panel) { m_Summary = panel; }
    void SetEndButton(engine::SceneObject* end) { m_EndButton = end; }
    void SetPassTo(engine::Label* label) { m_PassTo = label; }
    void SetHandOverHint(engine::Label* label) { m_HandOverHint = label; }
    void SetRoundText(engine::Label* label) { m_RoundText = label; }
    void SetTurnTitle(engine::Label* label) { m_TurnTitle = label; }
    void SetAnswerAText(engine::Label* label) { m_AnswerAText = label; }
    void SetAnswerBText(engine::Label* label) { m_AnswerBText = label; }
    void SetRevealAText(engine::Label* label) { m_RevealAText = label; }
    void SetRevealBText(engine::Label* label) { m_RevealBText = label; }
    void SetShareA(engine::Label* label) { m_ShareA = label; }
    void SetShareB(engine::Label* label) { m_ShareB = label; }
    void SetNamesA(engine::Label* label) { m_NamesA = label; }
    void SetNamesB(engine::Label* label) { m_NamesB = label; }
    void SetGroupSplit(engine::Label* label) { m_GroupSplit = label; }
    // Spans the meter from its left; its right anchor is A's share of the world.
    void SetMeterA(engine::LayoutRect* rect) { m_MeterA = rect; }
    void SetOfflineNote(engine::SceneObject* note) { m_OfflineNote = note; }
    void SetNextCaption(engine::Label* label) { m_NextCaption = label; }
    void SetSummaryPair(engine::Label* label) { m_SummaryPair = label; }
    void SetSummaryContrarian(engine::Label* label) { m_SummaryContrarian = label; }
    void SetSummaryGroup(engine::Label* label) { m_SummaryGroup = label; }
    void SetSummaryPlayers(engine::Label* label) { m_SummaryPlayers = label; }
    void SetSummaryPairs(engine::Label* label) { m_SummaryPairs = label; }

private:
    void Refresh();
    void FillReveal();
    void FillSummary();

    Gameplay::Party m_Party;
    MenuInterface* m_Menu = nullptr;
    engine::SceneObject* m_HandOver = nullptr;
    engine::SceneObject* m_Turn = nullptr;
    engine::SceneObject* m_Reveal = nullptr;
    engine::SceneObject* m_Summary = nullptr;
    engine::SceneObject* m_EndButton = nullptr;
    engine::Label* m_PassTo = nullptr;
    engine::Label* m_HandOverHint = nullptr;
    engine::Label* m_RoundText = nullptr;
    engine::Label* m_TurnTitle = nullptr;
    engine::Label* m_AnswerAText = nullptr;
    engine::Label* m_AnswerBText = nullptr;
    engine::Label* m_RevealAText = nullptr;
    engine::Label* m_RevealBText = nullptr;
    engine::Label* m_ShareA = nullptr;
    engine::Label* m_ShareB = nullptr;
    engine::Label* m_NamesA = nullptr;
    engine::Label* m_NamesB = nullptr;
    engine::Label* m_GroupSplit = nullptr;
    engine::LayoutRect* m_MeterA = nullptr;
    engine::SceneObject* m_OfflineNote = nullptr;
    engine::Label* m_NextCaption = nullptr;
    engine::Label* m_SummaryPair = nullptr;
    engine::Label* m_SummaryContrarian = nullptr;
    engine::Label* m_SummaryGroup = nullptr;
    engine::Label* m_SummaryPlayers = nullptr;
    engine::Label* m_SummaryPairs = nullptr;
};

} // namespace Quillmere::Interface
