/*
 * Fills the optional elements around a round. ShowRound writes the counter, while Reveal and
 * Conceal add tweens to a sequence the caller passes in. Both move the meters through the same
 * Fill helper, but Reveal inserts at `duration`, the start of the second phase, and Conceal at 0,
 * so that a reversal begins with these elements. Each element is tested for null before use, so a
 * screen may lack some of them.
 */
#include "game/Interface/RoundDetails.h"

#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "game/Library/Library.h"
#include "game/Library/Rounds/Round.h"
#include "game/Web/WebController.h"

#include <algorithm>
#include <string>

namespace Quillmere::Interface {

namespace {

// The meter's height is its top anchor: 0 empty, 1 the whole panel.
engine::Tween Fill(engine::LayoutRect& meter, float share, double duration)
{
    // The getter and setter are called while the tween runs, after this function has returned, so
    // they hold a pointer to the rect itself.
    engine::LayoutRect* rect = &meter;
    return engine::Tween::To<float>(
        meter.LifetimeWatch(), [rect] { return rect->AnchorMax().y; },
        [rect](const float& y) {
            // The x anchor is read back at each step, so the tween changes the height alone.
            rect->SetAnchorMax({rect->AnchorMax().x, y});
        },
        share, duration);
}

void Empty(engine::LayoutRect* meter)
{
    if (meter)
        meter->SetAnchorMax({meter->AnchorMax().x, 0.0f});
}

} // namespace

void RoundDetails::ShowRound(const Library::Library* library)
{
    if (!m_Counter || !library)
        return;
    const int total = static_cast<int>(library->Rounds().size());
    // With 18 rounds and 6 answered this gives 7/18. When all 18 are answered, the minimum keeps
    // it at 18/18 instead of 19/18.
    const int position = std::min(total, library->RoundsNumberAnswered() + 1);
    m_Counter->SetText(std::to_string(position) + "/" + std::to_string(total));
}

void RoundDetails::Reveal(engine::Sequence& seq, const Library::Rounds::Round& round, double duration)
{
    // The chosen answer, legible in its indicator; the other indicator stays dark.
    const Library::Rounds::RoundAnswer* chosen = round.WasAnsweredA() ? round.Answer_A() : round.Answer_B();
    engine::Label* shown = round.WasAnsweredA() ? m_TopChoice : m_BotChoice;
    if (shown)
        shown->SetText(chosen ? chosen->Text() : std::string());

    // Every reveal fills from empty, whatever a reversal it interrupted had reached.
    Empty(m_LeftMeter);
    Empty(m_RightMeter);
    // Percentages become anchors between 0 and 1: 64 for A gives 0.64, which goes to the right
    // meter, not the left.
    const float shareA = static_cast<float>(round.VotesPrecentage_A()) / 100.0f;
    const float shareB = static_cast<float>(round.VotesPrecentage_B()) / 100.0f;
    if (m_LeftMeter)
        seq.Insert(engine::At(duration), Fill(*m_LeftMeter, shareB, duration));
    if (m_RightMeter)
        seq.Insert(engine::At(duration), Fill(*m_RightMeter, shareA, duration));
    for (engine::CanvasGroup* tag : {m_LeftTag, m_RightTag})
        if (tag)
            seq.Insert(engine::At(duration), engine::Tween::Alpha(*tag, 1.0f, duration));

    if (m_OfflineNote) {
        // Only a fetch that failed makes the numbers stale; one still on its way may yet arrive.
        const bool stale = Web::WebController::RoundsState() == Web::WebController::RoundsFetch::Failed;
        // Hidden at each reveal, so that a note left over from an earlier one does not stay when
        // the fetch has not failed.
        m_OfflineNote->SetAlpha(0.0f);
        if (stale)
            seq.Insert(engine::At(duration), engine::Tween::Alpha(*m_OfflineNote, 1.0f, duration));
    }
}

void RoundDetails::Conceal(engine::Sequence& seq, double duration)
{
    // The meters run back from the height they have now, so a reveal cut short reverses without a
    // jump. The counter and the chosen answer's text are left as they are.
    if (m_LeftMeter)
        seq.Insert(engine::At(0.0), Fill(*m_LeftMeter, 0.0f, duration));
    if (m_RightMeter)
        seq.Insert(engine::At(0.0), Fill(*m_RightMeter, 0.0f, duration));
    for (engine::CanvasGroup* group : {m_LeftTag, m_RightTag, m_OfflineNote})
        if (group)
            seq.Insert(engine::At(0.0), engine::Tween::Alpha(*group, 0.0f, duration));
}

} // namespace Quillmere::Interface
