/*
 * Builds sequences through a handle that does not own them. Create gives the new timeline to the
 * running engine's Timelines and keeps only a weak pointer, which each call locks again before
 * use. Tweens and nested sequences go through Place, which picks the position. When something
 * cannot be added, the calls still return the handle, so a chain goes on.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"
#include "engine/tween/SequenceTimeline.h"
#include "engine/tween/Timelines.h"

namespace engine {

namespace {
enum Where
{
    AtEnd,
    WithLast,
    AtPosition
};
} // namespace

Sequence Sequence::Create()
{
    Timelines* timelines = Timelines::Current();
    if (!timelines) {
        Log::Error("Sequence: no engine is running, so the sequence cannot play");
        return {};
    }
    auto timeline = std::make_shared<SequenceTimeline>();
    // Taken before the move below, which leaves timeline empty.
    std::weak_ptr<Timeline> handle = timeline;
    timelines->Add(std::move(timeline));
    return Sequence(std::move(handle));
}

// The static cast holds because Create, which makes a SequenceTimeline, is what fills a handle.
std::shared_ptr<SequenceTimeline> Sequence::Self() const
{
    return std::static_pointer_cast<SequenceTimeline>(Lock());
}

Sequence& Sequence::Place(const std::shared_ptr<Timeline>& child, int where, double position)
{
    auto self = Self();
    if (!self) {
        Log::Error("Sequence: cannot add to a sequence that has ended or was never created");
        return *this;
    }
    if (!child) {
        Log::Error("Sequence: cannot add a timeline that has ended or was never created");
        return *this;
    }
    // Read before Add moves both. After a first child of 0.5 s at 1.0, AtEnd gives 1.5 and
    // WithLast 1.0.
    double at = where == AtEnd ? self->End() : where == WithLast ? self->LastStart() : position;
    self->Add(child, at);
    return *this;
}

Sequence& Sequence::Append(const Tween& tween)
{
    return Place(tween.Lock(), AtEnd, 0.0);
}

Sequence& Sequence::Append(const Sequence& sequence)
{
    return Place(sequence.Lock(), AtEnd, 0.0);
}

Sequence& Sequence::Join(const Tween& tween)
{
    return Place(tween.Lock(), WithLast, 0.0);
}

Sequence& Sequence::Join(const Sequence& sequence)
{
    return Place(sequence.Lock(), WithLast, 0.0);
}

Sequence& Sequence::Insert(At position, const Tween& tween)
{
    return Place(tween.Lock(), AtPosition, position.seconds);
}

Sequence& Sequence::Insert(At position, const Sequence& sequence)
{
    return Place(sequence.Lock(), AtPosition, position.seconds);
}

// Moves the end but not the last start, so a Join after an interval still lines up with the child
// before the pause.
Sequence& Sequence::AppendInterval(double seconds)
{
    if (auto self = Self())
        self->AddInterval(seconds);
    else
        Log::Error("Sequence: cannot add to a sequence that has ended or was never created");
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    // A callback counts as the last child, so a Join after it starts at the callback's position.
    if (auto self = Self())
        self->AddCallback(std::move(callback), self->End());
    else
        Log::Error("Sequence: cannot add to a sequence that has ended or was never created");
    return *this;
}

Sequence& Sequence::InsertCallback(At position, std::function<void()> callback)
{
    if (auto self = Self())
        self->AddCallback(std::move(callback), position.seconds);
    else
        Log::Error("Sequence: cannot add to a sequence that has ended or was never created");
    return *this;
}

} // namespace engine
