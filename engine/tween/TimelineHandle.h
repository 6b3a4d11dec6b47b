#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/Timeline.h"

#include <functional>
#include <memory>

namespace engine {

class SceneObject;
class Component;

// What Tween and Sequence handles share. A handle does not keep its timeline alive: once the
// timeline has ended (completed or killed) the handle is inactive and every call on it does
// nothing. An empty handle ("none") behaves the same. The settings return the handle, so that a
// timeline is set up in one expression; they belong before its first update.
template <class Self> class TimelineHandle
{
public:
    // Seconds before the content starts; part of every loop.
    Self& SetDelay(double seconds)
    {
        if (auto t = Lock())
            t->SetDelay(seconds);
        return Me();
    }
    Self& SetEase(Ease ease)
    {
        if (auto t = Lock())
            t->SetEase(ease);
        return Me();
    }
    // `loops` repetitions; -1 repeats forever. Yoyo plays every second repetition backwards.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart)
    {
        if (auto t = Lock())
            t->SetLoops(loops, type);
        return Me();
    }
    // Runs once when the timeline reaches its end by playing or by Complete(). Inside a
    // sequence: each time the sequence plays it to its end.
    Self& OnComplete(std::function<void()> callback)
    {
        if (auto t = Lock())
            t->SetOnComplete(std::move(callback));
        return Me();
    }
    // Runs once when the timeline is killed, by Kill() or because its object went away. Never
    // for a timeline inside a sequence: the sequence reports how it ended.
    Self& OnKill(std::function<void()> callback)
    {
        if (auto t = Lock())
            t->SetOnKill(std::move(callback));
        return Me();
    }
    // Kills the timeline when the object (or the component) goes away. Tweens made for a
    // component are linked to it already.
    Self& Link(const SceneObject& object);
    Self& Link(const Component& component);

    // Stops where it is: nothing jumps to its end value and the completion callback does not run;
    // the kill callback does.
    void Kill()
    {
        if (auto t = Lock())
            t->Kill();
    }
    // Runs the timeline to its end now, callbacks included, then the completion callback. Does
    // nothing (with a warning) for a timeline that loops forever. Returns whether it completed.
    bool Complete()
    {
        auto t = Lock();
        return t && t->Complete();
    }

    // Not ended yet: waiting for its first update or playing.
    bool IsActive() const
    {
        auto t = Lock();
        return t && !t->Dead();
    }
    bool IsPlaying() const
    {
        auto t = Lock();
        return t && !t->Dead() && t->CurrentState() == Timeline::State::Playing;
    }
    // Raw clock position in seconds; 0 for an inactive handle.
    double Elapsed() const
    {
        auto t = Lock();
        return t ? t->Elapsed() : 0.0;
    }
    // One loop: delay plus content.
    double Duration() const
    {
        auto t = Lock();
        return t ? t->LoopSpan() : 0.0;
    }
    explicit operator bool() const { return IsActive(); }
    // Forgets the timeline without stopping it.
    void Reset() { m_Timeline.reset(); }

    std::shared_ptr<Timeline> Lock() const { return m_Timeline.lock(); }

protected:
    TimelineHandle() = default;
    explicit TimelineHandle(std::weak_ptr<Timeline> timeline) : m_Timeline(std::move(timeline)) {}

private:
    Self& Me() { return static_cast<Self&>(*this); }
    std::weak_ptr<Timeline> m_Timeline;
};

} // namespace engine

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {

template <class Self> Self& TimelineHandle<Self>::Link(const SceneObject& object)
{
    if (auto t = Lock())
        t->SetLink(object.LifetimeWatch());
    return Me();
}

template <class Self> Self& TimelineHandle<Self>::Link(const Component& component)
{
    if (auto t = Lock())
        t->SetLink(component.LifetimeWatch());
    return Me();
}

} // namespace engine
