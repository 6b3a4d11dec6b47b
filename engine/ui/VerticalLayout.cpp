/*
 * Stacks child rectangles by moving a cursor down from the top edge, then gives the object's own
 * rectangle the resulting height. It reads the children's heights, so they must be laid out first.
 */
#include "engine/ui/VerticalLayout.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiParts.h"

namespace engine {

void VerticalLayout::Apply()
{
    float cursor = m_PaddingTop;
    int placed = 0;
    for (const auto& child : Object().Children()) {
        if (!child->IsAlive() || !child->Active())
            continue;
        LayoutRect* rect = UiParts::Of(*child).rect;
        if (!rect)
            continue;
        // A child stretched vertically has no height of its own; it keeps the one it has now.
        float height = rect->AnchorMin().y == rect->AnchorMax().y ? rect->SizeDelta().y : rect->Size().y;
        // Spacing goes only between placed children. With top padding 10, spacing 5 and heights 20
        // and 30, the children start at 10 and 35 and the cursor ends at 65.
        if (placed > 0)
            cursor += m_Spacing;

        Vector2 anchorMin = rect->AnchorMin();
        Vector2 anchorMax = rect->AnchorMax();
        if (m_ControlChildWidth) {
            anchorMin.x = 0.0f;
            anchorMax.x = 1.0f;
        }
        anchorMin.y = 1.0f;
        anchorMax.y = 1.0f;
        // Read before the anchors change, so that without width control the horizontal offsets
        // written back are the earlier ones.
        Vector2 offsetMin = rect->OffsetMin();
        Vector2 offsetMax = rect->OffsetMax();
        rect->SetAnchors(anchorMin, anchorMax);
        if (m_ControlChildWidth) {
            offsetMin.x = m_PaddingLeft;
            offsetMax.x = -m_PaddingRight;
        }
        // Both anchors lie on the top edge and y points up, hence the minus: cursor 35 and height
        // 30 give -35 and -65.
        offsetMax.y = -cursor;
        offsetMin.y = -cursor - height;
        rect->SetOffsetMin(offsetMin);
        rect->SetOffsetMax(offsetMax);

        cursor += height;
        ++placed;
    }
    // With no child placed, the height is the sum of the top and bottom paddings.
    if (m_FitHeight)
        if (auto* own = Object().GetComponent<LayoutRect>())
            own->SetHeight(cursor + m_PaddingBottom);
}

// Copies the settings one by one; a setting added to the class but not here would return to its
// default in clones.
std::unique_ptr<Component> VerticalLayout::Clone() const
{
    auto copy = std::make_unique<VerticalLayout>();
    copy->m_Spacing = m_Spacing;
    copy->m_PaddingTop = m_PaddingTop;
    copy->m_PaddingBottom = m_PaddingBottom;
    copy->m_PaddingLeft = m_PaddingLeft;
    copy->m_PaddingRight = m_PaddingRight;
    copy->m_ControlChildWidth = m_ControlChildWidth;
    copy->m_FitHeight = m_FitHeight;
    return copy;
}

} // namespace engine
