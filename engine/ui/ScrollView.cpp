/*
 * Slides a content rectangle inside a viewport according to a position from 0 to 1, and keeps a
 * linked scroll bar in step. Setters change only the stored position; Apply turns it into a
 * placement, from the sizes current at that moment. View and bar refer to each other weakly, and
 * SetScrollBar and OnDestroyed keep both ends of the link in order.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CloneRedirect.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollBar.h"

#include <algorithm>

namespace engine {

ScrollBar* ScrollView::Bar() const
{
    return m_Bar.Get();
}

void ScrollView::SetScrollBar(ScrollBar* bar)
{
    if (ScrollBar* old = m_Bar.Get(); old && old != bar)
        old->m_View.Reset();
    // A null bar leaves an empty reference. On linking, the view's position wins and overwrites
    // the bar's value.
    m_Bar = bar ? bar->RefAs(bar) : WeakRef<ScrollBar>{};
    if (bar) {
        bar->m_View = RefAs(this);
        bar->m_Value = m_Position;
    }
}

void ScrollView::SetVerticalPosition(float position)
{
    m_Position = std::clamp(position, 0.0f, 1.0f);
    // Writes the field directly, because the bar's SetValue would call back into this method.
    if (ScrollBar* bar = m_Bar.Get())
        bar->m_Value = m_Position;
}

float ScrollView::Overflow() const
{
    if (!m_Content)
        return 0.0f;
    return std::max(0.0f, m_Content->Size().y - Object().GetComponent<LayoutRect>()->Size().y);
}

void ScrollView::ScrollBy(float distance)
{
    float overflow = Overflow();
    // Content that fits has nothing to scroll, and the return also avoids dividing by zero. With
    // an overflow of 200, a distance of 50 changes the position by 0.25.
    if (overflow <= 0.0f)
        return;
    SetVerticalPosition(m_Position + distance / overflow);
}

void ScrollView::Apply()
{
    auto* viewport = Object().GetComponent<LayoutRect>();
    if (!m_Content || !viewport)
        return;
    Rect view = viewport->CanvasRect();
    Rect content = m_Content->CanvasRect();
    float overflow = std::max(0.0f, content.height - view.height);
    // Position 1 puts the content's top at the viewport's top; lower positions lift the content
    // so that its lower part comes into view.
    float wantedTop = view.Top() + (1.0f - m_Position) * overflow;
    // Shifting by the difference from the current top works for any anchors and pivot, and changes
    // nothing when the content is already in place.
    m_Content->SetAnchoredY(m_Content->AnchoredPosition().y + (wantedTop - content.Top()));
    if (ScrollBar* bar = m_Bar.Get()) {
        // A viewport of 300 over content of 1200 gives a handle of 0.25; empty content gives a
        // full-length one.
        bar->SetHandleSize(content.height > 0.0f ? std::min(1.0f, view.height / content.height) : 1.0f);
        bar->Apply();
    }
}

void ScrollView::OnDestroyed()
{
    // The bar may have been linked to another view since, and that link must survive.
    if (ScrollBar* bar = m_Bar.Get(); bar && bar->View() == this)
        bar->m_View.Reset();
}

std::unique_ptr<Component> ScrollView::Clone() const
{
    auto copy = std::make_unique<ScrollView>();
    copy->m_Content = m_Content;
    copy->m_Position = m_Position;
    // Only remembered here: the copy has no linked bar until AfterClone has run.
    copy->m_OriginalBar = m_Bar.Get();
    return copy;
}

void ScrollView::AfterClone(const SceneObject& originalRoot, SceneObject& copyRoot)
{
    m_Content = CloneRedirect::Find(m_Content, originalRoot, copyRoot);
    ScrollBar* bar = CloneRedirect::Find(m_OriginalBar, originalRoot, copyRoot);
    m_OriginalBar = nullptr;
    // A bar outside the template stays linked to the original view only.
    if (bar && CloneRedirect::IsInside(*bar, copyRoot))
        SetScrollBar(bar);
}

} // namespace engine
