#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Color.h"

namespace engine {
class Camera;
}

namespace Quillmere::Interface {

// Tweens the camera's background between the title colour and the colour behind every other
// screen. A new change stops the one in progress where it is and continues from there.
class CameraInterface : public engine::Component
{
public:
    void ColorWelcome();
    void ColorGameplay();

    engine::Camera* Camera() const { return m_Camera; }
    void SetCamera(engine::Camera* camera) { m_Camera = camera; }
    void SetDuration(float duration) { m_Duration = duration; }
    void SetEase(engine::Ease ease) { m_Ease = ease; }
    engine::Color WelcomeColor() const { return m_WelcomeColor; }
    void SetWelcomeColor(engine::Color color) { m_WelcomeColor = color; }
    engine::Color GameplayColor() const { return m_GameplayColor; }
    void SetGameplayColor(engine::Color color) { m_GameplayColor = color; }

private:
    void Color(engine::Color color);

    engine::Camera* m_Camera = nullptr;
    float m_Duration = 0.5f;
    engine::Ease m_Ease = engine::Ease::InOutSine;
    engine::Color m_WelcomeColor{0.114f, 0.106f, 0.180f, 1.0f};
    engine::Color m_GameplayColor{0.173f, 0.161f, 0.278f, 1.0f};
    engine::Tween tween;
};

} // namespace Quillmere::Interface
