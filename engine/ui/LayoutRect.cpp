/*
 * Turns anchors, pivot, anchored position and size delta into rectangles in canvas or pixel space,
 * and back. CanvasRect and ParentCanvasRect call each other up the object tree until an object
 * with a Canvas, or one with no layout rectangle above it, ends the climb. Nothing is cached, so
 * each query sees the ancestors as they are now. SetSize, SetWidth, SetHeight and SetWorldPosition
 * solve against that state once and store the result, so set anchors, pivot and ancestors first.
 */
#include "engine/ui/LayoutRect.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Display.h"

namespace engine {

LayoutRect& LayoutRect::Create(SceneObject& parent, std::string name)
{
    return *parent.CreateChild(std::move(name)).AddComponent<LayoutRect>();
}

void LayoutRect::SetOffsetMin(Vector2 offset)
{
    // With pivot 0.5, position 0 and size delta 100, the offsets are -50 and 50. Setting -30 gives
    // delta 20, size delta 80 and position 10, so the upper offset is still 10 + 40 = 50.
    Vector2 delta = offset - OffsetMin();
    m_SizeDelta -= delta;
    m_AnchoredPosition += delta.Scale(Vector2{1.0f, 1.0f} - m_Pivot);
}

void LayoutRect::SetOffsetMax(Vector2 offset)
{
    Vector2 delta = offset - OffsetMax();
    m_SizeDelta += delta;
    m_AnchoredPosition += delta.Scale(m_Pivot);
}

Rect LayoutRect::PlaceIn(const Rect& parent) const
{
    Vector2 min = parent.Min() + parent.Size().Scale(m_AnchorMin) + OffsetMin();
    Vector2 max = parent.Min() + parent.Size().Scale(m_AnchorMax) + OffsetMax();
    return Rect::FromCorners(min, max);
}

LayoutRect* LayoutRect::ParentRect() const
{
    for (SceneObject* o = Object().Parent(); o; o = o->Parent())
        if (auto* rect = o->GetComponent<LayoutRect>())
            return rect;
    return nullptr;
}

Canvas* LayoutRect::FindCanvas() const
{
    return Object().GetComponentInParent<Canvas>();
}

Rect LayoutRect::ParentCanvasRect() const
{
    if (LayoutRect* parent = ParentRect())
        return parent->CanvasRect();
    // Reached only when no ancestor has a layout rectangle.
    if (Canvas* canvas = FindCanvas())
        return {0.0f, 0.0f, canvas->Size().x, canvas->Size().y};
    Vector2 display = Display::Of(GetEngine()).Size();
    return {0.0f, 0.0f, display.x, display.y};
}

Rect LayoutRect::CanvasRect() const
{
    // A canvas object ignores its own anchors and offsets; this also ends the recursion.
    if (auto* canvas = Object().GetComponent<Canvas>()) {
        Vector2 size = canvas->Size();
        return {0.0f, 0.0f, size.x, size.y};
    }
    return PlaceIn(ParentCanvasRect());
}

Rect LayoutRect::ScreenRect() const
{
    Rect rect = CanvasRect();
    if (Canvas* canvas = FindCanvas())
        return canvas->CanvasToScreen(rect);
    return rect;
}

void LayoutRect::SetSize(Vector2 size)
{
    Vector2 parent = ParentCanvasRect().Size();
    // Subtracts the span between the anchors: in a parent 400 wide with anchors at 0.25 and 0.75,
    // a width of 150 is stored as -50.
    m_SizeDelta = size - parent.Scale(m_AnchorMax - m_AnchorMin);
}

void LayoutRect::SetWidth(float width)
{
    m_SizeDelta.x = width - ParentCanvasRect().width * (m_AnchorMax.x - m_AnchorMin.x);
}

void LayoutRect::SetHeight(float height)
{
    m_SizeDelta.y = height - ParentCanvasRect().height * (m_AnchorMax.y - m_AnchorMin.y);
}

Vector3 LayoutRect::WorldPosition() const
{
    Rect rect = CanvasRect();
    Vector2 pivot = rect.Min() + rect.Size().Scale(m_Pivot);
    if (Canvas* canvas = FindCanvas())
        pivot = canvas->CanvasToScreen(pivot);
    return {pivot.x, pivot.y, m_Depth};
}

void LayoutRect::SetWorldPosition(Vector3 position)
{
    Vector3 current = WorldPosition();
    float scale = 1.0f;
    if (Canvas* canvas = FindCanvas())
        scale = canvas->ScaleFactor();
    // The difference is in pixels but the anchored position is in canvas units: at scale 2, a move
    // of 30 pixels adds 15.
    m_AnchoredPosition += Vector2{position.x - current.x, position.y - current.y} / scale;
    m_Depth = position.z;
}

std::unique_ptr<Component> LayoutRect::Clone() const
{
    auto copy = std::make_unique<LayoutRect>();
    copy->m_AnchorMin = m_AnchorMin;
    copy->m_AnchorMax = m_AnchorMax;
    copy->m_Pivot = m_Pivot;
    copy->m_AnchoredPosition = m_AnchoredPosition;
    copy->m_SizeDelta = m_SizeDelta;
    copy->m_Depth = m_Depth;
    return copy;
}

} // namespace engine
