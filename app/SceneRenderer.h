#pragma once

namespace engine {
class Scene;
class Renderer;
class TestAdsNetwork;
} // namespace engine

namespace app {

// Draws a frame: the camera's background, every canvas of the scene back to front with its
// groups' alpha, then what the test ad network has on screen over everything.
class SceneRenderer
{
public:
    static void Draw(engine::Scene& scene, engine::Renderer& renderer, const engine::TestAdsNetwork* ads);
};

} // namespace app
