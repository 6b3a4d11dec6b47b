/*
 * Shows a share control while an answered round is fully revealed, and on a press offers a picture
 * of that round. Available is the single test behind both: OnUpdate uses it to show or hide the
 * control, and CardOfRound repeats it before filling the card, so Share can't act on a round that
 * isn't ready. The picture goes to the engine's PictureOffer service, whose outcome comes back
 * through a callback and is told in a toast.
 */
#include "app/ShareAction.h"

#include "app/Toast.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/WeakRef.h"
#include "engine/render/PictureOffer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/HeaderPreview.h"
#include "game/Library/Library.h"
#include "game/Library/Rounds/Round.h"
#include "game/Localization/CountText.h"
#include "game/Localization/LocalizationService.h"
#include "game/Settings/Comfort.h"
#include "game/Settings/Settings.h"

namespace app {

namespace {

// Without a localization service the key itself stands in for the text.
std::string Message(const std::string& key, const std::vector<std::string>& args = {})
{
    LocalizationService* service = LocalizationService::Instance();
    const std::string text = service ? service->GetTextByKey(key) : key;
    return args.empty() ? text : LocalizationService::Format(text, args);
}

} // namespace

// True once the screen is fully faded in, the round is answered, its statistics have stopped
// moving, no results are showing and the revealed label, if there is one, is opaque.
bool ShareAction::Available() const
{
    // 0.999 instead of 1 allows for rounding at the end of a fade.
    if (!m_Flow || !m_Screen || !m_Screen->Group() || m_Screen->Group()->Alpha() < 0.999f)
        return false;
    const Quillmere::Library::Rounds::Round* round = m_Flow->CurrentRound();
    if (!round || !round->IsAnswered() || m_Screen->StatsAnim().IsActive())
        return false;
    if (m_Results && m_Results->Showing())
        return false;
    return !m_RevealedLabel || m_RevealedLabel->TextColor().a >= 0.999f;
}

void ShareAction::OnUpdate(double)
{
    if (!m_Group)
        return;
    const bool available = Available();
    m_Group->SetAlpha(available ? 1.0f : 0.0f);
    m_Group->SetInteractable(available);
    // Hidden, it lets taps through to the answer card beneath.
    m_Group->SetBlocksInput(available);
}

// Fills `content` and returns true, or returns false and leaves it untouched.
bool ShareAction::CardOfRound(ShareCard::Content& content) const
{
    if (!Available())
        return false;
    // Available has just checked the flow and its round, so both can be used directly.
    const Quillmere::Library::Rounds::Round& round = *m_Flow->CurrentRound();
    const engine::LanguageId language = Quillmere::Settings::Settings::Language();
    auto answer = [](const Quillmere::Library::Rounds::RoundAnswer* a) {
        return a ? a->Text() : std::string();
    };
    auto split = [&](int32_t share, int32_t votes) {
        return Message("Share.Split", {std::to_string(share), CountText::Number(votes, language)});
    };
    content.title = Message("Welcome.Title");
    content.question = Message("Share.Question");
    content.answerA = answer(round.Answer_A());
    content.answerB = answer(round.Answer_B());
    content.letterA = Message("Gameplay.Base.Right");
    content.letterB = Message("Gameplay.Base.Left");
    content.pickedA = round.WasAnsweredA();
    content.pickCaption = Message("Share.Pick");
    content.shareA = round.VotesPrecentage_A();
    content.splitA = split(round.VotesPrecentage_A(), round.Votes_A());
    // B's share is what A leaves of 100, so that the two add up: 37 for A gives 63 for B.
    content.splitB = split(100 - round.VotesPrecentage_A(), round.Votes_B());
    content.worldCaption = Message("Share.World");
    // Without a current pack the footer keeps its default.
    if (const Quillmere::Library::Library* pack = m_Flow->CurrentLibrary())
        content.footer = pack->Alias();
    content.safePalette = Quillmere::Settings::Comfort::Values().SafePalette();
    return true;
}

void ShareAction::Share()
{
    ShareCard::Content content;
    if (!CardOfRound(content))
        return;
    engine::Engine* engine = engine::Engine::Current();
    engine::PictureOffer* offer = engine ? engine->Service<engine::PictureOffer>() : nullptr;
    // With no engine or no such service the player still gets the failure message, with a dash for
    // the reason.
    if (!offer) {
        if (m_Toast)
            m_Toast->Show(Message("Share.Failed", {"-"}));
        return;
    }
    const std::string name = "dualmind-" + m_Flow->CurrentRound()->ID();
    // The outcome may arrive after this component is gone, so the callback holds a weak reference
    // and tests it before showing a toast.
    engine::WeakRef<ShareAction> self = RefAs(this);
    // The drawing callback carries its own copy of the content, so it doesn't depend on the round
    // still being current when it runs.
    offer->Offer(
        ShareCard::Size, ShareCard::Size,
        [content](engine::Renderer& renderer) { ShareCard::Draw(renderer, content); }, name,
        [self](const engine::PictureOffer::Outcome& outcome) {
            ShareAction* action = self.Get();
            if (!action || !action->m_Toast)
                return;
            switch (outcome.kind) {
            case engine::PictureOffer::Outcome::Kind::Saved:
                action->m_Toast->Show(Message("Share.Saved", {outcome.where}));
                break;
            case engine::PictureOffer::Outcome::Kind::Offered:
                action->m_Toast->Show(Message("Share.Offered"));
                break;
            case engine::PictureOffer::Outcome::Kind::Failed:
                action->m_Toast->Show(Message("Share.Failed", {outcome.error}));
                break;
            }
        });
}

} // namespace app
