#include "app/web/WebPage.h"

#include "engine/core/Engine.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// A press that travels this far (output pixels, scaled by the display's density) is a drag.
constexpr float kDragThreshold = 12.0f;

GameSession::Setup PageSetup()
{
    GameSession::Setup setup;
    // Names the page's store; the records live in the browser's storage.
    setup.dataDir = "page";
    setup.windowAudio = true;
    return setup;
}

WebPage* g_Current = nullptr;

// clang-format off
EM_JS(void, dm_page_measure, (const char* name, double start, double end), {
    if (performance.measure)
        performance.measure(UTF8ToString(name), {start : start, end : end});
});
// clang-format on

// A piece of the page's work that took long enough to make a frame late is named in the browser's
// performance timeline (and in its traces), so that a slow frame says what it spent its time on.
class SlowWorkMark
{
public:
    explicit SlowWorkMark(const char* name) : m_Name(name), m_Start(emscripten_get_now()) {}
    SlowWorkMark(const SlowWorkMark&) = delete;
    SlowWorkMark& operator=(const SlowWorkMark&) = delete;
    ~SlowWorkMark()
    {
        double end = emscripten_get_now();
        if (end - m_Start >= kSlowMilliseconds)
            dm_page_measure(m_Name, m_Start, end);
    }

private:
    static constexpr double kSlowMilliseconds = 8.0;
    const char* m_Name;
    double m_Start;
};

} // namespace

WebPage::WebPage(const Options& options)
{
    m_Session = std::make_unique<GameSession>(options, PageSetup());
    m_Driver = std::make_unique<AutomationDriver>(*m_Session, m_Out, m_Err);
    g_Current = this;
}

WebPage::~WebPage()
{
    if (g_Current == this)
        g_Current = nullptr;
}

WebPage* WebPage::Current()
{
    return g_Current;
}

void WebPage::Resize(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (width != m_Session->DisplayWidth() || height != m_Session->DisplayHeight())
        m_Session->SetDisplaySize(width, height);
}

void WebPage::Frame(double milliseconds)
{
    if (!m_Visible)
        return;
    if (!m_Scripted) {
        double seconds = m_LastFrame < 0.0 ? 0.0 : (milliseconds - m_LastFrame) / 1000.0;
        // A long gap (a stall, a debugger) is not played as one huge step.
        SlowWorkMark mark("dualmind: step");
        m_Session->Step(std::clamp(seconds, 0.0, 0.1));
    }
    m_LastFrame = milliseconds;
    SlowWorkMark mark("dualmind: draw");
    Draw();
}

void WebPage::Draw()
{
    m_Renderer.SetOutputSize(m_Session->DisplayWidth(), m_Session->DisplayHeight());
    // A still screen is not drawn again: the canvas keeps the last frame, and a phone's processor
    // rests. Whatever left the canvas short of that frame draws it again.
    if (m_Renderer.TakeStale())
        m_Session->Invalidate();
    m_Session->DrawIfChanged(m_Renderer);
}

void WebPage::SetVisible(bool visible)
{
    m_Visible = visible;
    if (visible)
        m_Session->Invalidate();
    // The next frame starts a new interval: the hidden time is not played.
    m_LastFrame = -1.0;
}

void WebPage::PointerDown(float x, float y)
{
    m_Pressed = true;
    m_Dragging = false;
    m_PressX = x, m_PressY = y, m_LastY = y;
}

void WebPage::PointerMove(float x, float y)
{
    if (!m_Pressed)
        return;
    float density = std::max(1.0f, static_cast<float>(m_Session->DisplayWidth()) / 540.0f);
    if (!m_Dragging && std::abs(y - m_PressY) + std::abs(x - m_PressX) > kDragThreshold * density)
        m_Dragging = true;
    if (m_Dragging) {
        // Dragging the list upwards shows what lies below, as on a phone.
        float scale = m_Session->CanvasScale();
        m_Session->Scroll(m_PressX, m_PressY, (m_LastY - y) / scale / -120.0f);
        m_LastY = y;
    }
}

void WebPage::PointerUp(float x, float y)
{
    if (!m_Pressed)
        return;
    m_Pressed = false;
    if (!m_Dragging) {
        SlowWorkMark mark("dualmind: tap");
        m_Session->TapAt(x, y);
    }
}

void WebPage::PointerCancel()
{
    m_Pressed = false;
    m_Dragging = false;
}

void WebPage::Wheel(float x, float y, float lines)
{
    m_Session->Scroll(x, y, lines);
}

void WebPage::Key(const std::string& name)
{
    m_Session->Key(name);
}

bool WebPage::Text(const std::string& text)
{
    return m_Session->TypeText(text);
}

bool WebPage::LoadScript(const std::string& text)
{
    m_Script = ParseScript(text);
    if (!m_Script.error.empty()) {
        m_Err << "dualmind: script " << m_Script.error << "\n";
        m_Script.commands.clear();
        return false;
    }
    m_Scripted = true;
    return true;
}

int WebPage::Step(int index)
{
    if (index < 0 || index >= CommandCount())
        return 1;
    const ScriptCommand& command = m_Script.commands[static_cast<size_t>(index)];
    if (command.name == "settle")
        return 2;
    std::string error;
    bool ok = m_Driver->Execute(command, error);
    if (!ok)
        m_Err << "dualmind: script line " << command.line << ": " << error << "\n";
    // The page shows where the script has got to.
    Draw();
    return ok ? 0 : 1;
}

bool WebPage::Pump()
{
    return m_Session->Pump();
}

std::string WebPage::TakeOutput()
{
    std::string text = m_Out.str();
    m_Out.str({});
    return text;
}

std::string WebPage::TakeErrors()
{
    std::string text = m_Err.str();
    m_Err.str({});
    return text;
}

} // namespace app
