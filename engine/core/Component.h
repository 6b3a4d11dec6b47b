#pragma once

#include "engine/core/WeakRef.h"

#include <memory>

namespace engine {

class SceneObject;
class Engine;

// Behaviour attached to a scene object. The engine calls the hooks: created (inside AddComponent,
// at once), started (before the first frame after the current load), updated every frame,
// destroyed (at the end of the frame in which destruction was asked for), and application quit.
class Component
{
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& Object() const { return *m_Object; }
    Engine& GetEngine() const;

    // False once destruction has been asked for; a component on its way out is not handed out.
    bool IsAlive() const { return !m_PendingDestroy && !m_Destroyed; }
    bool IsStarted() const { return m_Started; }
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    // Enabled, alive, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Asks the engine to destroy this component at the end of the frame.
    void Destroy();

    WeakRef<Component> Ref() { return WeakRef<Component>(this, m_Lifetime.Watch()); }
    template <class T> WeakRef<T> RefAs(T* self) { return WeakRef<T>(self, m_Lifetime.Watch()); }
    std::weak_ptr<void> LifetimeWatch() const { return m_Lifetime.Watch(); }

    // Copies this component for a copy of its object (row templates). Components that cannot be
    // copied return null and are left out of the copy.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Called on a copy once the whole copied tree exists, with the original's tree root and the
    // copy's, so that references inside the tree can be redirected.
    virtual void AfterClone(const SceneObject& /*originalRoot*/, SceneObject& /*copyRoot*/) {}

protected:
    virtual void OnCreated() {}
    virtual void OnStarted() {}
    virtual void OnUpdate(double /*deltaTime*/) {}
    virtual void OnDestroyed() {}
    virtual void OnApplicationQuit() {}

private:
    friend class SceneObject;
    friend class Engine;

    SceneObject* m_Object = nullptr;
    bool m_Enabled = true;
    bool m_Started = false;
    bool m_PendingDestroy = false;
    bool m_Destroyed = false;
    bool m_QuitCalled = false;
    LifetimeToken m_Lifetime;
};

} // namespace engine
