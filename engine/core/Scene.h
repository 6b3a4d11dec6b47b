#pragma once

#include "engine/core/SceneObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// The loaded scene: a forest of root objects. Objects marked to be kept survive Load().
class Scene
{
public:
    explicit Scene(Engine& engine) : m_Engine(&engine) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Engine& GetEngine() const { return *m_Engine; }

    SceneObject& CreateObject(std::string name);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return m_Roots; }

    // Copies an object with its children and copyable components under a parent (or at the root).
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent, std::string name = {});

    // The first live component of type T, walking the roots in order, parents before children.
    template <class T> T* FindComponent() const
    {
        for (const auto& root : m_Roots)
            if (root->IsAlive())
                if (auto* t = root->GetComponentInChildren<T>())
                    return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindComponents() const
    {
        std::vector<T*> found;
        for (const auto& root : m_Roots)
            root->Walk([&](SceneObject& o) {
                if (!o.IsAlive())
                    return;
                for (const auto& c : o.Components())
                    if (c->IsAlive())
                        if (auto* t = dynamic_cast<T*>(c.get()))
                            found.push_back(t);
            });
        return found;
    }

    // A live root object with this name, or null.
    SceneObject* FindRoot(std::string_view name) const;
    // A live object by a '/'-separated path of names from a root, or null.
    SceneObject* Find(std::string_view path) const;

    // Unloads the current scene (every root not kept is destroyed at once, with its destroy
    // hooks) and builds the next one. Components created by the builder start before the next
    // frame's updates.
    void Load(const std::function<void(Scene&)>& build);

private:
    friend class SceneObject;
    friend class Engine;

    void Sweep();
    void DestroyAll();
    void Reparent(SceneObject& object, SceneObject* parent);
    std::unique_ptr<SceneObject> Detach(SceneObject& object);

    Engine* m_Engine;
    std::vector<std::unique_ptr<SceneObject>> m_Roots;
};

} // namespace engine
