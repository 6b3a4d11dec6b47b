/*
 * Combines the groups on an object and its ancestors by walking the parent chain up to the root.
 * Nothing is cached, so each call sees the current values.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UiParts.h"

namespace engine {

float CanvasGroup::AlphaInHierarchy(const SceneObject& object)
{
    // Starts at 1, the result when no group is found; two nested groups at 0.5 give 0.25.
    float alpha = 1.0f;
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (auto* group = UiParts::Of(*o).group)
            alpha *= group->Alpha();
    return alpha;
}

bool CanvasGroup::InteractableInHierarchy(const SceneObject& object)
{
    // One refusing group settles it, so a group further down cannot switch its controls back on.
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (auto* group = UiParts::Of(*o).group; group && !group->Interactable())
            return false;
    return true;
}

bool CanvasGroup::BlocksInputInHierarchy(const SceneObject& object)
{
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (auto* group = UiParts::Of(*o).group; group && !group->BlocksInput())
            return false;
    return true;
}

std::unique_ptr<Component> CanvasGroup::Clone() const
{
    // A pending preparation request is not carried over to the copy.
    auto copy = std::make_unique<CanvasGroup>();
    copy->m_Alpha = m_Alpha;
    copy->m_Interactable = m_Interactable;
    copy->m_BlocksInput = m_BlocksInput;
    return copy;
}

} // namespace engine
