/*
 * Passes quit requests to the current engine, if there is one, and web addresses to one
 * process-wide opener.
 */
#include "engine/core/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Built on first use, so an opener can be installed even during static initialisation.
std::function<void(const std::string&)>& Opener()
{
    static std::function<void(const std::string&)> opener;
    return opener;
}
} // namespace

void Application::Quit()
{
    if (Engine* engine = Engine::Current())
        engine->RequestQuit();
}

void Application::OpenUrl(const std::string& url)
{
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warning("Not opening '" + url + "': only http and https addresses are opened");
        return;
    }
    Log::Info("Opening " + url);
    if (Opener())
        Opener()(url);
}

void Application::SetUrlOpener(std::function<void(const std::string&)> opener)
{
    Opener() = std::move(opener);
}

} // namespace engine
