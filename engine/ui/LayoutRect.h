#pragma once

#include "engine/ui/Rect.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/Vector2.h"
#include "engine/ui/Vector3.h"

#include <memory>
#include <string>

namespace engine {

class Canvas;
class SceneObject;

// Places a UI object inside its parent's rectangle. The anchors are two points given as fractions
// of the parent's size (lower-left and upper-right); equal anchors pin the object to one point,
// spread anchors stretch it with the parent. The pivot is the point of the object itself, as
// fractions of its own size, that the anchored position places and that sizes grow from.
//
// Stored are the anchored position (the pivot relative to the anchor point the pivot selects)
// and the size delta (the size minus the span between the anchors). The edge offsets follow
// from them: the lower-left offset is the lower-left corner relative to the lower-left anchor,
// the upper-right offset the upper-right corner relative to the upper-right anchor. Writing one
// offset moves only its own two edges; the opposite corner stays where it is.
//
// Every UI object needs one of these: the other UI components place themselves by it, and
// objects without one are neither drawn nor tapped. The parent rectangle is that of the nearest
// ancestor with a layout rectangle; an object with a Canvas covers the whole canvas.
class LayoutRect : public UiComponent
{
public:
    Kind UiKind() const override { return Kind::LayoutRect; }

    // A child object of `parent` with a layout rectangle.
    static LayoutRect& Create(SceneObject& parent, std::string name);

    Vector2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vector2 anchor) { m_AnchorMin = anchor; }
    Vector2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vector2 anchor) { m_AnchorMax = anchor; }
    void SetAnchors(Vector2 min, Vector2 max)
    {
        m_AnchorMin = min;
        m_AnchorMax = max;
    }
    Vector2 Pivot() const { return m_Pivot; }
    void SetPivot(Vector2 pivot) { m_Pivot = pivot; }

    Vector2 AnchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(Vector2 position) { m_AnchoredPosition = position; }
    void SetAnchoredX(float x) { m_AnchoredPosition.x = x; }
    void SetAnchoredY(float y) { m_AnchoredPosition.y = y; }
    Vector2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vector2 sizeDelta) { m_SizeDelta = sizeDelta; }

    // Lower-left corner relative to the lower-left anchor.
    Vector2 OffsetMin() const { return m_AnchoredPosition - m_SizeDelta.Scale(m_Pivot); }
    // Upper-right corner relative to the upper-right anchor.
    Vector2 OffsetMax() const
    {
        return m_AnchoredPosition + m_SizeDelta.Scale(Vector2{1.0f, 1.0f} - m_Pivot);
    }
    // Moves the left and bottom edges; the right and top edges stay.
    void SetOffsetMin(Vector2 offset);
    // Moves the right and top edges; the left and bottom edges stay.
    void SetOffsetMax(Vector2 offset);

    // This rectangle placed in a parent rectangle (both in canvas units).
    Rect PlaceIn(const Rect& parent) const;
    // The rectangle of the parent as this one is placed in it: the nearest ancestor with a
    // layout rectangle, or the whole canvas (the display, when there is no canvas at all).
    Rect ParentCanvasRect() const;
    // In canvas units, from the canvas's lower-left corner.
    Rect CanvasRect() const;
    // In pixels, from the display's lower-left corner.
    Rect ScreenRect() const;
    Vector2 Size() const { return CanvasRect().Size(); }
    // Sets the size (canvas units) along one or both axes, growing from the pivot.
    void SetSize(Vector2 size);
    void SetWidth(float width);
    void SetHeight(float height);

    // The pivot's position in world units. The UI's world is the display's pixel space (x, y)
    // with the depth kept beside it, so that world positions move UI objects on screen one unit
    // per pixel.
    Vector3 WorldPosition() const;
    void SetWorldPosition(Vector3 position);

    // The canvas this rectangle belongs to (its own, if it is a canvas), or null.
    Canvas* FindCanvas() const;
    // The nearest layout rectangle above this one, or null.
    LayoutRect* ParentRect() const;

    std::unique_ptr<Component> Clone() const override;

private:
    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_AnchoredPosition{};
    Vector2 m_SizeDelta{100.0f, 100.0f};
    float m_Depth = 0.0f;
};

} // namespace engine
