/*
 * Raises layout elements to make room for a banner and puts them back afterwards. Starting the
 * component records the targets' offsets; Shift turns the banner's pixel size into a canvas-unit
 * offset by way of world space, and ResetTargetOffsets restores the record. Targets must be set
 * before the start, because both later steps index the recorded buffers by target position.
 */
#include "game/Ads/AdsBannerOffset.h"

#include "engine/core/Log.h"
#include "engine/ui/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutRect.h"

#include <cmath>
#include <fmt/format.h>

namespace Quillmere::Ads {

void AdsBannerOffset::Initialize()
{
    m_TargetsBufferMin.assign(m_Targets.size(), engine::Vector2{});
    m_TargetsBufferMax.assign(m_Targets.size(), engine::Vector2{});
    for (size_t i = 0; i < m_Targets.size(); ++i) {
        // A null target keeps a zero entry, so buffer indices still match target indices.
        if (!m_Targets[i])
            continue;
        m_TargetsBufferMin[i] = m_Targets[i]->OffsetMin();
        m_TargetsBufferMax[i] = m_Targets[i]->OffsetMax();
    }
    m_Initialized = true;
}

void AdsBannerOffset::ResetTargetOffsets()
{
    if (!m_Initialized)
        return;
    for (size_t i = 0; i < m_Targets.size(); ++i) {
        if (!m_Targets[i])
            continue;
        m_Targets[i]->SetOffsetMin(m_TargetsBufferMin[i]);
        m_Targets[i]->SetOffsetMax(m_TargetsBufferMax[i]);
    }
    m_CurrentShift.reset();
}

engine::Vector2 AdsBannerOffset::WorldToCanvasPosition(const engine::LayoutRect& canvas,
                                                       const engine::Camera& camera, engine::Vector3 position)
{
    engine::Vector3 v = camera.WorldToViewportPoint(position);
    engine::Vector2 size = canvas.Size();
    engine::Vector2 pivot = canvas.Pivot();
    // Scales viewport fractions to the canvas, then measures from its pivot: with height 1920,
    // pivot 0.5 and v.y 0.1, y is 192 - 960 = -768.
    return {v.x * size.x - size.x * pivot.x, v.y * size.y - size.y * pivot.y};
}

void AdsBannerOffset::Shift(engine::Vector3 bannerSizeInPixels)
{
    if (!m_Initialized || !m_Canvas || !m_Camera || !m_CanvasScaler)
        return;
    engine::Camera* main = engine::Camera::Main();
    if (!main)
        main = m_Camera;
    engine::Vector3 world = main->ScreenToWorldPoint(bannerSizeInPixels);
    engine::Vector2 canvasPoint = WorldToCanvasPosition(*m_Canvas, *m_Camera, world);
    float referenceHeight = m_CanvasScaler->ReferenceResolution().y;
    // The banner's height above the bottom edge when the canvas pivot is centred: reference height
    // 1920 and canvas y -768 give 960 - 768 = 192.
    float offsetY = referenceHeight * 0.5f - std::fabs(canvasPoint.y);
    // One entry of six lines, so that a log reader sees every step of the conversion together.
    engine::Log::Info(fmt::format("Banner height (pixels): {}\n"
                                  "Reference height: {}\n"
                                  "Banner height (pixels): {}\n"
                                  "Banner height (world units): {}\n"
                                  "Banner height (canvas units): {}\n"
                                  "Banner offsetY: {}",
                                  bannerSizeInPixels.y, referenceHeight, bannerSizeInPixels.y, world.y,
                                  canvasPoint.y, offsetY));
    m_CurrentShift = bannerSizeInPixels;
    for (size_t i = 0; i < m_Targets.size(); ++i) {
        if (!m_Targets[i])
            continue;
        // Adds to the recorded offset, not the current one, so a second banner load does not raise
        // the target twice.
        m_Targets[i]->SetOffsetMin({m_TargetsBufferMin[i].x, m_TargetsBufferMin[i].y + offsetY});
    }
}

} // namespace Quillmere::Ads
