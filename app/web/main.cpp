// The page's entry point: reads what the page's address and the browser say (language, service),
// starts the session and hands the page's events to it. The frame loop and the events are wired on
// the page's side (WebPage.js); each calls one of the functions below.
#include "BuildSettings.h"
#include "app/web/WebPage.h"
#include "engine/core/LanguageId.h"
#include "engine/core/Log.h"
#include "engine/core/web/BrowserUrlOpener.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

std::unique_ptr<app::WebPage> g_Page;

// The caller frees the result.
// clang-format off
EM_JS(char*, dm_page_text, (const char* what), {
    var text = Module.dmPage.query(UTF8ToString(what));
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
});
// clang-format on

// clang-format off
EM_JS(void, dm_page_started, (), { Module.dmPage.started(); });
// clang-format on

std::string PageText(const char* what)
{
    char* raw = dm_page_text(what);
    std::string text = raw ? raw : "";
    std::free(raw);
    return text;
}

bool IsWebAddress(const std::string& url)
{
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

// The first language of the list the game has texts for: `?lang=` first, then the browser's
// preferred languages in order.
std::string PageLanguage()
{
    std::istringstream list(PageText("languages"));
    std::string code;
    while (std::getline(list, code, ',')) {
        for (char& c : code)
            if (c == '-')
                c = '_';
        engine::LanguageId id = engine::LanguageFromLocale(code);
        if (id == engine::LanguageId::Russian)
            return "ru";
        if (id == engine::LanguageId::English)
            return "en";
    }
    return "en";
}

std::string ServiceAddress()
{
    std::string asked = PageText("service");
    if (!asked.empty()) {
        if (IsWebAddress(asked))
            return asked;
        engine::Log::Warning("Ignoring ?service=" + asked + ": only http and https addresses are used");
    }
    if (*BuildSettings::WebServiceUrl)
        return BuildSettings::WebServiceUrl;
    return PageText("origin");
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void dm_frame(double milliseconds)
{
    if (g_Page)
        g_Page->Frame(milliseconds);
}

EMSCRIPTEN_KEEPALIVE void dm_resize(int width, int height)
{
    if (g_Page)
        g_Page->Resize(width, height);
}

EMSCRIPTEN_KEEPALIVE void dm_visible(int visible)
{
    if (g_Page)
        g_Page->SetVisible(visible != 0);
}

// kind: 0 down, 1 move, 2 up, 3 cancel.
EMSCRIPTEN_KEEPALIVE void dm_pointer(int kind, float x, float y)
{
    if (!g_Page)
        return;
    switch (kind) {
    case 0:
        g_Page->PointerDown(x, y);
        break;
    case 1:
        g_Page->PointerMove(x, y);
        break;
    case 2:
        g_Page->PointerUp(x, y);
        break;
    default:
        g_Page->PointerCancel();
        break;
    }
}

EMSCRIPTEN_KEEPALIVE void dm_wheel(float x, float y, float lines)
{
    if (g_Page)
        g_Page->Wheel(x, y, lines);
}

EMSCRIPTEN_KEEPALIVE void dm_key(const char* name)
{
    if (g_Page && name)
        g_Page->Key(name);
}

// 1 when something took the characters.
EMSCRIPTEN_KEEPALIVE int dm_text(const char* text)
{
    return g_Page && text && g_Page->Text(text) ? 1 : 0;
}

} // extern "C"

int main()
{
    engine::BrowserUrlOpener::Install();
    app::Options options;
    options.language = PageLanguage();
    options.serviceUrl = ServiceAddress();
    g_Page = std::make_unique<app::WebPage>(options);
    dm_page_started();
    return 0;
}
