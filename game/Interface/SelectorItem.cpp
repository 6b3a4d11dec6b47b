/*
 * Binds one list row to a pack. Initialize stores the pack, connects the button and writes the
 * texts and marks from the pack's state at that moment; a tap then hands the stored pack to the
 * menu. Rows are copies of a template: Clone takes over the element pointers and AfterClone
 * exchanges them for their counterparts in the copy, so Initialize must run after both.
 */
#include "game/Interface/SelectorItem.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CloneRedirect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/Common/SoundController.h"
#include "game/Common/WordForms.h"
#include "game/Interface/MenuInterface.h"
#include "game/Library/Library.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Settings.h"

namespace Quillmere::Interface {

namespace {
void SetVisible(engine::SceneObject* object, bool visible)
{
    if (object)
        object->SetActive(visible);
}
} // namespace

void SelectorItem::Initialize(Library::Library* library)
{
    m_Library = library;
    // Wired before the check, so a row given no pack still has its button connected; its texts and
    // marks then stay as they were.
    WireButton();
    if (!library)
        return;
    if (m_TextTitle)
        m_TextTitle->SetText(library->Alias());

    const int total = static_cast<int>(library->Rounds().size());
    std::string text;
    if (LocalizationService* service = LocalizationService::Instance())
        text = service->GetTextByKey(DescriptionKey);
    // The count and the noun in the form the count asks for ("1 question", «21 Вопрос»).
    text = LocalizationService::Format(
        text, {std::to_string(total), WordForms::Questions(Settings::Settings::Language(), total)});
    if (m_TextDescription)
        m_TextDescription->SetText(text);

    if (m_IconPackage)
        m_IconPackage->SetPicture(library->Icon());

    // The row does not watch the pack: a later unlock or answered round shows only after another
    // Initialize.
    const bool locked = !library->Unlocked();
    SetVisible(m_GroupLocked, locked);
    if (!locked) {
        // The tick means that no round is left to answer.
        SetVisible(m_IconTick, library->RoundsNumberUnanswered() <= 0);
        SetVisible(m_IconAds, false);
        SetVisible(m_IconCoin, false);
    } else {
        // The tick keeps the template's state: a locked pack's row never sets it.
        SetVisible(m_IconCoin, library->Requirements().Coins() > 0);
        // The price is written even when it is 0 and the coin mark above is hidden.
        if (m_TextPrice)
            m_TextPrice->SetText(
                CountText::Number(library->Requirements().Coins(), Settings::Settings::Language()));
        SetVisible(m_IconAds, library->Requirements().Ads());
    }
}

void SelectorItem::OnClick()
{
    // Without a menu the tap still makes its sound.
    if (MenuInterface* menu = MenuInterface::Instance())
        menu->ShowPreview(m_Library);
    SoundController::RandomButtonSound();
}

void SelectorItem::WireButton()
{
    // Initialize may run more than once on a row. Remembering the connected button keeps one tap
    // from running OnClick twice.
    engine::Button* button = Object().GetComponent<engine::Button>();
    if (!button || button == m_WiredButton)
        return;
    // The handler keeps a reference that it looks up at each click instead of a bare `this`, so a
    // click that finds the row gone does nothing.
    auto self = RefAs(this);
    m_Click = button->OnClick().Connect([self] {
        if (SelectorItem* item = self.Get())
            item->OnClick();
    });
    m_WiredButton = button;
}

std::unique_ptr<engine::Component> SelectorItem::Clone() const
{
    auto copy = std::make_unique<SelectorItem>();
    // Apart from the pack, these pointers still lead into the original row until AfterClone
    // replaces them.
    copy->m_Library = m_Library;
    copy->m_TextTitle = m_TextTitle;
    copy->m_TextDescription = m_TextDescription;
    copy->m_IconPackage = m_IconPackage;
    copy->m_GroupLocked = m_GroupLocked;
    copy->m_IconCoin = m_IconCoin;
    copy->m_IconAds = m_IconAds;
    copy->m_IconTick = m_IconTick;
    copy->m_TextPrice = m_TextPrice;
    // A copied button starts without handlers; the copy wires its own.
    return copy;
}

// Looks up, for each element of the original tree, the matching one in the copied tree. Without
// this, initializing a copy would write its pack's name and marks into the template. The pack
// pointer is no part of the tree and stays as Clone set it.
void SelectorItem::AfterClone(const engine::SceneObject& originalRoot, engine::SceneObject& copyRoot)
{
    using engine::CloneRedirect;
    m_TextTitle = CloneRedirect::Find(m_TextTitle, originalRoot, copyRoot);
    m_TextDescription = CloneRedirect::Find(m_TextDescription, originalRoot, copyRoot);
    m_IconPackage = CloneRedirect::Find(m_IconPackage, originalRoot, copyRoot);
    m_GroupLocked = CloneRedirect::FindObject(m_GroupLocked, originalRoot, copyRoot);
    m_IconCoin = CloneRedirect::FindObject(m_IconCoin, originalRoot, copyRoot);
    m_IconAds = CloneRedirect::FindObject(m_IconAds, originalRoot, copyRoot);
    m_IconTick = CloneRedirect::FindObject(m_IconTick, originalRoot, copyRoot);
    m_TextPrice = CloneRedirect::Find(m_TextPrice, originalRoot, copyRoot);
}

} // namespace Quillmere::Interface
