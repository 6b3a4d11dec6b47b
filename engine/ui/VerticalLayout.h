#pragma once

#include "engine/ui/UiComponent.h"

#include <memory>

namespace engine {

// Stacks the active children of its object from the top down, in sibling order, each keeping its
// own height; with child width control on, each child spans the width between the side paddings.
// With height fitting on, the object's own height becomes the height of the stack. This is the
// list container that rows copied from a template go into.
class VerticalLayout : public UiComponent
{
public:
    Kind UiKind() const override { return Kind::VerticalLayout; }

    float Spacing() const { return m_Spacing; }
    void SetSpacing(float spacing) { m_Spacing = spacing; }
    float PaddingTop() const { return m_PaddingTop; }
    float PaddingBottom() const { return m_PaddingBottom; }
    float PaddingLeft() const { return m_PaddingLeft; }
    float PaddingRight() const { return m_PaddingRight; }
    void SetPadding(float left, float right, float top, float bottom)
    {
        m_PaddingLeft = left;
        m_PaddingRight = right;
        m_PaddingTop = top;
        m_PaddingBottom = bottom;
    }
    bool ControlChildWidth() const { return m_ControlChildWidth; }
    void SetControlChildWidth(bool control) { m_ControlChildWidth = control; }
    bool FitHeight() const { return m_FitHeight; }
    void SetFitHeight(bool fit) { m_FitHeight = fit; }

    // Places the children and fits the height; the layout pass calls this, children first.
    void Apply();

    std::unique_ptr<Component> Clone() const override;

private:
    float m_Spacing = 0.0f;
    float m_PaddingTop = 0.0f;
    float m_PaddingBottom = 0.0f;
    float m_PaddingLeft = 0.0f;
    float m_PaddingRight = 0.0f;
    bool m_ControlChildWidth = true;
    bool m_FitHeight = true;
};

} // namespace engine
