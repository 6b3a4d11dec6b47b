/*
 * Shows one pack and lets the player unlock, start, continue or restart it. Show holds the pack
 * and Fill writes the elements from it; PrepareFor uses the same Fill for a pack that is not held,
 * while the screen is hidden. A coin purchase runs from BuyDialogue to Buy to Unlock, and the coin
 * counter then calls Restart, whereas an advertisement's reward unlocks and restarts at once. Both
 * end in Play, which opens the gameplay screen, hides this one and drops the pack, so the held
 * pack must stay set until then.
 */
#include "game/Interface/PreviewInterface.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/Ads/Ads.h"
#include "game/Common/Colorator.h"
#include "game/Common/SoundController.h"
#include "game/Interface/CoinsInterface.h"
#include "game/Interface/MenuInterface.h"
#include "game/Library/Library.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Settings.h"

#include <string>

namespace Quillmere::Interface {

namespace {
void SetVisible(engine::SceneObject* object, bool visible)
{
    if (object)
        object->SetActive(visible);
}

std::string Text(const char* key)
{
    LocalizationService* service = LocalizationService::Instance();
    return service ? service->GetTextByKey(key) : std::string();
}
} // namespace

void PreviewInterface::Show(Library::Library* library)
{
    // The pack has to be held before UpdateVisualInfo, which fills from it and does nothing when
    // it is null. From here m_Shown makes CanPrepare and StopPreparing refuse.
    m_Library = library;
    m_Shown = true;
    UpdateVisualInfo();
    InterfaceBase::Show();
}

void PreviewInterface::Hide()
{
    m_Shown = false;
    InterfaceBase::Hide();
}

bool PreviewInterface::CanPrepare() const
{
    return !m_Shown && m_Group && m_Group->Alpha() <= 0.0f && !m_Group->PreparationRequested();
}

void PreviewInterface::PrepareFor(const Library::Library& pack)
{
    if (!CanPrepare())
        return;
    // Passing false leaves a running caption fade alone, and m_Library is not touched.
    Fill(pack, false);
    PrepareToShow();
}

bool PreviewInterface::StopPreparing()
{
    if (m_Shown || !m_Group || !m_Group->PreparationRequested())
        return false;
    m_Group->EndPreparation();
    return true;
}

void PreviewInterface::UpdateVisualInfo()
{
    if (m_Library)
        Fill(*m_Library, true);
}

void PreviewInterface::Fill(const Library::Library& pack, bool showing)
{
    const bool locked = !pack.Unlocked();
    const int32_t price = pack.Requirements().Coins();

    if (m_Title) {
        // The title has three lines: the header at the sub size, the pack's alias at the label's
        // own size, and a row of dashes in the sub font and size. Each Colorator call wraps the
        // result of the one before it.
        std::string first = Colorator::ColorSequence(Text(HeaderKey), m_ColSeqHeader, FontCase::Upper, false);
        first = Colorator::FontSize(first, m_FontSubSize, FontCase::None);
        std::string second = Colorator::ColorSequence(pack.Alias(), m_ColSeqTitle, FontCase::Upper, true);
        std::string third = Colorator::ColorString("-----------", m_ColHeaderSub, FontCase::Lower);
        third = Colorator::FontSize(third, m_FontSubSize, FontCase::None);
        third = Colorator::Font(third, m_FontSub, FontCase::None);
        m_Title->SetText(first + "\n" + second + "\n" + third);
    }

    SetVisible(m_BuyDialogueGroup, false);
    SetVisible(m_CoveredByDialogue, true);
    if (m_Desc) {
        m_Desc->Object().SetActive(true);
        m_Desc->SetText(pack.Description());
    }
    if (m_Icon)
        m_Icon->SetPicture(pack.Icon());

    if (m_LockedCaption) {
        // A fade left over from a purchase must not carry on over the refreshed caption.
        if (showing) {
            m_CaptionFade.Kill();
            // Unlock fades this group to zero, so without the reset the next locked pack would
            // have an invisible caption.
            m_LockedCaption->SetAlpha(1.0f);
        }
        m_LockedCaption->Object().SetActive(locked);
    }
    SetVisible(m_Ads, locked);
    SetVisible(m_Buy, locked);
    if (m_BuyPrice)
        m_BuyPrice->SetText("-" + std::to_string(price));
    // Notes raised by earlier presses belong to the previous visit, so they are cleared on each
    // fill.
    SetVisible(m_AdsCaption, false);
    SetVisible(m_AdsUnavailable, false);
    SetVisible(m_BuyCaption, false);
    // These two checks must follow the lock-based visibility above, since they only take controls
    // away: a locked pack with a price of 0 offers no purchase, and one without an advertisement
    // requirement offers no video.
    if (price <= 0)
        SetVisible(m_Buy, false);
    if (!pack.Requirements().Ads())
        SetVisible(m_Ads, false);

    const int32_t answered = pack.RoundsNumberAnswered();
    const int32_t total = static_cast<int32_t>(pack.Rounds().size());
    if (m_Details) {
        const LanguageId language = Settings::Settings::Language();
        const std::string rounds = CountText::Number(total, language);
        const std::string reward = CountText::Number(pack.Reward().Coins(), language);
        // The total > 0 test keeps an empty pack from counting as complete, since 0 >= 0 would
        // hold. Of 10 rounds, 10 answered reads as complete, 4 as progress and 0 as new; a locked
        // pack reads as new whatever was answered.
        if (!locked && total > 0 && answered >= total)
            m_Details->SetText(LocalizationService::Format(Text(DetailsCompleteKey), {rounds}));
        else if (!locked && answered >= 1)
            m_Details->SetText(LocalizationService::Format(
                Text(DetailsProgressKey), {CountText::Number(answered, language), rounds, reward}));
        else
            m_Details->SetText(LocalizationService::Format(Text(DetailsNewKey), {rounds, reward}));
    }
    // With 4 of 10 answered the player chooses between Continue and Restart; with 0 or 10 there is
    // nothing to resume, so Start alone is offered. A locked pack gets none of the three.
    if (!locked && answered >= 1 && answered != total) {
        SetVisible(m_Start, false);
        SetVisible(m_Continue, true);
        SetVisible(m_Restart, true);
    } else {
        SetVisible(m_Start, !locked);
        SetVisible(m_Continue, false);
        SetVisible(m_Restart, false);
    }
}

void PreviewInterface::TryAds()
{
    // A control that silently does nothing reads as broken: say that the video is not there.
    // One note at a time, about the latest press: two stacked notes would climb into the details.
    if (!Ads::Ads::RewardedAvailable()) {
        SetVisible(m_BuyCaption, false);
        SetVisible(m_AdsUnavailable, true);
    }
    Ads::Ads::RewardedShow();
}

void PreviewInterface::UnlockAfterAds()
{
    if (!m_Library)
        return;
    // Unlocking comes first because Restart goes through Play, which lets the pack go.
    m_Library->Unlock();
    Restart();
}

void PreviewInterface::AdsCancelled()
{
    // The line is added to the text already there and lasts until Fill next writes the
    // description.
    if (m_Desc)
        m_Desc->SetText(m_Desc->Text() + "\n" + Text(AdsCancelledKey));
}

void PreviewInterface::BuyDialogue(bool show)
{
    if (!show) {
        SetVisible(m_BuyDialogueGroup, false);
        SetVisible(m_CoveredByDialogue, true);
        if (m_Desc)
            m_Desc->Object().SetActive(true);
        return;
    }
    const bool canBuy = m_Library && !m_Library->Unlocked() && m_Library->CanBuy();
    if (!canBuy) {
        // The purchase note replaces the advertisement note, the counterpart of what TryAds does,
        // so the two are not shown together.
        SetVisible(m_AdsUnavailable, false);
        SetVisible(m_BuyCaption, true);
        return;
    }
    if (m_BuyDialogue)
        m_BuyDialogue->SetText(LocalizationService::Format(
            Text(BuyDialogueKey), {std::to_string(m_Library->Requirements().Coins())}));
    SetVisible(m_BuyDialogueGroup, true);
    SetVisible(m_CoveredByDialogue, false);
    if (m_Desc)
        m_Desc->Object().SetActive(false);
}

void PreviewInterface::Buy()
{
    // Only the dialogue confirms, and it opens only for a purchase the balance covers; the check
    // is repeated so that no other way in can spend coins on a pack it does not unlock.
    if (!m_Library || m_Library->Unlocked() || !m_Library->CanBuy())
        return;
    // A balance of 120 and a price of 50 leave 70, which is saved before the pack is unlocked and
    // the counter starts.
    Settings::Settings::SetCoins(Settings::Settings::Coins() - m_Library->Requirements().Coins());
    Settings::Settings::Save();
    SoundController::CoinSound();
    Unlock();
}

void PreviewInterface::Unlock()
{
    if (!m_Library)
        return;
    m_Library->Unlock();
    // The screen stays up while the counter runs, so its controls are switched off to keep a press
    // from starting the pack early or closing the screen.
    if (m_Group)
        m_Group->SetInteractable(false);
    if (m_LockedCaption)
        m_CaptionFade = engine::Tween::Alpha(*m_LockedCaption, 0.0f, CaptionFade);
    // The counter's completion calls Restart, which starts the pack and hides this screen.
    if (m_Coins)
        m_Coins->UpdateValue(true);
}

void PreviewInterface::Play(bool continuePackage)
{
    // Without a pack there is nothing to start: the gameplay screen would open empty over no list.
    if (!m_Library)
        return;
    if (MenuInterface* menu = MenuInterface::Instance())
        menu->ShowGameplay(m_Library, continuePackage);
    Hide();
    // With the pack gone, a late Restart, Continue or Buy finds null and returns until Show holds
    // a pack again.
    m_Library = nullptr;
}

void PreviewInterface::Continue()
{
    Play(true);
}

void PreviewInterface::Restart()
{
    Play(false);
}

} // namespace Quillmere::Interface
