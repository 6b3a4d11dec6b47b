#pragma once

#include "engine/core/Component.h"
#include "engine/core/WeakRef.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

// A named node of the scene tree. It owns its components and its children.
class SceneObject
{
public:
    SceneObject(Scene& scene, std::string name, SceneObject* parent);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    bool Active() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }
    bool ActiveInHierarchy() const;

    bool IsAlive() const { return !m_PendingDestroy && !m_Destroyed; }
    // Asks the engine to destroy this object and everything below it at the end of the frame.
    void Destroy();

    bool KeepAcrossScenes() const { return m_KeepAcrossScenes; }
    // Only root objects survive scene changes; the flag on a child has no effect of its own.
    void SetKeepAcrossScenes(bool keep) { m_KeepAcrossScenes = keep; }

    Scene& GetScene() const { return *m_Scene; }
    SceneObject* Parent() const { return m_Parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return m_Children; }
    SceneObject& CreateChild(std::string name);
    // Moves this object under another parent (or to the scene root with null), keeping its order last.
    void SetParent(SceneObject* parent);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);

    // The direct child with this name, or null.
    SceneObject* Child(std::string_view name) const;
    // A descendant reached by a '/'-separated path of direct child names, or null.
    SceneObject* Find(std::string_view path) const;
    // Names from the scene root to this object, joined by '/'.
    std::string Path() const;

    // Adds a component; its creation hook runs before this returns.
    template <class T, class... Args> T* AddComponent(Args&&... args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    Component* AddClonedComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const
    {
        for (const auto& c : m_Components)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get()))
                    return t;
        return nullptr;
    }
    template <class T> T* GetComponentInChildren() const
    {
        if (auto* t = GetComponent<T>())
            return t;
        for (const auto& child : m_Children)
            if (child->IsAlive())
                if (auto* t = child->GetComponentInChildren<T>())
                    return t;
        return nullptr;
    }
    template <class T> T* GetComponentInParent() const
    {
        for (const SceneObject* o = this; o; o = o->m_Parent)
            if (auto* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // Visits this object and every object below it, parents before children.
    void Walk(const std::function<void(SceneObject&)>& visit);

    WeakRef<SceneObject> Ref() { return WeakRef<SceneObject>(this, m_Lifetime.Watch()); }
    std::weak_ptr<void> LifetimeWatch() const { return m_Lifetime.Watch(); }

private:
    friend class Scene;
    friend class Engine;

    void Attach(std::unique_ptr<Component> component);
    // Runs the destroy hooks of every component in this subtree and expires their references.
    void RunDestroyHooks();
    // Removes components and children that finished destruction.
    void Sweep();

    Scene* m_Scene;
    std::string m_Name;
    SceneObject* m_Parent;
    bool m_Active = true;
    bool m_KeepAcrossScenes = false;
    bool m_PendingDestroy = false;
    bool m_Destroyed = false;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::vector<std::unique_ptr<SceneObject>> m_Children;
    LifetimeToken m_Lifetime;
};

} // namespace engine
