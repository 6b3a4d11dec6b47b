/*
 * Moves a timeline's clock and turns each move into Render calls on its content. Tick and Complete
 * work out a from/to pair, store the new m_Elapsed and pass the pair to Goto, which cuts it at
 * loop borders; RenderLoop then mirrors, delays and eases each piece. Prepare runs on leaving
 * Waiting, and Finish or Kill sets Ended before its callback runs. While m_InUpdate is set,
 * callbacks may call back in: a Complete is put off until the update returns, whereas a Kill takes
 * effect at once and is noticed by the state checks after rendering.
 */
#include "engine/tween/Timeline.h"

#include "engine/core/Log.h"
#include "engine/tween/Eases.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A frame that spans more loops than this skips the loops in between instead of playing each.
constexpr long MaxLoopsPerMove = 64;
} // namespace

const Timeline& Timeline::Root() const
{
    const Timeline* t = this;
    while (t->m_Parent)
        t = t->m_Parent;
    return *t;
}

// Kill and Complete refuse a nested timeline, so inside a sequence it is the root's state that
// tells when playing is over.
bool Timeline::Dead() const
{
    return m_State == State::Ended || Root().m_State == State::Ended;
}

void Timeline::SetLoops(int loops, LoopType type)
{
    m_Loops = loops == 0 ? 1 : loops;
    m_LoopType = type;
}

Timeline::Callbacks& Timeline::EnsureCallbacks()
{
    if (!m_Callbacks)
        m_Callbacks = std::make_unique<Callbacks>();
    return *m_Callbacks;
}

void Timeline::SetOnComplete(std::function<void()> callback)
{
    // An empty callback allocates nothing, yet still clears one that was set earlier.
    if (callback || m_Callbacks)
        EnsureCallbacks().complete = std::move(callback);
}

void Timeline::SetOnKill(std::function<void()> callback)
{
    if (callback || m_Callbacks)
        EnsureCallbacks().kill = std::move(callback);
}

void Timeline::SetLink(std::weak_ptr<void> lifetime)
{
    m_Link = std::move(lifetime);
    // An empty weak_ptr also reads as expired, so this flag tells a timeline that was never linked
    // from one whose object is gone.
    m_HasLink = true;
}

double Timeline::TotalSpan() const
{
    if (m_Loops < 0)
        return std::numeric_limits<double>::infinity();
    return LoopSpan() * m_Loops;
}

double Timeline::MapContent(double loopTime, double& share) const
{
    share = ShareAt(loopTime);
    if (m_Duration <= 0.0)
        return 0.0;
    double position = m_Duration * share;
    // An overshooting ease can give a share above 1: with a duration of 2, a share of 1.1 maps to
    // 2.2 unless it is held at 2 here.
    if (m_ClampContent)
        position = std::clamp(position, 0.0, m_Duration);
    return position;
}

void Timeline::RenderLoop(long loop, double from, double to, bool fromInclusive, bool callbacks)
{
    const double span = LoopSpan();
    // With a delay of 1 and a duration of 2, loop 1 of a yoyo moving from 0 to 0.5 becomes 3 to
    // 2.5, so the content plays backwards and the delay comes last.
    const bool mirrored = m_LoopType == LoopType::Yoyo && (loop % 2) != 0;
    // Positions as a forward loop sees them.
    double a = mirrored ? span - from : from;
    double b = mirrored ? span - to : to;
    if (std::max(a, b) < m_Delay)
        return; // all of it inside the delay
    const bool forward = b >= a;
    // Coming out of the delay, the content's start has not been visited yet.
    if (forward && a < m_Delay)
        fromInclusive = true;
    double share = 0.0;
    const double end = MapContent(b, share);
    // Stored before the start is mapped, because that call overwrites `share`.
    m_Progress = share;
    const double start = m_RendersFrom ? MapContent(a, share) : end;
    Render(start, end, fromInclusive, forward, callbacks);
}

