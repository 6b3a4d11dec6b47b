/*
 * Finds an object's counterpart in a copied tree by position, not by name. PathFrom() records the
 * ranks from the root down to the object, and Follow() walks the same ranks in the copy.
 */
#include "engine/ui/CloneRedirect.h"

#include <algorithm>

namespace engine {

bool CloneRedirect::PathFrom(const SceneObject& root, const SceneObject& object, std::vector<int>& path)
{
    path.clear();
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        // Tested before a rank is added, so the root itself gives an empty path, which Follow()
        // resolves to the copy's root.
        if (o == &root) {
            std::reverse(path.begin(), path.end());
            return true;
        }
        const SceneObject* parent = o->Parent();
        if (!parent)
            return false;
        // Only live children are copied, so ranks count live siblings.
        int rank = 0;
        for (const auto& sibling : parent->Children()) {
            if (sibling.get() == o)
                break;
            if (sibling->IsAlive())
                ++rank;
        }
        // Ranks are gathered from the object upwards, hence the reversal at the root: the second
        // live child of the root's first live child pushes 1, then 0, and ends as {0, 1}.
        path.push_back(rank);
    }
    return false;
}

SceneObject* CloneRedirect::Follow(SceneObject& root, const std::vector<int>& path)
{
    SceneObject* current = &root;
    for (int rank : path) {
        SceneObject* next = nullptr;
        for (const auto& child : current->Children()) {
            if (!child->IsAlive())
                continue;
            // Counts down on the loop's own copy of the rank, leaving the path unchanged.
            if (rank-- == 0) {
                next = child.get();
                break;
            }
        }
        if (!next)
            return nullptr;
        current = next;
    }
    return current;
}

SceneObject* CloneRedirect::FindObject(SceneObject* original, const SceneObject& originalRoot,
                                       SceneObject& copyRoot)
{
    if (!original)
        return nullptr;
    std::vector<int> path;
    if (!PathFrom(originalRoot, *original, path))
        return original;
    return Follow(copyRoot, path);
}

bool CloneRedirect::IsInside(const Component& component, const SceneObject& root)
{
    for (const SceneObject* o = &component.Object(); o; o = o->Parent())
        if (o == &root)
            return true;
    return false;
}

} // namespace engine
