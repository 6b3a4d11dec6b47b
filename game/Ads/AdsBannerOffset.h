#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Vector2.h"
#include "engine/ui/Vector3.h"

#include <optional>
#include <vector>

namespace engine {
class LayoutRect;
class CanvasScaler;
class Camera;
} // namespace engine

namespace Quillmere::Ads {

// Keeps chosen screen elements clear of a banner: their offsets are remembered at start, their
// bottom edges raised by the banner's height (in canvas units) once a banner has loaded, and put
// back when it hides. Each shift starts from the remembered offsets, so shifts never add up.
class AdsBannerOffset : public engine::Component
{
public:
    void ResetTargetOffsets();
    // (banner width in pixels, banner height in pixels, depth)
    void Shift(engine::Vector3 bannerSizeInPixels);

    bool Initialized() const { return m_Initialized; }
    // The banner size (width and height in pixels, depth) the layout is shifted for; none while the
    // targets sit at their remembered offsets.
    std::optional<engine::Vector3> CurrentShift() const { return m_CurrentShift; }
    void SetTargets(std::vector<engine::LayoutRect*> targets) { m_Targets = std::move(targets); }
    void SetCanvas(engine::LayoutRect* canvas) { m_Canvas = canvas; }
    void SetCanvasScaler(engine::CanvasScaler* scaler) { m_CanvasScaler = scaler; }
    void SetCamera(engine::Camera* camera) { m_Camera = camera; }

protected:
    void OnStarted() override { Initialize(); }

private:
    void Initialize();
    static engine::Vector2 WorldToCanvasPosition(const engine::LayoutRect& canvas,
                                                 const engine::Camera& camera, engine::Vector3 position);

    std::vector<engine::LayoutRect*> m_Targets;
    engine::LayoutRect* m_Canvas = nullptr;
    engine::CanvasScaler* m_CanvasScaler = nullptr;
    engine::Camera* m_Camera = nullptr;
    std::vector<engine::Vector2> m_TargetsBufferMin;
    std::vector<engine::Vector2> m_TargetsBufferMax;
    bool m_Initialized = false;
    std::optional<engine::Vector3> m_CurrentShift;
};

} // namespace Quillmere::Ads
