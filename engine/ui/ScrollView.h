#pragma once

#include "engine/core/WeakRef.h"
#include "engine/ui/UiComponent.h"

#include <memory>

namespace engine {

class LayoutRect;
class ScrollBar;

// A vertically scrolled area: this object's rectangle is the viewport, the content rectangle (a
// child, usually with a VerticalLayout that fits its height to its rows) slides inside it. The
// position runs from 0 (the bottom of the content at the bottom of the viewport) to 1 (the top of
// the content at the top of the viewport). Content outside the viewport is neither drawn nor
// tapped. Content shorter than the viewport stays at the top.
class ScrollView : public UiComponent
{
public:
    Kind UiKind() const override { return Kind::ScrollView; }

    LayoutRect* Content() const { return m_Content; }
    void SetContent(LayoutRect* content) { m_Content = content; }
    ScrollBar* Bar() const;
    // Links a scroll bar both ways; null unlinks.
    void SetScrollBar(ScrollBar* bar);

    float VerticalPosition() const { return m_Position; }
    // Clamped to 0..1; the linked bar follows.
    void SetVerticalPosition(float position);
    // Scrolls by a distance in canvas units; positive moves towards the top.
    void ScrollBy(float distance);

    // Places the content and sizes the bar's handle; the layout pass calls this.
    void Apply();

    std::unique_ptr<Component> Clone() const override;
    void AfterClone(const SceneObject& originalRoot, SceneObject& copyRoot) override;

protected:
    void OnDestroyed() override;

private:
    float Overflow() const;

    LayoutRect* m_Content = nullptr;
    WeakRef<ScrollBar> m_Bar;
    float m_Position = 1.0f;
    ScrollBar* m_OriginalBar = nullptr;
};

} // namespace engine
