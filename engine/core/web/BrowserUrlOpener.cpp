#include "engine/core/web/BrowserUrlOpener.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include <emscripten/emscripten.h>

namespace engine {

namespace {

// clang-format off
EM_JS(int, dm_open_tab, (const char* url), {
    // With noopener the browser returns null even when it opened the tab; only a throw says no.
    try {
        window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

} // namespace

void BrowserUrlOpener::Install()
{
    Application::SetUrlOpener([](const std::string& url) { Open(url); });
}

bool BrowserUrlOpener::Open(const std::string& url)
{
    // Only web addresses: a javascript: or data: address would run in a page of its own making.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warning("Not opening \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    return dm_open_tab(url.c_str()) != 0;
}

} // namespace engine
