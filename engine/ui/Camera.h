#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Color.h"
#include "engine/ui/Vector2.h"
#include "engine/ui/Vector3.h"

#include <memory>

namespace engine {

class Scene;

// The camera that clears the display with its background colour before the canvases are drawn
// (the bars around a letterboxed canvas show it too), and converts between three spaces:
// screen points (pixels from the display's lower-left corner, plus a depth in world units in front
// of the camera), world points, and viewport points (0..1 across the camera's view from left to
// right and bottom to top, plus the same depth).
//
// The projection is orthographic. A pixel-aligned camera (the default) looks at the display's
// pixels: one world unit is one pixel and world (0, 0) is the lower-left corner, the same world
// the UI's world positions live in. Otherwise the view is centred on the camera's position and
// is twice the orthographic size high, as wide as the display's proportions make it.
class Camera : public Component
{
public:
    engine::Color BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(engine::Color color) { m_BackgroundColor = color; }

    bool PixelAligned() const { return m_PixelAligned; }
    void SetPixelAligned(bool aligned) { m_PixelAligned = aligned; }
    Vector3 Position() const { return m_Position; }
    void SetPosition(Vector3 position) { m_Position = position; }
    float OrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // The first live, enabled camera of the current scene (or of `scene`), or null.
    static Camera* Main();
    static Camera* Main(const Scene& scene);

    std::unique_ptr<Component> Clone() const override;

private:
    struct View
    {
        Vector2 min;  // world position of the viewport's lower-left corner
        Vector2 size; // world size of the view
        float depth;  // world depth of the camera
        Vector2 pixels;
    };
    View CurrentView() const;

    engine::Color m_BackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_PixelAligned = true;
    Vector3 m_Position{0.0f, 0.0f, -10.0f};
    float m_OrthographicSize = 960.0f;
};

} // namespace engine
