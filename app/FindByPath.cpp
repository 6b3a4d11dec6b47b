/*
 * Resolves a path of names by narrowing a set of candidates: the objects matching one step are
 * where the search for the next step begins. Objects that are not alive are skipped with
 * everything below them, but inactive ones still match. The path is found only when exactly one
 * candidate is left.
 */
#include "app/FindByPath.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <vector>

namespace app {

namespace {

// Every object below `object` (not itself) whose name is `name`.
void Descendants(const engine::SceneObject& object, const std::string& name,
                 std::vector<engine::SceneObject*>& out)
{
    for (const auto& child : object.Children()) {
        if (!child->IsAlive())
            continue;
        if (child->Name() == name)
            out.push_back(child.get());
        Descendants(*child, name, out);
    }
}

// Empty steps are dropped, so "/A//B/" gives A and B, and "/" gives no steps.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            steps.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return steps;
}

} // namespace

engine::SceneObject* FindByPath(engine::Scene& scene, const std::string& path, std::string& error)
{
    std::vector<std::string> steps = SplitPath(path);
    if (steps.empty()) {
        error = "empty path";
        return nullptr;
    }
    std::vector<engine::SceneObject*> current;
    // The first step may match a root itself as well as anything below it.
    for (const auto& root : scene.Roots()) {
        if (!root->IsAlive())
            continue;
        if (root->Name() == steps[0])
            current.push_back(root.get());
        Descendants(*root, steps[0], current);
    }
    for (size_t i = 1; i < steps.size() && !current.empty(); ++i) {
        std::vector<engine::SceneObject*> next;
        for (engine::SceneObject* object : current)
            Descendants(*object, steps[i], next);
        // An object below two nested matches is found twice: with A inside A, "A/B" reaches the
        // same B from both. Left in, it would be reported as ambiguous. Sorting comes first
        // because std::unique removes only neighbours.
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        current = std::move(next);
    }
    if (current.empty()) {
        error = "no object at '" + path + "'";
        return nullptr;
    }
    if (current.size() > 1) {
        error = "'" + path + "' is ambiguous: " + std::to_string(current.size()) + " objects match (" +
                current[0]->Path() + ", " + current[1]->Path() + (current.size() > 2 ? ", ...)" : ")");
        return nullptr;
    }
    return current[0];
}

} // namespace app
