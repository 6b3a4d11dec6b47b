#pragma once

namespace engine {
class Scene;
class SceneObject;
} // namespace engine

namespace app {

// Says in the log, once, when the first frame with the title showing has been drawn: how long
// after the start that was, and the start's steps. The title counts as showing from the first
// frame drawn with it at 5 % alpha or more; its fade starts at 0, and a frame at 1 % shows
// nothing a player could see.
class TitleSighting
{
public:
    explicit TitleSighting(engine::Scene& scene);
    // After a frame that was drawn (a frame only checked for changes is not one).
    void FrameDrawn();
    bool Seen() const { return m_Seen; }

    static constexpr float VisibleAlpha = 0.05f;

private:
    const engine::SceneObject* m_Title = nullptr;
    bool m_Seen = false;
};

} // namespace app
