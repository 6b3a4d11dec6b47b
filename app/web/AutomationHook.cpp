// The automation hook of the test page: the page's script runner (WebPage.js) feeds the same
// scripts as the headless game through these, one command at a time, so that a `settle` can let
// the browser deliver the network's answers in between. Linked into the test page only.
#include "app/web/WebPage.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

namespace {

char* Copy(const std::string& text)
{
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

} // namespace

extern "C" {

// The number of commands, or -1 when the script does not parse (the reason is in the errors).
EMSCRIPTEN_KEEPALIVE int dm_script_load(const char* text)
{
    app::WebPage* page = app::WebPage::Current();
    if (!page || !text)
        return -1;
    return page->LoadScript(text) ? page->CommandCount() : -1;
}

EMSCRIPTEN_KEEPALIVE int dm_script_step(int index)
{
    app::WebPage* page = app::WebPage::Current();
    return page ? page->Step(index) : 1;
}

EMSCRIPTEN_KEEPALIVE int dm_script_pump()
{
    app::WebPage* page = app::WebPage::Current();
    return page && page->Pump() ? 1 : 0;
}

// What the script printed since the last call; the caller frees it.
EMSCRIPTEN_KEEPALIVE char* dm_script_output()
{
    app::WebPage* page = app::WebPage::Current();
    return Copy(page ? page->TakeOutput() : std::string());
}

EMSCRIPTEN_KEEPALIVE char* dm_script_errors()
{
    app::WebPage* page = app::WebPage::Current();
    return Copy(page ? page->TakeErrors() : std::string());
}

} // extern "C"
