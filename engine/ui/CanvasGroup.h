#pragma once

#include "engine/ui/UiComponent.h"

#include <memory>

namespace engine {

class SceneObject;

// Groups a subtree for fading and input. Its alpha multiplies down the tree with the alphas of
// the groups above. Not interactable switches off every control below it. Blocking input makes
// the group's rectangle catch taps, so they do not reach what lies beneath; a group that does not
// block lets taps through everywhere below it, its controls included.
//
// A screen is hidden (alpha 0, not interactable, not blocking), fading in (blocking, not yet
// interactable), shown (all three on) or fading out (not interactable, still blocking) by these
// three values alone. Alpha plays no part in tapping: a blocking group catches taps at alpha 0.
// A disabled group has no effect at all.
class CanvasGroup : public UiComponent
{
public:
    Kind UiKind() const override { return Kind::CanvasGroup; }

    float Alpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { m_Alpha = alpha; }
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    bool BlocksInput() const { return m_BlocksInput; }
    void SetBlocksInput(bool blocks) { m_BlocksInput = blocks; }

    // Asks the drawer to get what lies below ready while the group is still invisible: texts laid
    // out and rasterised, pictures and shapes rasterised, a few a frame, so that its first visible
    // frame only draws. The request ends when everything below is ready or the group shows.
    void RequestPreparation() { m_PreparationRequested = true; }
    bool PreparationRequested() const { return m_PreparationRequested; }
    void EndPreparation() { m_PreparationRequested = false; }

    // The product of the alphas of every enabled group on the object and above it.
    static float AlphaInHierarchy(const SceneObject& object);
    // False when any enabled group on the object or above it is not interactable.
    static bool InteractableInHierarchy(const SceneObject& object);
    // False when any enabled group on the object or above it does not block input.
    static bool BlocksInputInHierarchy(const SceneObject& object);

    std::unique_ptr<Component> Clone() const override;

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksInput = true;
    bool m_PreparationRequested = false;
};

} // namespace engine
