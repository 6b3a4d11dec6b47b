#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace engine {

bool Button::IsInteractableInHierarchy() const
{
    return m_Interactable && IsActiveAndEnabled() && CanvasGroup::InteractableInHierarchy(Object());
}

int Button::AddClickHandler(Handler handler)
{
    int id = m_NextHandlerId++;
    m_Handlers.emplace_back(id, std::move(handler));
    return id;
}

void Button::RemoveClickHandler(int id)
{
    std::erase_if(m_Handlers, [id](const auto& h) { return h.first == id; });
}

bool Button::Press()
{
    if (!IsInteractableInHierarchy())
        return false;
    // A copy, because a handler may change the list or destroy this button's object.
    auto handlers = m_Handlers;
    for (auto& [id, handler] : handlers)
        if (handler)
            handler();
    return true;
}

std::unique_ptr<Component> Button::Clone() const
{
    auto copy = std::make_unique<Button>();
    copy->m_Interactable = m_Interactable;
    return copy;
}

} // namespace engine
