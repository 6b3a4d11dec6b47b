/*
 * Keeps a scroll position and a handle size, both within 0..1, and shows them through the handle's
 * vertical anchors. SetValue passes the value to the linked view, which writes it straight back
 * into m_Value, so the two don't call each other endlessly. The setters leave the handle alone; it
 * moves at the next Apply.
 */
#include "engine/ui/ScrollBar.h"

#include "engine/ui/CloneRedirect.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>

namespace engine {

void ScrollBar::SetValue(float value)
{
    m_Value = std::clamp(value, 0.0f, 1.0f);
    if (ScrollView* view = m_View.Get())
        view->SetVerticalPosition(m_Value);
}

void ScrollBar::SetHandleSize(float size)
{
    m_Size = std::clamp(size, 0.0f, 1.0f);
}

void ScrollBar::Apply()
{
    if (!m_Handle)
        return;
    // The handle travels over what its size leaves free: at size 0.25, value 1 gives anchors 0.75
    // to 1 and value 0 gives 0 to 0.25.
    float bottom = (1.0f - m_Size) * m_Value;
    m_Handle->SetAnchors({m_Handle->AnchorMin().x, bottom}, {m_Handle->AnchorMax().x, bottom + m_Size});
}

std::unique_ptr<Component> ScrollBar::Clone() const
{
    auto copy = std::make_unique<ScrollBar>();
    copy->m_Value = m_Value;
    copy->m_Size = m_Size;
    copy->m_Handle = m_Handle;
    copy->m_OriginalView = m_View.Get();
    return copy;
}

void ScrollBar::AfterClone(const SceneObject& originalRoot, SceneObject& copyRoot)
{
    m_Handle = CloneRedirect::Find(m_Handle, originalRoot, copyRoot);
    // The view's own AfterClone links the two when both are in the copy.
    m_OriginalView = nullptr;
}

} // namespace engine
