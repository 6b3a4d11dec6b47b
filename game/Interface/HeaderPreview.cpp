/*
 * Fills and fades the results banner shown at the end of a pack. Preparing, showing, hiding and
 * closing share one fade tween and a showing flag; each new fade kills the one before, so two
 * never pull at the alpha together. The texts are rebuilt from the library both when preparing and
 * when showing, so the figures are current when the banner appears.
 */
#include "game/Interface/HeaderPreview.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "game/Common/Colorator.h"
#include "game/Library/Library.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Settings.h"

#include <string>

namespace Quillmere::Interface {

namespace {
std::string Text(const char* key)
{
    LocalizationService* service = LocalizationService::Instance();
    return service ? service->GetTextByKey(key) : std::string(key);
}
} // namespace

void HeaderPreview::ShowResults(Library::Library* library)
{
    UpdateVisualInformation(library);
    if (!m_Group)
        return;
    engine::CanvasGroup* group = m_Group;
    m_Showing = true;
    // Input is blocked from the first frame of the fade, so taps do not reach the screen beneath,
    // but the banner's own controls respond only once it is fully visible.
    group->SetBlocksInput(true);
    m_Fade.Kill();
    m_Fade = engine::Tween::Alpha(*group, 1.0f, m_Duration).SetEase(m_Ease).OnComplete([group] {
        group->SetInteractable(true);
    });
}

void HeaderPreview::PrepareResults(Library::Library* library)
{
    // The flag alone is not enough: HideResults clears it when the fade-out begins, so the alpha
    // check keeps the texts from changing on a banner still fading away.
    if (m_Showing || !m_Group || m_Group->Alpha() > 0.0f)
        return;
    UpdateVisualInformation(library);
    m_Group->RequestPreparation();
}

void HeaderPreview::HideResults()
{
    if (!m_Group)
        return;
    engine::CanvasGroup* group = m_Group;
    m_Showing = false;
    m_Fade.Kill();
    m_Fade = engine::Tween::Alpha(*group, 0.0f, m_Duration).SetEase(m_Ease).OnComplete([group] {
        group->SetInteractable(false);
        group->SetBlocksInput(false);
    });
}

void HeaderPreview::SayAdsUnavailable()
{
    if (m_AdsUnavailable)
        m_AdsUnavailable->SetActive(true);
}

void HeaderPreview::Close()
{
    m_Showing = false;
    // Killed before the alpha is set, or a running fade would overwrite the zero.
    m_Fade.Kill();
    if (!m_Group)
        return;
    m_Group->SetAlpha(0.0f);
    m_Group->SetInteractable(false);
    m_Group->SetBlocksInput(false);
}

void HeaderPreview::UpdateVisualInformation(Library::Library* library)
{
    if (!library)
        return;
    // A notice raised by SayAdsUnavailable lasts only until the next update of the texts.
    if (m_AdsUnavailable)
        m_AdsUnavailable->SetActive(false);
    const std::string name = library->Alias();

    std::string line1 = Colorator::ColorSequence(Text(PackageKey), m_ColSeqHeader, FontCase::Upper, false);
    const std::string line2 = Colorator::ColorSequence(name, m_ColSeqTitle, FontCase::Upper, true);
    std::string line3 = Colorator::ColorString(Text(CompleteKey), m_ColHeaderSub, FontCase::Lower);
    // Only the outer lines get the smaller markup size; the pack's name keeps the label's own.
    line1 = Colorator::FontSize(line1, m_FontSubSize, FontCase::None);
    line3 = Colorator::FontSize(line3, m_FontSubSize, FontCase::None);
    line3 = Colorator::Font(line3, m_FontSub, FontCase::None);
    if (m_TextCompHeader)
        m_TextCompHeader->SetText(line1 + "\n" + line2 + "\n" + line3);

    const LanguageId language = Settings::Settings::Language();
    if (m_CollectCaption)
        m_CollectCaption->SetText(LocalizationService::Format(
            Text(CollectAmountKey), {CountText::Number(library->Reward().Coins(), language)}));
    if (m_CollectAdsCaption)
        m_CollectAdsCaption->SetText(LocalizationService::Format(
            Text(CollectAdsAmountKey), {CountText::Number(library->Reward().CoinsAds(), language)}));

    const int agree = library->RoundsAnsweredWithWorldOpinion();
    const int total = static_cast<int>(library->Rounds().size());
    // The half rounds down: with 7 rounds, 3 agreeing still reads as siding with the world.
    const bool against = agree < total / 2;
    // Counts the side being reported. With 10 rounds and 4 agreeing, 4 is below 5, so the text
    // says 6 of 10 against; with 5 agreeing it says 5 of 10 together. A pack without rounds reads
    // as 0 of 0 together.
    const int n = against ? total - agree : agree;
    if (m_TextCompDescription)
        m_TextCompDescription->SetText(LocalizationService::Format(
            Text(against ? AgainstKey : TogetherKey), {std::to_string(n), std::to_string(total)}));
}

} // namespace Quillmere::Interface
