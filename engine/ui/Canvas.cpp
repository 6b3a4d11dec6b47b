/*
 * Works out how a canvas lies on the display and converts points and rectangles between canvas
 * units and pixels. Size, scale, pixel rectangle and conversions all come from CurrentMapping(),
 * which reads the display and the scaler afresh and caches nothing.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Display.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiTree.h"

#include <algorithm>

namespace engine {

Canvas& Canvas::Create(Scene& scene, std::string name, Vector2 referenceResolution)
{
    SceneObject& object = scene.CreateObject(std::move(name));
    object.AddComponent<LayoutRect>();
    auto* canvas = object.AddComponent<Canvas>();
    object.AddComponent<CanvasScaler>()->SetReferenceResolution(referenceResolution);
    return *canvas;
}

Canvas::Mapping Canvas::CurrentMapping() const
{
    Vector2 display = Display::Of(GetEngine()).Size();
    Mapping g;
    const auto* scaler = Object().GetComponent<CanvasScaler>();
    // Without an enabled scaler the scale keeps its default of 1, so the canvas size equals the
    // display's pixels.
    if (!scaler || !scaler->Enabled()) {
        g.size = display;
        return g;
    }
    Vector2 reference = scaler->ReferenceResolution();
    // Keeps a zero or negative reference from breaking the divisions below.
    reference.x = std::max(reference.x, 1.0f);
    reference.y = std::max(reference.y, 1.0f);
    // The smaller ratio lets the whole reference area fit. For 1080 x 1920 on a 1080 x 2400
    // display it is min(1, 1.25) = 1: Fit leaves bars of (2400 - 1920) / 2 = 240 pixels below and
    // above, while Expand makes the canvas 1080 x 2400 units.
    g.scale = std::min(display.x / reference.x, display.y / reference.y);
    if (scaler->ScaleMode() == CanvasScaler::Mode::Fit) {
        g.size = reference;
        g.origin = {(display.x - reference.x * g.scale) * 0.5f, (display.y - reference.y * g.scale) * 0.5f};
    } else {
        g.size = display / g.scale;
    }
    return g;
}

Vector2 Canvas::Size() const
{
    return CurrentMapping().size;
}

float Canvas::ScaleFactor() const
{
    return CurrentMapping().scale;
}

Rect Canvas::PixelRect() const
{
    Mapping g = CurrentMapping();
    return {g.origin.x, g.origin.y, g.size.x * g.scale, g.size.y * g.scale};
}

Vector2 Canvas::CanvasToScreen(Vector2 canvasPoint) const
{
    return CurrentMapping().ToScreen(canvasPoint);
}

Vector2 Canvas::ScreenToCanvas(Vector2 screenPoint) const
{
    return CurrentMapping().ToCanvas(screenPoint);
}

Rect Canvas::CanvasToScreen(const Rect& canvasRect) const
{
    return CurrentMapping().ToScreen(canvasRect);
}

void Canvas::Layout()
{
    UiTree::Layout(*this);
}

void Canvas::SetTextScale(float scale)
{
    m_TextScale = std::clamp(scale, 0.25f, 4.0f);
}

std::unique_ptr<Component> Canvas::Clone() const
{
    auto copy = std::make_unique<Canvas>();
    copy->m_SortOrder = m_SortOrder;
    copy->m_TextScale = m_TextScale;
    return copy;
}

} // namespace engine
