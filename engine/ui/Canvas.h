#pragma once

#include "engine/ui/Rect.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/Vector2.h"

#include <memory>
#include <string>

namespace engine {

class Scene;
class SceneObject;

// The root of a UI tree, drawn over the whole display. Its object's layout rectangle is the
// canvas itself: it covers the canvas size whatever its anchors, and its pivot is the point the
// canvas's local coordinates are measured from. Canvas units are the layout units of every
// rectangle below; a CanvasScaler on the same object maps them to pixels (without one, one unit
// is one pixel). Canvases with a higher sort order are drawn over, and tapped before, lower ones;
// equal orders go by scene order, later in front.
class Canvas : public UiComponent
{
public:
    Kind UiKind() const override { return Kind::Canvas; }

    // A root object with a layout rectangle, a canvas and a scaler at the reference resolution.
    static Canvas& Create(Scene& scene, std::string name, Vector2 referenceResolution = {1080.0f, 1920.0f});

    int SortOrder() const { return m_SortOrder; }
    void SetSortOrder(int order) { m_SortOrder = order; }
    // Multiplies the font size of every label of the canvas when it is drawn. Above 1 every
    // label is also shrunk to fit its rectangle, so that larger text never spills out of the
    // layout made for the normal size. At most 4, at least 0.25.
    float TextScale() const { return m_TextScale; }
    void SetTextScale(float scale);

    // Width and height in canvas units.
    Vector2 Size() const;
    // Pixels per canvas unit.
    float ScaleFactor() const;
    // Where the canvas lies on the display, in pixels.
    Rect PixelRect() const;

    Vector2 CanvasToScreen(Vector2 canvasPoint) const;
    Vector2 ScreenToCanvas(Vector2 screenPoint) const;
    Rect CanvasToScreen(const Rect& canvasRect) const;

    // Applies the vertical layouts and scroll views below this canvas, so that every rectangle
    // is where it will be drawn and tapped. Tapping and drawing call this themselves.
    void Layout();

    // The canvas-to-pixel mapping as it stands now; walks over many elements take it once.
    struct Mapping
    {
        Vector2 size;       // canvas units
        float scale = 1.0f; // pixels per canvas unit
        Vector2 origin;     // pixel position of the canvas's lower-left corner

        Vector2 ToScreen(Vector2 p) const { return origin + p * scale; }
        Rect ToScreen(const Rect& r) const
        {
            return {origin.x + r.x * scale, origin.y + r.y * scale, r.width * scale, r.height * scale};
        }
        Vector2 ToCanvas(Vector2 p) const { return (p - origin) / scale; }
    };
    Mapping CurrentMapping() const;

    std::unique_ptr<Component> Clone() const override;

private:
    int m_SortOrder = 0;
    float m_TextScale = 1.0f;
};

} // namespace engine
