/*
 * Draws a pass-and-play party and passes the players' taps on to it. The party object holds the
 * state; each control changes it and then has Refresh rewrite the panels from the phase it finds,
 * so nothing about the phase is remembered here. Refresh writes the hand-over and the turn itself
 * and leaves the reveal and the summary to their own fill methods. Prepare has to start a party
 * before the screen has anything to show, and leaving goes through Done, which stops the party and
 * navigates back to the setup.
 */
#include "game/Interface/PartyInterface.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "game/Interface/MenuInterface.h"
#include "game/Library/Library.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Settings.h"
#include "game/Web/WebController.h"

#include <algorithm>

namespace Quillmere::Interface {

namespace {

using Phase = Gameplay::Party::Phase;

std::string PartyText(const char* key)
{
    // Without a localization service the key itself is shown, so a text is never missing silently.
    LocalizationService* service = LocalizationService::Instance();
    return service ? service->GetTextByKey(key) : std::string(key);
}

std::string Format(const char* key, const std::vector<std::string>& args)
{
    return LocalizationService::Format(PartyText(key), args);
}

std::string Number(int64_t value)
{
    return CountText::Number(value, Settings::Settings::Language());
}

void SetText(engine::Label* label, const std::string& text)
{
    // Labels are optional: one that was not set is skipped, so Refresh needs no checks of its own.
    if (label)
        label->SetText(text);
}

void SetVisible(engine::SceneObject* object, bool visible)
{
    if (object)
        object->SetActive(visible);
}

std::string AnswerText(const Library::Rounds::RoundAnswer* answer)
{
    return answer ? answer->Text() : std::string();
}

std::string Join(const std::vector<std::string>& names)
{
    std::string joined;
    // The separator goes in only once there is text before it: Anna and Ben become "Anna, Ben",
    // and an empty list gives an empty string.
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

} // namespace

void PartyInterface::Prepare(Library::Library* pack, std::vector<std::string> players)
{
    m_Party.Start(pack, std::move(players));
    Refresh();
}

void PartyInterface::Show()
{
    // The panels are brought up to date before the fade starts, so the first visible frame already
    // matches the party's phase.
    Refresh();
    InterfaceBase::Show();
}

void PartyInterface::Hide()
{
    InterfaceBase::Hide();
}

void PartyInterface::Continue()
{
    m_Party.Continue();
    Refresh();
}

void PartyInterface::Pick(bool a)
{
    // If the pick ends the turn, the redraw wipes both answers within the same call.
    m_Party.Pick(a);
    Refresh();
}

void PartyInterface::Next()
{
    m_Party.Next();
    Refresh();
}

void PartyInterface::End()
{
    m_Party.Finish();
    // Finishing can leave the party idle instead of at a summary; there is then nothing to show,
    // and the screen is left directly.
    if (m_Party.CurrentPhase() == Phase::Idle) {
        Done();
        return;
    }
    Refresh();
}

void PartyInterface::Done()
{
    // There is no Refresh after the stop: the last panel stays drawn while the screen fades out,
    // and the next Prepare or Show redraws it.
    m_Party.Stop();
    if (m_Menu)
        m_Menu->ShowPartySetup();
}

void PartyInterface::Refresh()
{
    const Phase phase = m_Party.CurrentPhase();
    // Every panel but the phase's own goes at once: the next player never sees the last one's.
    SetVisible(m_HandOver, phase == Phase::HandOver);
    SetVisible(m_Turn, phase == Phase::Turn);
    SetVisible(m_Reveal, phase == Phase::Reveal);
    SetVisible(m_Summary, phase == Phase::Summary);
    SetVisible(m_EndButton, phase != Phase::Summary && phase != Phase::Idle);

    const auto& players = m_Party.Players();
    // The index is checked against the list because there may be no current player; the name is
    // then blank.
    const std::string player = m_Party.Player() < players.size() ? players[m_Party.Player()] : std::string();
    // The round index counts from zero, so index 0 of 10 rounds is written with the numbers 1 and
    // 10.
    SetText(m_RoundText, phase == Phase::Idle || phase == Phase::Summary
                             ? std::string()
                             : Format(RoundKey, {Number(static_cast<int64_t>(m_Party.RoundIndex()) + 1),
                                                 Number(static_cast<int64_t>(m_Party.RoundCount()))}));
    const Library::Rounds::Round* round = m_Party.CurrentRound();
    // The hand-over names the next player and nothing else; the answers are written only for the
    // turn, and the picks only for the reveal.
    SetText(m_PassTo, phase == Phase::HandOver ? Format(PassToKey, {player}) : std::string());
    SetText(m_HandOverHint, phase == Phase::HandOver ? Format(HandOverHintKey, {player}) : std::string());
    SetText(m_TurnTitle, phase == Phase::Turn ? Format(TurnKey, {player}) : std::string());
    SetText(m_AnswerAText, phase == Phase::Turn && round ? AnswerText(round->Answer_A()) : std::string());
    SetText(m_AnswerBText, phase == Phase::Turn && round ? AnswerText(round->Answer_B()) : std::string());
    if (phase == Phase::Reveal)
        FillReveal();
    else
        for (engine::Label* label :
             {m_RevealAText, m_RevealBText, m_ShareA, m_ShareB, m_NamesA, m_NamesB, m_GroupSplit})
            SetText(label, {});
    // The summary's labels are not cleared in other phases; hiding their panel is enough, and they
    // are rewritten on the next summary.
    if (phase == Phase::Summary)
        FillSummary();
}

void PartyInterface::FillReveal()
{
    const Library::Rounds::Round* round = m_Party.CurrentRound();
    if (!round)
        return;
    const auto& players = m_Party.Players();
    const auto& picks = m_Party.Picks();
    std::vector<std::string> forA, forB;
    // Picks and players share their index, and true means A: picks of true, false, true from Anna,
    // Ben and Cleo put Anna and Cleo under A and Ben under B.
    for (size_t i = 0; i < picks.size() && i < players.size(); ++i)
        (picks[i] ? forA : forB).push_back(players[i]);
    SetText(m_RevealAText, AnswerText(round->Answer_A()));
    SetText(m_RevealBText, AnswerText(round->Answer_B()));
    SetText(m_ShareA,
            Format(ShareKey, {std::to_string(round->VotesPrecentage_A()), Number(round->Votes_A())}));
    SetText(m_ShareB,
            Format(ShareKey, {std::to_string(round->VotesPrecentage_B()), Number(round->Votes_B())}));
    SetText(m_NamesA, forA.empty() ? PartyText(NobodyKey) : Join(forA));
    SetText(m_NamesB, forB.empty() ? PartyText(NobodyKey) : Join(forB));
    SetText(m_GroupSplit,
            Format(GroupSplitKey,
                   {Number(static_cast<int64_t>(forA.size())), Number(static_cast<int64_t>(forB.size())),
                    std::to_string(round->VotesPrecentage_A()), std::to_string(round->VotesPrecentage_B())}));
    // The anchor is a fraction of the parent's width, so a share of 60 percent becomes 0.6; the
    // vertical anchor keeps its value.
    if (m_MeterA)
        m_MeterA->SetAnchorMax(
            {static_cast<float>(round->VotesPrecentage_A()) / 100.0f, m_MeterA->AnchorMax().y});
    // Only a fetch that failed makes the numbers stale; one still on its way may yet arrive.
    SetVisible(m_OfflineNote, Web::WebController::RoundsState() == Web::WebController::RoundsFetch::Failed);
    SetText(m_NextCaption, PartyText(m_Party.LastRound() ? ResultsKey : NextKey));
}

void PartyInterface::FillSummary()
{
    const Gameplay::PartySummary summary = m_Party.Summary();
    const auto& players = m_Party.Players();
    const std::string rounds = Number(summary.Rounds());
    const std::string counted = Number(summary.Counted());
    auto pairNames = [&](std::pair<size_t, size_t> pair) {
        return Format(PairNamesKey, {players[pair.first], players[pair.second]});
    };

    std::vector<std::string> closest;
    for (const auto& pair : summary.ClosestPairs())
        closest.push_back(pairNames(pair));
    // Tied pairs are all named, but the number of agreements is taken from the first one and
    // stands for them all.
    const auto best = summary.ClosestPairs();
    SetText(m_SummaryPair,
            best.empty()
                ? std::string()
                : Format(PairKey,
                         {Join(closest), Number(summary.Agreement(best[0].first, best[0].second)), rounds}));

    // Tied contrarians read as a list: "Anna, Ben and Cleo".
    std::vector<std::string> contrarians;
    for (size_t i : summary.Contrarians())
        contrarians.push_back(players[i]);
    std::string named;
    if (!contrarians.empty()) {
        const std::string last = contrarians.back();
        contrarians.pop_back();
        named = contrarians.empty() ? last : Format(PairNamesKey, {Join(contrarians), last});
    }
    // The first contrarian is looked up only when a name was built, which means the list has an
    // entry. It is asked of the summary again because the local list has lost its last name by
    // now.
    SetText(m_SummaryContrarian,
            named.empty() ? PartyText(NoContrarianKey)
                          : Format(ContrarianKey,
                                   {named, Number(summary.WithWorld(summary.Contrarians()[0])), counted}));
    SetText(m_SummaryGroup, Format(GroupKey, {Number(summary.GroupWithWorld()), counted}));

    std::string lines;
    for (size_t i = 0; i < players.size(); ++i)
        lines += (i ? "\n" : "") + Format(PlayerKey, {players[i], Number(summary.WithWorld(i)), counted});
    SetText(m_SummaryPlayers, lines);

    // Every pair, closest first (ties in the party's order), as many as fit.
    std::vector<std::pair<size_t, size_t>> pairs;
    // Starting at i + 1 gives each pair once and no player paired with themselves: three players
    // make (0,1), (0,2) and (1,2).
    for (size_t i = 0; i < players.size(); ++i)
        for (size_t j = i + 1; j < players.size(); ++j)
            pairs.emplace_back(i, j);
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
        return summary.Agreement(a.first, a.second) > summary.Agreement(b.first, b.second);
    });
    // Four players make six pairs, so the last is dropped. The check matters for small parties:
    // resizing a shorter list would pad it with (0,0) pairs.
    if (pairs.size() > PairLines)
        pairs.resize(PairLines);
    std::string pairLines;
    for (const auto& pair : pairs)
        pairLines += (pairLines.empty() ? "" : "\n") +
                     Format(PairLineKey, {players[pair.first], players[pair.second],
                                          Number(summary.Agreement(pair.first, pair.second)), rounds});
    SetText(m_SummaryPairs, pairLines);
}

} // namespace Quillmere::Interface
