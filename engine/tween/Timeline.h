#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/Eases.h"
#include "engine/tween/LoopType.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace engine {

class Timelines;

// The common machinery of tweens and sequences; user code holds Tween and Sequence handles and
// never this class. A timeline's clock runs over one loop of `delay + duration` seconds, repeated
// `loops` times (forever when negative). Inside a loop the delay comes first; the content (a
// tween's change, a sequence's children) then plays over `duration`, its clock passed through
// the ease. A yoyo loop played backwards is the mirror image of a forward one, delay included.
//
// A timeline is waiting until its first update, playing from then on, and ended once it
// completes or is killed. The timelines service drives the root ones; a sequence drives its
// children.
class Timeline
{
public:
    enum class State : std::uint8_t
    {
        Waiting,
        Playing,
        Ended
    };

    Timeline() = default;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;
    virtual ~Timeline() = default;

    // What the handles show in messages: "Tween" or "Sequence".
    virtual const char* KindName() const = 0;

    State CurrentState() const { return m_State; }
    bool Nested() const { return m_Parent != nullptr; }
    Timeline* Parent() const { return m_Parent; }
    // True once this timeline or the root it belongs to has ended.
    bool Dead() const;

    double Delay() const { return m_Delay; }
    void SetDelay(double delay) { m_Delay = delay > 0.0 ? delay : 0.0; }
    double Duration() const { return m_Duration; }
    // For tweens; a sequence's duration follows from its children.
    void SetDuration(double duration) { m_Duration = duration > 0.0 ? duration : 0.0; }
    int Loops() const { return m_Loops; }
    LoopType Looping() const { return m_LoopType; }
    void SetLoops(int loops, LoopType type);
    Ease CurrentEase() const { return m_Ease; }
    void SetEase(Ease ease) { m_Ease = ease; }

    double LoopSpan() const { return m_Delay + m_Duration; }
    // The whole length: loops times the loop span; infinite for endless loops.
    double TotalSpan() const;
    // Raw clock position, from 0 to the total span.
    double Elapsed() const { return m_Elapsed; }

    void SetOnComplete(std::function<void()> callback);
    void SetOnKill(std::function<void()> callback);
    // Binds the timeline to an object's lifetime: once the object is gone, the timeline is killed
    // (a timeline inside a sequence is skipped instead).
    void SetLink(std::weak_ptr<void> lifetime);
    bool LinkAlive() const { return !m_HasLink || !m_Link.expired(); }

    // Root timelines only.
    void Tick(double deltaTime);
    bool Complete();
    void Kill();

    // Moves the clock from one raw position to another, rendering what lies between. Sequences
    // call this on their children; `fromInclusive` says that the starting point itself has not
    // been visited yet (callbacks exactly there still fire).
    void Goto(double from, double to, bool fromInclusive, bool callbacks);
    // Runs the completion callback of a timeline that a sequence played to its end.
    void NotifyNestedComplete();

protected:
    // Renders the content between two content positions (0..duration, after the ease).
    // `forward` is the direction the timeline is playing in, for callbacks.
    virtual void Render(double from, double to, bool fromInclusive, bool forward, bool callbacks) = 0;
    // Called once, when a root timeline starts playing.
    virtual void Prepare() {}
    // The short way of a root tween of a value that plays its one loop: moves its clock by a
    // frame and renders, as the general path would. Returns false, having changed nothing, when
    // the frame needs the general path (the end is reached, the link is gone).
    virtual bool Advance(double /*deltaTime*/) { return false; }

    // For Advance: the clock and the share of the content it maps to, with the ease applied.
    double ElapsedTime() const { return m_Elapsed; }
    void SetElapsedTime(double elapsed) { m_Elapsed = elapsed; }
    double ShareAt(double loopTime) const
    {
        if (m_Duration <= 0.0)
            return 1.0;
        return Eases::Apply(m_Ease, (loopTime - m_Delay) / m_Duration);
    }

    // Laid out with what every frame reads first, so that a tween's frame touches as few cache
    // lines as possible; the callbacks live apart, as most tweens have none.
    double m_Elapsed = 0.0;
    double m_Delay = 0.0;
    double m_Duration = 0.0;
    // The eased share of the content (0..1; beyond it for overshooting eases) at the position the
    // latest Render moves to. Tweens of values read this instead of dividing the position again.
    double m_Progress = 0.0;
    int m_Loops = 1;
    LoopType m_LoopType = LoopType::Restart;
    Ease m_Ease = Ease::Linear;
    State m_State = State::Waiting;
    bool m_HasLink = false;
    // Whether Render reads its starting position. Tweens of values only need where they are
    // going; sequences need both ends for their callbacks.
    bool m_RendersFrom = true;

private:
    friend class SequenceTimeline;
    friend class Timelines;

    struct Callbacks
    {
        std::function<void()> complete;
        std::function<void()> kill;
    };

    void RenderLoop(long loop, double from, double to, bool fromInclusive, bool callbacks);
    // A position inside the loop as a content position, after the delay and the ease; `share`
    // receives the eased share of the content.
    double MapContent(double loopTime, double& share) const;
    void Finish();
    const Timeline& Root() const;
    Callbacks& EnsureCallbacks();

    bool m_InUpdate = false;
    bool m_CompleteRequested = false;
    bool m_Registered = false;
    bool m_ClampContent = false;
    Timeline* m_Parent = nullptr;
    std::weak_ptr<void> m_Link;
    std::unique_ptr<Callbacks> m_Callbacks;
};

} // namespace engine
