#pragma once

#include <string>

namespace engine {
class Scene;
class SceneObject;
} // namespace engine

namespace app {

// The object at a PATH of `/`-separated names, each step matching a descendant at any depth of
// the previous one; null with `error` set when nothing or more than one object matches.
engine::SceneObject* FindByPath(engine::Scene& scene, const std::string& path, std::string& error);

} // namespace app
