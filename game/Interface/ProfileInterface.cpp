/*
 * Builds the profile list from the player's answer history and the world's vote counts. Show calls
 * Initialize, which removes the rows copied last time, computes one set of figures and uses it for
 * the summary and then for the rows. Rows are copies of templates placed under a common parent in
 * reading order: contrarian answers under their heading, then the packs, each followed by its
 * rounds. The name prefix given to a copy is what lets the next Clear tell it from the fixed
 * content beside it, so a new kind of row needs its prefix added there.
 */
#include "game/Interface/ProfileInterface.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollBar.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Gameplay/ProfileFigures.h"
#include "game/Library/Database.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Settings.h"
#include "game/Web/WebController.h"

#include <string>

namespace Quillmere::Interface {

namespace {

std::string Text(const char* key)
{
    LocalizationService* service = LocalizationService::Instance();
    return service ? service->GetTextByKey(key) : std::string(key);
}

std::string Number(int64_t value)
{
    return CountText::Number(value, Settings::Settings::Language());
}

std::string Percent(int32_t value)
{
    return std::to_string(value) + "%";
}

// Null when the part is missing or carries no label; SetText then does nothing, so a template may
// leave a part out.
engine::Label* LabelAt(engine::SceneObject& row, const char* name)
{
    engine::SceneObject* child = row.Child(name);
    return child ? child->GetComponent<engine::Label>() : nullptr;
}

void SetText(engine::SceneObject& row, const char* name, const std::string& text)
{
    if (engine::Label* label = LabelAt(row, name))
        label->SetText(text);
}

// An answer that does not exist gives an empty label instead of a null dereference.
std::string AnswerText(const Library::Rounds::RoundAnswer* answer)
{
    return answer ? answer->Text() : std::string();
}

} // namespace

void ProfileInterface::Show()
{
    // The rows are rebuilt before the scroll position is set, so the position applies to the new
    // list; 1 is its top.
    Initialize();
    if (m_Scroll)
        m_Scroll->SetValue(1.0f);
    InterfaceBase::Show();
}

void ProfileInterface::Clear()
{
    if (!m_Parent)
        return;
    for (const auto& child : m_Parent->Children()) {
        const std::string& name = child->Name();
        // A result of 0 from rfind with start 0 means the name begins with the prefix. Children
        // with other names, such as a summary or templates kept under the same parent, stay.
        const bool copied = name.rfind(SectionPrefix, 0) == 0 || name.rfind(ContrarianPrefix, 0) == 0 ||
                            name.rfind(PackPrefix, 0) == 0 || name.rfind(RoundPrefix, 0) == 0;
        // A row destroyed earlier in the same frame is still among the children, so a second
        // rebuild has to pass over it.
        if (!child->IsAlive() || !copied)
            continue;
        // Destruction completes at the end of the frame; out of the layout until then.
        child->SetActive(false);
        child->Destroy();
    }
}

engine::SceneObject* ProfileInterface::Copy(engine::SceneObject* prefab, const std::string& name)
{
    if (!prefab || !m_Parent)
        return nullptr;
    engine::SceneObject& row = m_Parent->GetScene().Instantiate(*prefab, m_Parent, name);
    // A copy of an inactive template would otherwise stay hidden.
    row.SetActive(true);
    return &row;
}

void ProfileInterface::FillSummary(const Gameplay::ProfileFigures& figures)
{
    // Answered and counted differ: an answer in a round without votes has nothing to be compared
    // with. No answers give the empty text, answers with none counted give the no-votes text, and
    // 9 counted at 67 percent show "67%" beside a sentence that gets 67 and 9.
    const bool any = figures.Counted() > 0;
    if (m_SummaryValue)
        // A dash holds the place of the share until there is one to show.
        m_SummaryValue->SetText(any ? Percent(figures.MajorityPercent()) : std::string("—"));
    if (m_SummaryText) {
        if (figures.Answered() == 0)
            m_SummaryText->SetText(Text(EmptyKey));
        else if (!any)
            m_SummaryText->SetText(Text(NoVotesKey));
        else
            m_SummaryText->SetText(LocalizationService::Format(
                Text(SummaryKey), {std::to_string(figures.MajorityPercent()), Number(figures.Counted())}));
    }
    // Only a fetch that failed makes the numbers stale; one still on its way may yet arrive.
    if (m_OfflineNote)
        m_OfflineNote->SetActive(figures.Answered() > 0 && Web::WebController::RoundsState() ==
                                                               Web::WebController::RoundsFetch::Failed);
}

void ProfileInterface::Initialize()
{
    // The old rows go even when the gameplay or the database is missing, so no outdated list is
    // left standing.
    Clear();
    if (!m_Gameplay || !m_Database)
        return;
    const Gameplay::ProfileFigures figures = Gameplay::ProfileFigures::Of(*m_Database, m_Gameplay->History());
    FillSummary(figures);

    int section = 0;
    // Headings are numbered in the order they appear: without contrarian answers the packs heading
    // becomes ProfileSection_1.
    auto heading = [&](const char* key) {
        if (engine::SceneObject* row = Copy(m_SectionPrefab, SectionPrefix + std::to_string(++section)))
            SetText(*row, "Title", Text(key));
    };

    if (!figures.Contrarian().empty()) {
        heading(ContrarianKey);
        int n = 0;
        for (const auto& line : figures.Contrarian()) {
            engine::SceneObject* row = Copy(m_ContrarianPrefab, ContrarianPrefix + std::to_string(++n));
            // Copy fails only for a missing template or parent, which holds for the remaining
            // lines too, so the loop stops.
            if (!row)
                break;
            SetText(*row, "Title",
                    AnswerText(line.pickedA ? line.round->Answer_A() : line.round->Answer_B()));
            SetText(*row, "Detail",
                    LocalizationService::Format(Text(ContrarianNoteKey),
                                                {std::to_string(line.pickShare), line.pack->Alias()}));
        }
    }

    if (!figures.Packs().empty())
        heading(PacksKey);
    for (const auto& pack : figures.Packs()) {
        if (engine::SceneObject* row = Copy(m_PackPrefab, PackPrefix + pack.pack->ID())) {
            SetText(*row, "Title", pack.pack->Alias());
            // Without counted rounds there is no share to state, so the no-votes text takes the
            // place of the figures.
            SetText(*row, "Detail",
                    pack.counted > 0
                        ? LocalizationService::Format(
                              Text(PackKey), {Number(pack.withMajority), Number(pack.counted),
                                              std::to_string(Gameplay::ProfileFigures::PackPercent(pack))})
                        : Text(NoVotesKey));
        }
        for (const auto& line : pack.rounds) {
            // The pack's ID is part of the name, so rounds with equal IDs in different packs still
            // get distinct row names.
            engine::SceneObject* row =
                Copy(m_RoundPrefab, RoundPrefix + pack.pack->ID() + "_" + line.round->ID());
            if (!row)
                continue;
            SetText(*row, "TextA", AnswerText(line.round->Answer_A()));
            SetText(*row, "TextB", AnswerText(line.round->Answer_B()));
            // Without votes the shares are left blank and the meter below is hidden, since 0%
            // would read as a real result.
            SetText(*row, "ShareA", line.hasVotes ? Percent(line.round->VotesPrecentage_A()) : std::string());
            SetText(*row, "ShareB", line.hasVotes ? Percent(line.round->VotesPrecentage_B()) : std::string());
            // The picked side gets the picked colour and the other side the other colour; the
            // marks below follow the same flag, so exactly one of them is on.
            if (engine::Label* a = LabelAt(*row, "TextA"))
                a->SetTextColor(line.pickedA ? m_PickedColor : m_OtherColor);
            if (engine::Label* b = LabelAt(*row, "TextB"))
                b->SetTextColor(line.pickedA ? m_OtherColor : m_PickedColor);
            if (engine::SceneObject* mark = row->Child("MarkA"))
                mark->SetActive(line.pickedA);
            if (engine::SceneObject* mark = row->Child("MarkB"))
                mark->SetActive(!line.pickedA);
            if (engine::SceneObject* meter = row->Child("Meter")) {
                meter->SetActive(line.hasVotes);
                // Anchors run from 0 to 1 across the parent: a share of 62 puts the right edge of
                // the fill at 0.62 of the width. The vertical anchor keeps its value.
                if (auto* rect = meter->Child("FillA")
                                     ? meter->Child("FillA")->GetComponent<engine::LayoutRect>()
                                     : nullptr)
                    rect->SetAnchorMax(
                        {static_cast<float>(line.round->VotesPrecentage_A()) / 100.0f, rect->AnchorMax().y});
            }
        }
    }
}

} // namespace Quillmere::Interface
