#pragma once

#include <vector>

namespace engine {
class Scene;
class SceneObject;
class Button;
class Camera;
class Canvas;
} // namespace engine

namespace Quillmere::Library {
class Database;
}
namespace Quillmere::Interface {
class TextTarget;
}

namespace app {

// What the program and the automation driver need to reach after the scene is built.
struct SceneRefs
{
    engine::Canvas* canvas = nullptr;
    engine::Camera* camera = nullptr;
    // What takes typed text (the party's names).
    std::vector<Quillmere::Interface::TextTarget*> textTargets;
};

// Lays out every screen of the game on one portrait canvas (1080 × 1920 canvas units), adds the
// managers, and wires the controls. Objects are named after the fields that refer to them, under
// an object named after the screen's class (GameplayInterface/TopButton).
class SceneBuilder
{
public:
    static SceneRefs Build(engine::Scene& scene, Quillmere::Library::Database* database);
};

} // namespace app
