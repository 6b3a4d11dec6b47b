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
    if (m_PixelAligned) {
        view.min = {0.0f, 0.0f};
        view.size = pixels;
        return view;
    }
    float height = 2.0f * m_OrthographicSize;
    float width = height * pixels.x / pixels.y;
    view.size = {width, height};
    view.min = {m_Position.x - width * 0.5f, m_Position.y - height * 0.5f};
    return view;
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const
{
    View view = CurrentView();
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

Camera* Camera::Main(const Scene& scene)
{
    for (Camera* camera : scene.FindComponents<Camera>())
        if (camera->IsActiveAndEnabled())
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
