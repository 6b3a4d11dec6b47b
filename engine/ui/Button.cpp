/*
 * Decides whether a button reacts and emits its clicks; Press asks IsInteractableInHierarchy
 * first, so the flag, the active state or a canvas group can each block the signal.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractableInHierarchy() const
{
    return m_Interactable && IsActiveAndEnabled() && CanvasGroup::InteractableInHierarchy(Object());
}

bool Button::Press()
{
    if (!IsInteractableInHierarchy())
        return false;
    m_OnClick.Emit();
    return true;
}

std::unique_ptr<Component> Button::Clone() const
{
    auto copy = std::make_unique<Button>();
    copy->m_Interactable = m_Interactable;
    return copy;
}

} // namespace engine