void Timeline::Goto(double from, double to, bool fromInclusive, bool callbacks)
{
    const double span = LoopSpan();
    const double total = TotalSpan();
    from = std::clamp(from, 0.0, total);
    to = std::clamp(to, 0.0, total);

    if (span <= 0.0) {
        // Nothing but a moment: callbacks and instant changes at 0.
        Render(0.0, 0.0, fromInclusive || from != to, to >= from, callbacks);
        return;
    }
    if (m_Loops == 1) {
        RenderLoop(0, from, to, fromInclusive, callbacks);
        return;
    }

    // The loop a position lies in; a position on a boundary belongs to the loop it ends.
    auto loopOf = [&](double x) {
        if (x <= 0.0)
            return 0L;
        // With a span of 2, position 4 gives loop 1 and position 4.5 gives loop 2.
        long k = static_cast<long>(std::ceil(x / span)) - 1;
        return k < 0 ? 0L : k;
    };
    long first = loopOf(from);
    long last = loopOf(to);

    if (to >= from) {
        if (last - first > MaxLoopsPerMove) {
            // Keeps the last two loops: a move from loop 0 to loop 100 plays only 99 and 100.
            first = last - 1;
            from = static_cast<double>(first) * span;
            fromInclusive = true;
        }
        for (long k = first; k <= last; ++k) {
            const double base = static_cast<double>(k) * span;
            const double a = std::max(from, base) - base;
            const double b = std::min(to, base + span) - base;
            // A loop entered during this move has not had its starting point visited, so callbacks
            // exactly there must still fire.
            bool inclusive = k == first ? fromInclusive : true;
            if (k != first && m_LoopType == LoopType::Restart)
                RenderLoop(k - 1, span, 0.0, false, false); // back to the start, quietly
            RenderLoop(k, a, b, inclusive, callbacks);
            // A callback may have ended this timeline or its root, and then no further loop may
            // play.
            if (Dead())
                return;
        }
    } else {
        if (first - last > MaxLoopsPerMove) {
            last = first - 1;
        }
        for (long k = first; k >= last; --k) {
            const double base = static_cast<double>(k) * span;
            const double a = std::min(from, base + span) - base;
            const double b = std::max(to, base) - base;
            bool inclusive = k == first ? fromInclusive : true;
            if (k != first && m_LoopType == LoopType::Restart)
                RenderLoop(k + 1, 0.0, span, false, false); // to the end, quietly
            RenderLoop(k, a, b, inclusive, callbacks);
            if (Dead())
                return;
        }
    }
}

void Timeline::Tick(double deltaTime)
{
    // Nearly every frame of nearly every tween: one loop under way, nothing to call back.
    if (m_State == State::Playing && m_Loops == 1 && Advance(deltaTime))
        return;
    if (m_State == State::Ended)
        return;
    if (!LinkAlive()) {
        Kill();
        return;
    }
    const bool first = m_State == State::Waiting;
    if (first) {
        m_State = State::Playing;
        Prepare();
    }
    const double from = m_Elapsed;
    const double total = TotalSpan();
    const double to = std::min(from + std::max(deltaTime, 0.0), total);
    // Stored before rendering, so that callbacks reading the clock see the new position.
    m_Elapsed = to;
    m_InUpdate = true;
    Goto(from, to, first, true);
    m_InUpdate = false;
    if (m_State == State::Ended)
        return;
    if (m_CompleteRequested) {
        m_CompleteRequested = false;
        // m_InUpdate is off again, so this call is not deferred a second time; it plays on from
        // the stored m_Elapsed to the end.
        Complete();
        return;
    }
    // `to` was capped at the total, so the last step lands on it exactly; endless loops have an
    // infinite total and do not finish here.
    if (m_Elapsed >= total)
        Finish();
}

bool Timeline::Complete()
{
    if (m_Parent) {
        Log::Error(std::string(KindName()) +
                   ": cannot complete a timeline that belongs to a sequence; complete the sequence");
        return false;
    }
    if (m_State == State::Ended)
        return false;
    if (m_Loops < 0) {
        Log::Warning(std::string(KindName()) +
                     ": a timeline that loops forever has no end to complete; kill it instead");
        return false;
    }
    if (m_InUpdate) {
        // Finished once the update in progress returns.
        m_CompleteRequested = true;
        return true;
    }
    if (!LinkAlive()) {
        Kill();
        return false;
    }
    const bool first = m_State == State::Waiting;
    if (first) {
        m_State = State::Playing;
        Prepare();
    }
    const double from = m_Elapsed;
    m_Elapsed = TotalSpan();
    m_InUpdate = true;
    Goto(from, m_Elapsed, first, true);
    m_InUpdate = false;
    // A callback killed the timeline on the way, so its completion callback must not run.
    if (m_State == State::Ended)
        return false;
    Finish();
    return true;
}

void Timeline::Finish()
{
    // Ended comes first, so a callback that calls Kill or Complete on this timeline changes
    // nothing.
    m_State = State::Ended;
    std::function<void()> callback;
    if (m_Callbacks) {
        // Moved into a local so that it runs once and its captures are released on return. The
        // kill callback is dropped, as only one of the two may run.
        callback = std::move(m_Callbacks->complete);
        m_Callbacks->kill = nullptr;
    }
    if (callback)
        callback();
}

void Timeline::Kill()
{
    if (m_Parent) {
        Log::Error(std::string(KindName()) +
                   ": cannot kill a timeline that belongs to a sequence; kill the sequence");
        return;
    }
    if (m_State == State::Ended)
        return;
    m_State = State::Ended;
    m_CompleteRequested = false;
    std::function<void()> callback;
    if (m_Callbacks) {
        callback = std::move(m_Callbacks->kill);
        m_Callbacks->complete = nullptr;
    }
    if (callback)
        callback();
}

void Timeline::NotifyNestedComplete()
{
    // Called in place and kept, since a looping sequence can reach this end again.
    if (m_Callbacks && m_Callbacks->complete)
        m_Callbacks->complete();
}

} // namespace engine
