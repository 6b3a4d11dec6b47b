/*
 * Keeps a sequence's children in one list and, for each step of its clock, hands the children it
 * touches their part of that step. Adding is allowed only while the sequence waits to play, and
 * stretches the end and the duration where needed. Prepare then sorts the list, and Render walks
 * it in that order. A callback or a child can end the sequence while Render runs, so it checks
 * Dead after each of them.
 */
#include "engine/tween/SequenceTimeline.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

SequenceTimeline::SequenceTimeline()
{
    m_ClampContent = true;
}

// The argument completes the log message. A sequence already placed is refused too, since its
// parent's end was worked out from its span at that time.
bool SequenceTimeline::CanChange(const char* what)
{
    if (Dead()) {
        Log::Error(std::string("Sequence: cannot add ") + what + " to a sequence that has ended");
        return false;
    }
    if (CurrentState() != State::Waiting || Nested()) {
        Log::Error(std::string("Sequence: cannot add ") + what +
                   " to a sequence that is already playing or placed in another sequence; build it "
                   "completely before it first updates");
        return false;
    }
    return true;
}

void SequenceTimeline::Extend(double end)
{
    m_End = std::max(m_End, end);
    m_Duration = std::max(m_Duration, m_End);
}

bool SequenceTimeline::Add(const std::shared_ptr<Timeline>& child, double position)
{
    const std::string what = child ? std::string("a ") + child->KindName() : std::string("a timeline");
    if (!child) {
        Log::Error("Sequence: cannot add a timeline that does not exist");
        return false;
    }
    if (child->Dead()) {
        Log::Error("Sequence: cannot add " + what + " that has already ended");
        return false;
    }
    if (!CanChange(what.c_str()))
        return false;
    if (child->Nested()) {
        Log::Error("Sequence: cannot add " + what + " that already belongs to a sequence");
        return false;
    }
    if (child->CurrentState() != State::Waiting) {
        Log::Error("Sequence: cannot add " + what + " that is already playing; it plays on its own");
        return false;
    }
    for (const Timeline* t = this; t; t = t->Parent()) {
        if (t == child.get()) {
            Log::Error("Sequence: cannot add a sequence to itself");
            return false;
        }
    }
    // An endless child would leave no end to place the next one after.
    if (child->Loops() < 0) {
        Log::Error("Sequence: a timeline inside a sequence cannot loop forever; it plays once");
        child->SetLoops(1, child->Looping());
    }
    position = std::max(position, 0.0);
    child->m_Parent = this;
    m_Children.push_back({position, child, {}});
    m_LastStart = position;
    // At position 0.6 with a span of 0.5, the sequence now reaches at least 1.1, while the last
    // start is 0.6.
    Extend(position + child->TotalSpan());
    return true;
}

bool SequenceTimeline::AddCallback(std::function<void()> callback, double position)
{
    if (!CanChange("a callback"))
        return false;
    position = std::max(position, 0.0);
    m_Children.push_back({position, nullptr, std::move(callback)});
    m_LastStart = position;
    Extend(position);
    return true;
}

bool SequenceTimeline::AddInterval(double seconds)
{
    if (!CanChange("an interval"))
        return false;
    // An interval is no child, only a later end, so Render has nothing to do for it.
    Extend(m_End + std::max(seconds, 0.0));
    return true;
}

void SequenceTimeline::Prepare()
{
    // Children run in the order of their start positions, those at the same position in the
    // order they were added, so a later child on the same property has the last word.
    std::stable_sort(m_Children.begin(), m_Children.end(),
                     [](const Child& a, const Child& b) { return a.start < b.start; });
    for (auto& child : m_Children)
        if (child.timeline)
            child.timeline->Prepare();
}

void SequenceTimeline::Render(double from, double to, bool fromInclusive, bool forward, bool callbacks)
{
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    const bool rising = to >= from;
    for (size_t i = 0; i < m_Children.size(); ++i) {
        const Child& child = m_Children[i];
        const double s = child.start;
        if (!child.timeline) {
            if (!callbacks || !child.callback)
                continue;
            // The start of a step is left out and its end taken in, so steps 0.9 to 1.0 and 1.0 to
            // 1.1 fire a callback at 1.0 once. fromInclusive adds the start, for a callback lying
            // right on it.
            bool crossed = forward ? ((from < s || (fromInclusive && from <= s)) && s <= to)
                                   : (to <= s && (s < from || (fromInclusive && s <= from)));
            if (crossed) {
                auto callback = child.callback; // the callback may end this sequence
                callback();
                if (Dead())
                    return;
            }
            continue;
        }
        Timeline& t = *child.timeline;
        const double total = t.TotalSpan();
        const double e = s + total;
        // A touch at either edge still counts, which lets a child of zero length be rendered.
        if (hi < s || lo > e)
            continue;
        if (!t.LinkAlive())
            continue; // its object is gone; the rest of the sequence plays on
        // Clamped to the child's own time: a step from 0.4 to 0.7 over a child at 0.5 with a span
        // of 1.0 becomes 0.0 to 0.2.
        const double localFrom = std::clamp(from - s, 0.0, total);
        const double localTo = std::clamp(to - s, 0.0, total);
        // A step that enters the child from outside must count its edge as crossed; otherwise a
        // nested callback at 0 would be missed.
        const bool inclusive = fromInclusive || (rising ? from < s : from > e);
        t.Goto(localFrom, localTo, inclusive, callbacks);
        if (Dead())
            return;
        // The test on localFrom keeps a step that begins at the child's end from reporting
        // completion again.
        if (callbacks && rising && localFrom < total && localTo >= total) {
            t.NotifyNestedComplete();
            if (Dead())
                return;
        }
    }
}

} // namespace engine
