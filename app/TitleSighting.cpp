/*
 * Looks the title up once, then tests its alpha through the whole hierarchy after each drawn
 * frame, until the first sighting is logged; with a null title nothing is ever reported.
 */
#include "app/TitleSighting.h"

#include "app/FindByPath.h"
#include "app/StartTimeline.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"

#include <string>

namespace app {

TitleSighting::TitleSighting(engine::Scene& scene)
{
    std::string noTitle;
    m_Title = FindByPath(scene, "WelcomeInterface/Title", noTitle);
}

void TitleSighting::FrameDrawn()
{
    if (m_Seen || !m_Title || engine::CanvasGroup::AlphaInHierarchy(*m_Title) < VisibleAlpha)
        return;
    m_Seen = true;
    // Marked before the summary is built, so that the logged steps include this one.
    StartTimeline::Mark("title visible");
    double ms = StartTimeline::MillisecondsSinceOrigin();
    engine::Log::Info("Title visible " + std::to_string(static_cast<int>(ms)) + " ms after start, clock " +
                      StartTimeline::WallClock() + "; start steps (ms): " + StartTimeline::Summary());
}

} // namespace app
