#pragma once

namespace engine {
class CanvasRenderer;
class Scene;
class TestAdsNetwork;
} // namespace engine

namespace app {

// Draws a frame of the scene on the page's canvas: the camera's background, every canvas back to
// front with its groups' alpha, then the test ad network's banner and full-screen ads over
// everything, in the same places and colours as the desktop frame.
class SceneDrawer
{
public:
    static void Draw(engine::Scene& scene, engine::CanvasRenderer& renderer,
                     const engine::TestAdsNetwork* ads, int width, int height);
};

} // namespace app
