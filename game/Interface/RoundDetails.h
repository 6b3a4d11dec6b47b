#pragma once

#include "engine/core/Component.h"

namespace engine {
class CanvasGroup;
class Label;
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
// where the round stands in its pack ("7/18") and, in the revealed round, a note when the world
// numbers could not be fetched in this run and are the ones saved earlier. The screen calls it
// at the start of a round and adds its animations to the reveal and the reversal; every element
// is optional.
class RoundDetails : public engine::Component
{
public:
    // Writes "position/total" for the round now starting: the answered rounds of the pack plus one.
    void ShowRound(const Library::Library* library);
    // Adds to a reveal of `duration` per phase: the note fades in with the statistics.
    void Reveal(engine::Sequence& seq, double duration);
    // Adds to a reversal: the note fades out with the statistics.
    void Conceal(engine::Sequence& seq, double duration);

    engine::Label* Counter() const { return m_Counter; }
    void SetCounter(engine::Label* label) { m_Counter = label; }
    engine::CanvasGroup* OfflineNote() const { return m_OfflineNote; }
    void SetOfflineNote(engine::CanvasGroup* group) { m_OfflineNote = group; }

private:
    engine::Label* m_Counter = nullptr;
    engine::CanvasGroup* m_OfflineNote = nullptr;
};

} // namespace Quillmere::Interface
