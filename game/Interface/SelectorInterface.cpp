#include "game/Interface/SelectorInterface.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollBar.h"
#include "game/Interface/CoinsInterface.h"
#include "game/Interface/SelectorItem.h"
#include "game/Library/Database.h"

#include <vector>

namespace Quillmere::Interface {

void SelectorInterface::OnStarted()
{
    if (m_Database)
        m_Database->Load();
}

void SelectorInterface::Show()
{
    Initialize();
    if (m_Scroll)
        m_Scroll->SetValue(1.0f);
    InterfaceBase::Show();
}

void SelectorInterface::PrepareToShow()
{
    if (!m_Group || m_Group->Alpha() > 0.0f)
        return;
    // As Show will have it: the rows a player sees first are those at the top. The coin counter
    // is left to Show, which counts a reward up as the list appears.
    BuildRows();
    if (m_Scroll)
        m_Scroll->SetValue(1.0f);
    InterfaceBase::PrepareToShow();
}

void SelectorInterface::ClearSelector()
{
    if (!m_Parent)
        return;
    for (const auto& child : m_Parent->Children()) {
        if (!child->IsAlive() || !child->GetComponent<SelectorItem>())
            continue;
        // Destruction completes at the end of the frame; out of the layout until then.
        child->SetActive(false);
        child->Destroy();
    }
}

void SelectorInterface::Initialize()
{
    BuildRows();
    if (m_Coins) {
        m_Coins->UpdateValue(false);
        // A balance that grew since the list was last shown (a reward) counts up to its value.
        m_Coins->RollUp();
    }
}

void SelectorInterface::BuildRows()
{
    ClearSelector();
    if (m_Database && m_Parent && m_ItemPrefab) {
        std::vector<Library::Library*> inPlay;
        std::vector<Library::Library*> finished;
        std::vector<Library::Library*> locked;
        for (const auto& pack : m_Database->Libraries()) {
            if (!pack->Unlocked())
                locked.push_back(pack.get());
            else if (pack->RoundsNumberUnanswered() >= 1)
                inPlay.push_back(pack.get());
            else
                finished.push_back(pack.get());
        }
        engine::Scene& scene = m_Parent->GetScene();
        for (const auto* group : {&inPlay, &finished, &locked})
            for (Library::Library* pack : *group) {
                engine::SceneObject& row =
                    scene.Instantiate(m_ItemPrefab->Object(), m_Parent, RowPrefix + pack->ID());
                row.SetActive(true);
                if (SelectorItem* item = row.GetComponent<SelectorItem>())
                    item->Initialize(pack);
            }
    }
}

std::vector<Library::Library*> SelectorInterface::PacksInView() const
{
    std::vector<Library::Library*> packs;
    engine::SceneObject* window = m_Parent ? m_Parent->Parent() : nullptr;
    auto* windowRect = window ? window->GetComponent<engine::LayoutRect>() : nullptr;
    if (!windowRect)
        return packs;
    const engine::Rect seen = windowRect->CanvasRect();
    for (const auto& child : m_Parent->Children()) {
        if (!child->IsAlive() || !child->Active())
            continue;
        auto* item = child->GetComponent<SelectorItem>();
        auto* rect = child->GetComponent<engine::LayoutRect>();
        if (!item || !rect || !item->GetLibrary())
            continue;
        const engine::Rect shown = rect->CanvasRect().Intersect(seen);
        if (shown.width > 0.0f && shown.height > 0.0f)
            packs.push_back(item->GetLibrary());
    }
    return packs;
}

} // namespace Quillmere::Interface
