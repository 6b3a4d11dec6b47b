/*
 * Draws the session once into an offscreen renderer of its display size and saves the picture as a
 * PNG; on failure it returns false with the reason in `error`.
 */
#include "app/AutomationDriver.h"
#include "app/GameSession.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace app {

bool SaveScreenshot(GameSession& session, const std::string& file, std::string& error,
                    const std::function<void()>& drawn)
{
    auto renderer = engine::SdlRenderer::CreateOffscreen(session.DisplayWidth(), session.DisplayHeight());
    if (!renderer) {
        error = "cannot create the offscreen renderer";
        return false;
    }
    session.Draw(*renderer);
    // Called between drawing and saving, so it also runs when saving then fails.
    if (drawn)
        drawn();
    if (!renderer->SavePng(file)) {
        error = "cannot write '" + file + "'";
        return false;
    }
    return true;
}

} // namespace app
