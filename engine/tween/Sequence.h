#pragma once

#include "engine/tween/At.h"
#include "engine/tween/TimelineHandle.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace engine {

class SequenceTimeline;

// A handle to a sequence: tweens, nested sequences, intervals and callbacks placed on one
// timeline, played from the next frame as one. Build it completely right away: adding to a
// sequence that has started playing is refused with an error in the log. Its ease (linear unless
// set) bends the whole timeline's clock, on top of each tween's own ease. Loops, delay and the
// callbacks work as for a tween; a yoyo loop plays the whole timeline backwards, the delay and
// the intervals included. A tween's start value is read when the sequence reaches it.
//
//     auto seq = Sequence::Create();
//     seq.AppendCallback([&] { FadeOutOld(); }).AppendInterval(0.6).AppendCallback([&] { FadeInNew(); });
//     seq.Insert(At(1.0), Tween::Alpha(*label, 0.0f, 0.5));
class Sequence : public TimelineHandle<Sequence>
{
public:
    Sequence() = default;

    static Sequence Create();

    // At the current end of the sequence.
    Sequence& Append(const Tween& tween);
    Sequence& Append(const Sequence& sequence);
    // At the start of the child placed last, running alongside it.
    Sequence& Join(const Tween& tween);
    Sequence& Join(const Sequence& sequence);
    // At a position; the sequence grows to hold it.
    Sequence& Insert(At position, const Tween& tween);
    Sequence& Insert(At position, const Sequence& sequence);
    // Lengthens the sequence: what is appended next starts after the pause.
    Sequence& AppendInterval(double seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(At position, std::function<void()> callback);

private:
    explicit Sequence(std::weak_ptr<Timeline> timeline) : TimelineHandle(std::move(timeline)) {}
    Sequence& Place(const std::shared_ptr<Timeline>& child, int where, double position);
    std::shared_ptr<SequenceTimeline> Self() const;
};

} // namespace engine
