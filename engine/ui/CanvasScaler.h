#pragma once

#include "engine/ui/UiComponent.h"
#include "engine/ui/Vector2.h"

#include <memory>

namespace engine {

// Scales a canvas from its design size, the reference resolution, to the display. Sits on the
// canvas object.
class CanvasScaler : public UiComponent
{
public:
    enum class Mode
    {
        // The canvas keeps the reference size and is scaled uniformly to fit inside the display,
        // centred; the bars beside or above it show the camera's background.
        Fit,
        // Scaled by the same factor, but the canvas grows along one axis to fill the display, so
        // its size in canvas units may exceed the reference size.
        Expand
    };

    Kind UiKind() const override { return Kind::CanvasScaler; }

    Vector2 ReferenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vector2 resolution) { m_ReferenceResolution = resolution; }
    Mode ScaleMode() const { return m_ScaleMode; }
    void SetScaleMode(Mode mode) { m_ScaleMode = mode; }

    std::unique_ptr<Component> Clone() const override;

private:
    Vector2 m_ReferenceResolution{1080.0f, 1920.0f};
    Mode m_ScaleMode = Mode::Fit;
};

} // namespace engine
