#pragma once

#include "engine/core/Component.h"

namespace engine {
class CanvasGroup;
class Label;
class LayoutRect;
class Sequence;
} // namespace engine

namespace Quillmere::Library {
class Library;
namespace Rounds {
class Round;
}
} // namespace Quillmere::Library

namespace Quillmere::Interface {

// What the gameplay screen shows around a round besides the answers and the statistics panels:
// where the round stands in its pack ("7/18"); in the revealed round a share meter in each panel
// that fills to the answer's real share as the statistics fade in, a letter on each panel so that
// the split is not told by colour alone, the chosen answer repeated in its indicator, where the
// dimmed answers can no longer be read; and a note when the world numbers could not be fetched
// in this run and are the ones saved earlier. The screen calls it at the start of a round and adds
// its animations to the reveal and the reversal; every element is optional.
class RoundDetails : public engine::Component
{
public:
    // Writes "position/total" for the round now starting: the answered rounds of the pack plus one.
    void ShowRound(const Library::Library* library);
    // Adds to a reveal of `duration` per phase: the meters fill and the letters and the note fade
    // in with the statistics, in the second phase; the chosen answer is written at once.
    void Reveal(engine::Sequence& seq, const Library::Rounds::Round& round, double duration);
    // Adds to a reversal: everything goes back with the statistics, in the first phase.
    void Conceal(engine::Sequence& seq, double duration);

    engine::Label* Counter() const { return m_Counter; }
    void SetCounter(engine::Label* label) { m_Counter = label; }
    engine::CanvasGroup* OfflineNote() const { return m_OfflineNote; }
    void SetOfflineNote(engine::CanvasGroup* group) { m_OfflineNote = group; }
    // Bars stretched across the bottom of a panel whose top anchor is the share (0..1): the left
    // panel's is answer B's, the right panel's answer A's.
    engine::LayoutRect* LeftMeter() const { return m_LeftMeter; }
    void SetLeftMeter(engine::LayoutRect* rect) { m_LeftMeter = rect; }
    engine::LayoutRect* RightMeter() const { return m_RightMeter; }
    void SetRightMeter(engine::LayoutRect* rect) { m_RightMeter = rect; }
    engine::CanvasGroup* LeftTag() const { return m_LeftTag; }
    void SetLeftTag(engine::CanvasGroup* group) { m_LeftTag = group; }
    engine::CanvasGroup* RightTag() const { return m_RightTag; }
    void SetRightTag(engine::CanvasGroup* group) { m_RightTag = group; }
    // The labels in the top (answer A) and bottom (answer B) indicators that repeat the answer.
    engine::Label* TopChoice() const { return m_TopChoice; }
    void SetTopChoice(engine::Label* label) { m_TopChoice = label; }
    engine::Label* BotChoice() const { return m_BotChoice; }
    void SetBotChoice(engine::Label* label) { m_BotChoice = label; }

private:
    engine::Label* m_Counter = nullptr;
    engine::CanvasGroup* m_OfflineNote = nullptr;
    engine::LayoutRect* m_LeftMeter = nullptr;
    engine::LayoutRect* m_RightMeter = nullptr;
    engine::CanvasGroup* m_LeftTag = nullptr;
    engine::CanvasGroup* m_RightTag = nullptr;
    engine::Label* m_TopChoice = nullptr;
    engine::Label* m_BotChoice = nullptr;
};

} // namespace Quillmere::Interface
