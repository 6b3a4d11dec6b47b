/*
 * Converts points between screen, viewport and world space, and finds the camera a scene uses.
 * Viewport space is the middle step: screen to world and back each chain the two conversions that
 * meet there. The view is worked out anew at every conversion, so a change of display size or
 * camera setting counts from the next call.
 */
#include "engine/ui/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Display.h"

namespace engine {

Camera::View Camera::CurrentView() const
{
    Vector2 pixels = Display::Of(GetEngine()).Size();
    View view;
    view.pixels = pixels;
    view.depth = m_Position.z;
    // The pixel-aligned view ignores the position's x and y and the orthographic size; only the
    // position's z still counts, as the depth set above.
    if (m_PixelAligned) {
        view.min = {0.0f, 0.0f};
        view.size = pixels;
        return view;
    }
    // With the default size 960 on a 1080 x 1920 display the height is 1920 and the width 1920 *
    // 1080 / 1920 = 1080; a camera at x = 0, y = 0 then has its lower-left corner at (-540, -960).
    float height = 2.0f * m_OrthographicSize;
    float width = height * pixels.x / pixels.y;
    view.size = {width, height};
    view.min = {m_Position.x - width * 0.5f, m_Position.y - height * 0.5f};
    return view;
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const
{
    View view = CurrentView();
    // Depth is an offset from the camera's z: at the default z of -10, a viewport z of 10 lands on
    // world z 0.
    return {view.min.x + viewport.x * view.size.x, view.min.y + viewport.y * view.size.y,
            view.depth + viewport.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const
{
    View view = CurrentView();
    return {(world.x - view.min.x) / view.size.x, (world.y - view.min.y) / view.size.y, world.z - view.depth};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const
{
    View view = CurrentView();
    return {screen.x / view.pixels.x, screen.y / view.pixels.y, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const
{
    View view = CurrentView();
    return {viewport.x * view.pixels.x, viewport.y * view.pixels.y, viewport.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const
{
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const
{
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

namespace {

// The first active and enabled camera in the order Scene::FindComponents lists them, found without
// walking the rest of the scene: a frame asks for it more than once, and the camera is one of the
// first objects while a screen's UI holds hundreds.
Camera* FirstActiveCamera(const SceneObject& object)
{
    if (object.IsAlive())
        for (const auto& component : object.Components())
            if (component->IsAlive())
                if (auto* camera = dynamic_cast<Camera*>(component.get());
                    camera && camera->IsActiveAndEnabled())
                    return camera;
    // Depth first: the object's own components have been tried before its children, and the first
    // match ends the walk.
    for (const auto& child : object.Children())
        if (Camera* camera = FirstActiveCamera(*child))
            return camera;
    return nullptr;
}

} // namespace

Camera* Camera::Main(const Scene& scene)
{
    for (const auto& root : scene.Roots())
        if (Camera* camera = FirstActiveCamera(*root))
            return camera;
    return nullptr;
}

Camera* Camera::Main()
{
    Engine* engine = Engine::Current();
    return engine ? Main(engine->GetScene()) : nullptr;
}

std::unique_ptr<Component> Camera::Clone() const
{
    auto copy = std::make_unique<Camera>();
    copy->m_BackgroundColor = m_BackgroundColor;
    copy->m_PixelAligned = m_PixelAligned;
    copy->m_Position = m_Position;
    copy->m_OrthographicSize = m_OrthographicSize;
    return copy;
}

} // namespace engine
