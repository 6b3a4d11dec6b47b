#pragma once

#include <string>
#include <vector>

namespace engine {
class Button;
class LayoutRect;
class Scene;
class SceneObject;
} // namespace engine

namespace app {

// The keyboard's focus: one of the controls that a tap would press right now, marked by a ring
// drawn over everything, moved in reading order (top to bottom, then left to right) and pressed
// with Enter through the same hit test as a tap. In a scrolled list the focus scrolls it to reach
// the rows beyond its edge. The focus is held by path, so rows rebuilt between shows do not leave
// it dangling; a control that can no longer be pressed loses it.
class FocusRing
{
public:
    // Makes the ring's object under `canvasRoot`; call it after every screen so it lies in front.
    void Build(engine::SceneObject& canvasRoot);
    // Moves the focus `step` controls on (+1 next, -1 previous); the first move focuses the first
    // (or the last) control. False when no control can be pressed.
    bool Move(engine::Scene& scene, int step);
    // Presses the focused control when a tap would press it now.
    bool Activate(engine::Scene& scene);
    // Forgets the focus (the mouse took over) and hides the ring.
    void Clear();
    // Puts the ring over the focused control, or drops the focus when it cannot be pressed now.
    void Update(engine::Scene& scene);

    // The focused control's object, or null.
    engine::SceneObject* Focused(engine::Scene& scene) const;

private:
    std::vector<engine::Button*> Controls(engine::Scene& scene) const;
    bool Pressable(engine::Scene& scene, engine::Button& button) const;

    engine::LayoutRect* m_Ring = nullptr;
    std::string m_Focused; // the control's object path
};

} // namespace app
