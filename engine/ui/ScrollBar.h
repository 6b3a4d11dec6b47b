#pragma once

#include "engine/core/WeakRef.h"
#include "engine/ui/UiComponent.h"

#include <memory>

namespace engine {

class LayoutRect;
class ScrollView;

// A vertical scroll bar. Its value runs from 0 (the bottom of the content) to 1 (the top), so 1
// shows the first rows. Its size is the visible share of the content (0..1); its handle, a child
// rectangle, is placed by its anchors to show both. Linked to a scroll view (ScrollView::
// SetScrollBar), the bar and the view follow each other.
class ScrollBar : public UiComponent
{
public:
    Kind UiKind() const override { return Kind::ScrollBar; }

    float Value() const { return m_Value; }
    // Clamped to 0..1; moves the linked view.
    void SetValue(float value);
    float HandleSize() const { return m_Size; }
    void SetHandleSize(float size);

    LayoutRect* Handle() const { return m_Handle; }
    void SetHandle(LayoutRect* handle) { m_Handle = handle; }
    ScrollView* View() const { return m_View.Get(); }

    // Places the handle; the layout pass calls this.
    void Apply();

    std::unique_ptr<Component> Clone() const override;
    void AfterClone(const SceneObject& originalRoot, SceneObject& copyRoot) override;

private:
    friend class ScrollView;

    float m_Value = 1.0f;
    float m_Size = 1.0f;
    LayoutRect* m_Handle = nullptr;
    WeakRef<ScrollView> m_View;
    // Set on a copy until AfterClone redirects the link.
    ScrollView* m_OriginalView = nullptr;
};

} // namespace engine
