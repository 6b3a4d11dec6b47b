/*
 * Fades the camera's background to one of two set colours, with both public calls sharing one
 * tween so that two fades never compete.
 */
#include "game/Interface/CameraInterface.h"

#include "engine/ui/Camera.h"

namespace Quillmere::Interface {

void CameraInterface::ColorWelcome()
{
    Color(m_WelcomeColor);
}

void CameraInterface::ColorGameplay()
{
    Color(m_GameplayColor);
}

void CameraInterface::Color(engine::Color color)
{
    // Stops the old fade even when the camera has since been cleared.
    if (tween.IsActive())
        tween.Kill();
    if (!m_Camera)
        return;
    tween = engine::Tween::BackgroundColor(*m_Camera, color, m_Duration).SetEase(m_Ease);
}

} // namespace Quillmere::Interface
