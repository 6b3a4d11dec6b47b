/*
 * Drives the screen where a pass-and-play party is put together: who plays, under which names and
 * on which pack. The methods that edit names, players or the pack change the roster or the chosen
 * pack and then call Refresh, which alone writes the rows, the pack line and the add control from
 * that state. Refresh also checks the chosen pack against the playable ones again, so Play runs it
 * before it hands pack and names to the party screen and asks the menu to show it.
 */
#include "game/Interface/PartySetupInterface.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/PartyInterface.h"
#include "game/Library/Database.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Settings.h"

#include <algorithm>

namespace Quillmere::Interface {

namespace {

std::string Text(const char* key)
{
    // Without a localization service the key itself stands in, so the line is not left blank.
    LocalizationService* service = LocalizationService::Instance();
    return service ? service->GetTextByKey(key) : std::string(key);
}

// The roster gets this function in the constructor; for 2 the fallback text gives "Player 2".
std::string DefaultName(int n)
{
    LocalizationService* service = LocalizationService::Instance();
    const std::string text =
        service ? service->GetTextByKey(PartySetupInterface::DefaultNameKey) : "Player {0}";
    return LocalizationService::Format(text, {std::to_string(n)});
}

} // namespace

PartySetupInterface::PartySetupInterface() : m_Roster(DefaultName) {}

void PartySetupInterface::Show()
{
    Refresh();
    InterfaceBase::Show();
}

void PartySetupInterface::Hide()
{
    // The edit has to end before Refresh, or the row would keep the typing colour and the caret.
    m_Roster.EndEdit();
    Refresh();
    InterfaceBase::Hide();
}

std::vector<Library::Library*> PartySetupInterface::Playable() const
{
    std::vector<Library::Library*> packs;
    // Without a database the list stays empty, which Refresh turns into no chosen pack.
    if (m_Database)
        for (const auto& pack : m_Database->Libraries())
            if (pack->Unlocked() && !pack->Rounds().empty())
                packs.push_back(pack.get());
    return packs;
}

void PartySetupInterface::EditName(size_t index)
{
    // A second call for the row being edited closes the edit, so a name control works as a toggle.
    if (m_Roster.Editing() == index) {
        m_Roster.EndEdit();
    } else {
        m_Roster.BeginEdit(index);
    }
    Refresh();
}

void PartySetupInterface::AddPlayer()
{
    m_Roster.Add();
    Refresh();
}

void PartySetupInterface::RemovePlayer(size_t index)
{
    m_Roster.Remove(index);
    Refresh();
}

void PartySetupInterface::NextPack()
{
    m_Roster.EndEdit();
    const std::vector<Library::Library*> packs = Playable();
    if (!packs.empty()) {
        // With packs A, B and C, a choice of B moves on to C, and C wraps round to A. A choice
        // that is no longer in the list also restarts at A.
        auto at = std::find(packs.begin(), packs.end(), m_Pack);
        m_Pack = (at == packs.end() || at + 1 == packs.end()) ? packs.front() : *(at + 1);
    }
    Refresh();
}

void PartySetupInterface::Play()
{
    // The edit is closed before the names are read, and Refresh may replace the pack or clear it,
    // so the null check has to come after both.
    m_Roster.EndEdit();
    Refresh();
    if (!m_Pack || !m_Party)
        return;
    m_Party->Prepare(m_Pack, m_Roster.Names());
    if (m_Menu)
        m_Menu->ShowParty();
}

bool PartySetupInterface::AcceptsText() const
{
    return m_Roster.Editing().has_value() && m_Group && m_Group->Interactable();
}

bool PartySetupInterface::TakeText(std::string_view text)
{
    const bool taken = m_Roster.Type(text);
    Refresh();
    return taken;
}

bool PartySetupInterface::EraseText()
{
    const bool erased = m_Roster.Erase();
    Refresh();
    return erased;
}

void PartySetupInterface::EndText()
{
    m_Roster.EndEdit();
    Refresh();
}

void PartySetupInterface::Refresh()
{
    // A pack locked again or gone from the catalogue is not offered.
    const std::vector<Library::Library*> packs = Playable();
    // This also makes the first choice: a null m_Pack is never in the list, so the first playable
    // pack is taken.
    if (std::find(packs.begin(), packs.end(), m_Pack) == packs.end())
        m_Pack = packs.empty() ? nullptr : packs.front();
    if (m_PackText)
        m_PackText->SetText(m_Pack ? LocalizationService::Format(
                                         Text(PackLineKey),
                                         {m_Pack->Alias(), CountText::Number(m_Pack->RoundsNumberTotal(),
                                                                             Settings::Settings::Language())})
                                   : std::string());

    const auto& names = m_Roster.Names();
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        engine::SceneObject* row = m_Rows[i];
        if (!row)
            continue;
        // Rows past the last player are hidden and skipped, which keeps names[i] below within
        // range.
        row->SetActive(i < names.size());
        if (i >= names.size())
            continue;
        // An empty optional equals no index, so with no edit open each row shows its stored name.
        const bool typing = m_Roster.Editing() == i;
        if (engine::SceneObject* name = row->Child("Name"))
            if (engine::SceneObject* caption = name->Child("Caption"))
                if (auto* label = caption->GetComponent<engine::Label>()) {
                    label->SetText(typing ? m_Roster.Buffer() + "|" : names[i]);
                    label->SetTextColor(typing ? m_TypingColor : m_NameColor);
                }
        if (engine::SceneObject* remove = row->Child("Remove"))
            remove->SetActive(names.size() > Gameplay::PartyRoster::MinPlayers);
    }
    if (m_AddButton)
        m_AddButton->SetActive(names.size() < Gameplay::PartyRoster::MaxPlayers);
}

} // namespace Quillmere::Interface
