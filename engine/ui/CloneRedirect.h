#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace engine {

// Redirects references when a template is copied (Scene::Instantiate). A component of the copy
// still holds the pointers of the original; in AfterClone it asks here for the counterpart in
// the copy: the object at the same place below the root, and on it the component of the same
// type at the same rank. References to things outside the template are kept as they are.
class CloneRedirect
{
public:
    // The counterpart of `original` in the copy; `original` itself when it lies outside the
    // original tree; null when the copy has no counterpart (the component could not be copied).
    template <class T> static T* Find(T* original, const SceneObject& originalRoot, SceneObject& copyRoot)
    {
        if (!original)
            return nullptr;
        std::vector<int> path;
        if (!PathFrom(originalRoot, original->Object(), path))
            return original;
        SceneObject* target = Follow(copyRoot, path);
        if (!target)
            return nullptr;
        int rank = 0;
        for (const auto& c : original->Object().Components()) {
            if (!c->IsAlive())
                continue;
            if (c.get() == original)
                break;
            if (dynamic_cast<T*>(c.get()))
                ++rank;
        }
        for (const auto& c : target->Components()) {
            if (!c->IsAlive())
                continue;
            if (auto* t = dynamic_cast<T*>(c.get())) {
                if (rank == 0)
                    return t;
                --rank;
            }
        }
        return nullptr;
    }

    // The same for an object.
    static SceneObject* FindObject(SceneObject* original, const SceneObject& originalRoot,
                                   SceneObject& copyRoot);

    // Whether the component's object is `root` or lies below it.
    static bool IsInside(const Component& component, const SceneObject& root);

private:
    // The ranks among live siblings from `root` down to `object`; false when `object` is not in
    // the tree below `root`.
    static bool PathFrom(const SceneObject& root, const SceneObject& object, std::vector<int>& path);
    static SceneObject* Follow(SceneObject& root, const std::vector<int>& path);
};

} // namespace engine
