#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {
class Scene;
class SceneObject;
} // namespace engine

namespace app {

// The keyboard as a second pair of hands: a key press is a tap on the first of its bound
// controls that a tap at its centre would click right now, so a key obeys the same fading,
// blocking and interactable rules as the mouse and never reaches a screen that is not in front.
class KeyBindings
{
public:
    // Binds a control (by object path) to a key; earlier bindings of the key are tried first.
    void Bind(const std::string& key, const std::string& path);
    // Presses the key; false when none of its controls would take a tap now.
    bool Press(engine::Scene& scene, const std::string& key) const;

private:
    std::map<std::string, std::vector<std::string>> m_Bindings;
};

} // namespace app
