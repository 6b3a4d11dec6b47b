/*
 * Prepares the play screen for a pack or a single daily round, then animates each round on it.
 * Opening passes the library to the round flow before the base class shows the screen. After that,
 * a round start writes the answers and closes the statistics, and a reveal opens them. Both
 * statistics animations come from one builder that stops the previous one, so at most one is
 * current, and its completion is what turns the buttons back on. Layout elements and collaborators
 * may be null, and the steps that need them are then skipped.
 */
#include "game/Interface/GameplayInterface.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "game/Ads/Ads.h"
#include "game/Common/WordForms.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/HeaderPreview.h"
#include "game/Interface/RoundDetails.h"
#include "game/Library/Library.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LocalizationService.h"
#include "game/RateApp/RateApp.h"
#include "game/Settings/Settings.h"

#include <string>

namespace Quillmere::Interface {

namespace {

// The sequence builders below skip the elements a layout left out, so a partial layout still
// animates what it has.

void InsertAlpha(engine::Sequence& seq, double at, engine::Label* label, float end, double duration)
{
    if (label)
        seq.Insert(engine::At(at), engine::Tween::Alpha(*label, end, duration));
}

void InsertAlpha(engine::Sequence& seq, double at, engine::CanvasGroup* group, float end, double duration)
{
    if (group)
        seq.Insert(engine::At(at), engine::Tween::Alpha(*group, end, duration));
}

void InsertAnchoredX(engine::Sequence& seq, double at, engine::LayoutRect* rect, float end, double duration)
{
    if (rect)
        seq.Insert(engine::At(at), engine::Tween::AnchoredX(*rect, end, duration));
}

// Only the x of the edge moves; its y is the one the rectangle has now.
void InsertOffsetMinX(engine::Sequence& seq, double at, engine::LayoutRect* rect, float x, double duration)
{
    if (rect)
        seq.Insert(engine::At(at), engine::Tween::OffsetMin(*rect, {x, rect->OffsetMin().y}, duration));
}

// The x is read when the sequence is built, not when the tween begins, so a second tween moving x
// on the same edge would conflict with it. The sequences below move each edge along one axis only.
void InsertOffsetMinY(engine::Sequence& seq, double at, engine::LayoutRect* rect, float y, double duration)
{
    if (rect)
        seq.Insert(engine::At(at), engine::Tween::OffsetMin(*rect, {rect->OffsetMin().x, y}, duration));
}

void InsertOffsetMaxX(engine::Sequence& seq, double at, engine::LayoutRect* rect, float x, double duration)
{
    if (rect)
        seq.Insert(engine::At(at), engine::Tween::OffsetMax(*rect, {x, rect->OffsetMax().y}, duration));
}

void InsertOffsetMaxY(engine::Sequence& seq, double at, engine::LayoutRect* rect, float y, double duration)
{
    if (rect)
        seq.Insert(engine::At(at), engine::Tween::OffsetMax(*rect, {rect->OffsetMax().x, y}, duration));
}

void InsertText(engine::Sequence& seq, engine::Label* label, const Library::Rounds::RoundAnswer* answer,
                double duration)
{
    // A missing answer animates to an empty text, so the label does not keep the previous round's
    // words.
    if (label)
        seq.Insert(engine::At(0.0),
                   engine::Tween::Text(*label, answer ? answer->Text() : std::string(), duration));
}

// `votes` is the count among the two values; the noun after it takes its form ("1 vote").
std::string StatsText(const char* key, const std::string& first, const std::string& second, int votes)
{
    // Without a localization service the key itself serves as the format text.
    LocalizationService* service = LocalizationService::Instance();
    std::string text = service ? service->GetTextByKey(key) : std::string(key);
    return LocalizationService::Format(
        text, {first, second, WordForms::Votes(Settings::Settings::Language(), votes)});
}

// A vote count as the player's language writes it (12,345 or 12 345).
std::string Votes(int32_t votes)
{
    return CountText::Number(votes, Settings::Settings::Language());
}

} // namespace

GameplayInterface::GameplayInterface()
{
    // Inherited fields cannot be set in the initializer list, so they are assigned here. The round
    // and statistics animations don't use them: they run on m_DurationStart, m_DurationStats and
    // m_DurationEase.
    m_Duration = 0.5f;
    m_Ease = engine::Ease::InOutSine;
}

void GameplayInterface::ShowDaily(Library::Library* library, Library::Rounds::Round* round)
{
    if (m_CenterIcon && library)
        m_CenterIcon->SetPicture(library->Icon());
    // The daily round only closes the banner; unlike a pack, it has no results prepared in
    // advance.
    if (m_Results)
        m_Results->Close();
    if (m_Gameplay)
        m_Gameplay->PrepareDaily(library, round);
    Ads::Ads::BannerShow();
    InterfaceBase::Show();
}

void GameplayInterface::Show(Library::Library* library, bool continuePackage)
{
    // Emptied so that the first round's text animation does not start from the answers of the pack
    // played before.
    if (m_TopText)
        m_TopText->SetText({});
    if (m_BotText)
        m_BotText->SetText({});
    if (m_CenterIcon && library)
        m_CenterIcon->SetPicture(library->Icon());
    // A banner left up by another pack would cover this one's rounds and pay its reward.
    if (m_Results) {
        // Close has to come first: PrepareResults returns without doing anything while the banner
        // is marked as showing or its alpha is above zero, and Close resets both.
        m_Results->Close();
        m_Results->PrepareResults(library);
    }
    if (m_Gameplay)
        m_Gameplay->PreparePackage(library, continuePackage);
    Ads::Ads::BannerShow();
    InterfaceBase::Show();
}

void GameplayInterface::Hide()
{
    // A count of 5 drops to 3, while a count of 4 is left as it is.
    if (Ads::Ads::InterstitialSteps() > 4)
        Ads::Ads::SetInterstitialSteps(3);
    Ads::Ads::BannerHide();
    // The results banner leaves with the screen it covers.
    if (m_Results && m_Results->Showing())
        m_Results->HideResults();
    InterfaceBase::Hide();
}

void GameplayInterface::NullLibrary()
{
    if (m_Gameplay)
        m_Gameplay->NullLibrary();
}

void GameplayInterface::StartRound(Library::Rounds::Round* round)
{
    Ads::Ads::InterstitialTry();
    RateApp::RateApp::Increment();

    // This sequence is not stored in m_StatsAnim, so the Kill in NewStatsAnim does not stop it;
    // the link ties it to the screen instead.
    const double d = m_DurationStart;
    engine::Sequence seq = engine::Sequence::Create();
    InsertText(seq, m_TopText, round ? round->Answer_A() : nullptr, d);
    InsertAlpha(seq, 0.0, m_TopText, 1.0f, d);
    InsertAlpha(seq, 0.0, m_TopIndicator, 0.0f, d);
    InsertText(seq, m_BotText, round ? round->Answer_B() : nullptr, d);
    InsertAlpha(seq, 0.0, m_BotText, 1.0f, d);
    InsertAlpha(seq, 0.0, m_BotIndicator, 0.0f, d);
    seq.SetEase(m_DurationEase).Link(*this);
    if (m_Details)
        m_Details->ShowRound(m_Gameplay ? m_Gameplay->CurrentLibrary() : nullptr);

    // This also switches the buttons off until the closing animation completes. With the default
    // of 1 second per phase, a new round takes a choice after 2 seconds at the earliest.
    StatisticsHide();
}

void GameplayInterface::StaticticsShow(Library::Rounds::Round* round)
{
    SetButtonsInteractable(false);
    if (!round)
        return;

    // B's share is the round's own: it stays in range whatever counts a damaged record holds.
    if (m_LeftStatText)
        m_LeftStatText->SetText(StatsText("Gameplay.Stats.Left", std::to_string(round->VotesPrecentage_B()),
                                          Votes(round->Votes_B()), round->Votes_B()));
    // The first two values are swapped against the left label: here the votes come first and the
    // share second. The two localized texts are therefore not interchangeable.
    if (m_RightStatText)
        m_RightStatText->SetText(StatsText("Gameplay.Stats.Right", Votes(round->Votes_A()),
                                           std::to_string(round->VotesPrecentage_A()), round->Votes_A()));

    // A reveal that interrupts a reversal starts its statistic labels and areas from the closed
    // state, whatever the reversal had reached.
    if (m_LeftStatTextRect)
        m_LeftStatTextRect->SetAnchoredX(0.0f);
    if (m_LeftStatRect)
        m_LeftStatRect->SetOffsetMax({m_LeftStatRect->OffsetMax().x, -StatOpen});
    if (m_LeftStatGroup)
        m_LeftStatGroup->SetAlpha(1.0f);
    if (m_LeftStatText)
        m_LeftStatText->SetAlpha(0.0f);
    if (m_RightStatTextRect)
        m_RightStatTextRect->SetAnchoredX(0.0f);
    if (m_RightStatRect)
        m_RightStatRect->SetOffsetMin({m_RightStatRect->OffsetMin().x, StatOpen});
    if (m_RightStatGroup)
        m_RightStatGroup->SetAlpha(1.0f);
    if (m_RightStatText)
        m_RightStatText->SetAlpha(0.0f);

    engine::Sequence seq = NewStatsAnim();
    // The boundary moves towards the answer with fewer votes, so the majority's panel widens; a
    // tie widens panel A.
    const float s = round->Votes_B() > round->Votes_A() ? BoundaryShift : -BoundaryShift;
    const double d = m_DurationStats;

    // First phase, from 0 to d: the base areas shrink while the statistic areas open. The base
    // texts fade in half that time, so with d at 1 second they are gone at 0.5, while the areas
    // are still moving.
    InsertAlpha(seq, 0.0, m_LeftBaseText, 0.0f, d / 2);
    InsertOffsetMinY(seq, 0.0, m_LeftBaseRect, BaseShrink, d);
    InsertOffsetMaxY(seq, 0.0, m_LeftStatRect, 0.0f, d);
    InsertAlpha(seq, 0.0, m_RightBaseText, 0.0f, d / 2);
    InsertOffsetMaxY(seq, 0.0, m_RightBaseRect, -BaseShrink, d);
    InsertOffsetMinY(seq, 0.0, m_RightStatRect, 0.0f, d);
    InsertAlpha(seq, 0.0, m_TopText, DimmedTextAlpha, d);
    InsertAlpha(seq, 0.0, m_BotText, DimmedTextAlpha, d);
    InsertAlpha(seq, 0.0, round->WasAnsweredA() ? m_TopIndicator : m_BotIndicator, 1.0f, d);
    // Both facing edges and the centre move by the same s, which keeps them together. With 60
    // votes for B and 40 for A, s is 40; with 40 against 60, or 50 each, it is -40.
    InsertOffsetMinX(seq, 0.0, m_RightRect, s, d);
    InsertOffsetMaxX(seq, 0.0, m_LeftRect, s, d);
    InsertAnchoredX(seq, 0.0, m_CenterRect, s, d);

    // Second phase, from d to 2d: the labels appear only once their areas are open, sliding in
    // opposite directions to -50 and 50.
    InsertAlpha(seq, d, m_LeftStatText, 1.0f, d);
    InsertAnchoredX(seq, d, m_LeftStatTextRect, -StatTextSlide, d);
    InsertAlpha(seq, d, m_RightStatText, 1.0f, d);
    InsertAnchoredX(seq, d, m_RightStatTextRect, StatTextSlide, d);
    // The details get the same sequence, so what they insert is stopped along with the rest.
    if (m_Details)
        m_Details->Reveal(seq, *round, d);
    // The timeline lasts two phases even when the layout lacks the elements of the second.
    seq.InsertCallback(engine::At(2 * d), [] {});
}

void GameplayInterface::StatisticsHide()
{
    SetButtonsInteractable(false);

    engine::Sequence seq = NewStatsAnim();
    const double d = m_DurationStats;

    // Not a strict mirror of the reveal: the boundary, the centre and the indicators return in the
    // first phase together with the labels. The targets are fixed resting values, so a reveal
    // stopped halfway can be closed from wherever it stands.
    InsertAlpha(seq, 0.0, m_LeftStatText, 0.0f, d);
    InsertAlpha(seq, 0.0, m_RightStatText, 0.0f, d);
    InsertAnchoredX(seq, 0.0, m_LeftStatTextRect, 0.0f, d);
    InsertAnchoredX(seq, 0.0, m_RightStatTextRect, 0.0f, d);
    InsertOffsetMinX(seq, 0.0, m_RightRect, 0.0f, d);
    InsertOffsetMaxX(seq, 0.0, m_LeftRect, 0.0f, d);
    InsertAnchoredX(seq, 0.0, m_CenterRect, 0.0f, d);
    InsertAlpha(seq, 0.0, m_TopIndicator, 0.0f, d);
    InsertAlpha(seq, 0.0, m_BotIndicator, 0.0f, d);

    // Second phase: with d at 1 second the areas move from 1 to 2, and the base texts are back at
    // 1.5.
    InsertAlpha(seq, d, m_LeftBaseText, 1.0f, d / 2);
    InsertOffsetMinY(seq, d, m_LeftBaseRect, 0.0f, d);
    InsertOffsetMaxY(seq, d, m_LeftStatRect, -StatOpen, d);
    InsertAlpha(seq, d, m_RightBaseText, 1.0f, d / 2);
    InsertOffsetMaxY(seq, d, m_RightBaseRect, 0.0f, d);
    InsertOffsetMinY(seq, d, m_RightStatRect, StatOpen, d);
    InsertAlpha(seq, d, m_TopText, 1.0f, d);
    InsertAlpha(seq, d, m_BotText, 1.0f, d);
    if (m_Details)
        m_Details->Conceal(seq, d);
    // Holds the length at two phases, as in the reveal, so the buttons do not come back earlier on
    // a partial layout.
    seq.InsertCallback(engine::At(2 * d), [] {});
}

void GameplayInterface::ShowResults(Library::Library* library)
{
    if (m_Results)
        m_Results->ShowResults(library);
}

void GameplayInterface::HideResults()
{
    if (m_Results)
        m_Results->HideResults();
}

void GameplayInterface::SetButtonsInteractable(bool interactable)
{
    for (engine::Button* button : {m_TopButton, m_BotButton, m_SkipButton, m_BackButton})
        if (button)
            button->SetInteractable(interactable);
}

engine::Sequence GameplayInterface::NewStatsAnim()
{
    // Stopping runs the old sequence's end step at once, before the new one is stored.
    m_StatsAnim.Kill();
    // Raised after the kill on purpose. If the old sequence was number 7, its end step still
    // matches 7 during the kill and clears the reference; once the counter is 8, a late callback
    // of number 7 leaves the new sequence alone.
    const std::uint64_t generation = ++m_StatsAnimGeneration;
    // The screen may be gone by the time its sequence is killed with it.
    engine::WeakRef<GameplayInterface> self = RefAs(this);
    // Captures a weak reference and the number by value, because the callbacks run long after this
    // method has returned.
    auto ended = [self, generation] {
        GameplayInterface* screen = self.Get();
        if (screen && generation == screen->m_StatsAnimGeneration)
            screen->m_StatsAnim = {};
    };
    engine::Sequence seq = engine::Sequence::Create();
    seq.SetEase(m_DurationEase)
        .Link(*this)
        .OnComplete([self, ended] {
            // Only completion enables the buttons. A killed sequence leaves them off, which suits
            // both callers: they switch the buttons off before asking for a replacement, and that
            // replacement enables them when it completes.
            if (GameplayInterface* screen = self.Get())
                screen->SetButtonsInteractable(true);
            ended();
        })
        .OnKill(ended);
    m_StatsAnim = seq;
    return seq;
}

} // namespace Quillmere::Interface
