#pragma once

#include "app/AutomationDriver.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/ScriptParser.h"
#include "engine/render/web/CanvasRenderer.h"

#include <memory>
#include <sstream>
#include <string>

namespace app {

// The game in a browser page: one session, driven by the page's animation frames, fed with the
// page's pointer, wheel and key events, drawn on its canvas. The frame loop stops while the tab
// is hidden (the browser would throttle it anyway) and does not count the hidden time as play.
//
// In a build with automation, the page's script hook runs the same automation scripts as the
// headless game, one command at a time; from its first script on, game time moves only through
// `wait`, exactly as headless.
class WebPage
{
public:
    explicit WebPage(const Options& options);
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;
    ~WebPage();

    // The page's session, for the functions the page calls; null before it starts.
    static WebPage* Current();

    // One animation frame at `milliseconds` of the page's clock.
    void Frame(double milliseconds);
    void SetVisible(bool visible);
    // Output pixels of the canvas's backing store.
    void Resize(int width, int height);

    // Pointer input in output pixels from the top-left. A press that moves further than a few
    // pixels becomes a drag that scrolls what lies under it; otherwise its release is a tap.
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y);
    void PointerCancel();
    void Wheel(float x, float y, float lines);
    void Key(const std::string& name);
    // Characters typed, for whatever takes text now; false when nothing does.
    bool Text(const std::string& text);

    // The automation hook. Load parses a script (false with the reason in Errors()); Step runs
    // command `index`: 0 done, 1 failed, 2 a `settle` the page must wait out with Pump.
    bool LoadScript(const std::string& text);
    int CommandCount() const { return static_cast<int>(m_Script.commands.size()); }
    int Step(int index);
    bool Pump();
    std::string TakeOutput();
    std::string TakeErrors();

    GameSession& Session() { return *m_Session; }

private:
    void Draw();

    std::unique_ptr<GameSession> m_Session;
    engine::CanvasRenderer m_Renderer;
    std::ostringstream m_Out;
    std::ostringstream m_Err;
    std::unique_ptr<AutomationDriver> m_Driver;
    ScriptParseResult m_Script;
    bool m_Scripted = false;
    bool m_Visible = true;
    double m_LastFrame = -1.0;
    bool m_Pressed = false;
    bool m_Dragging = false;
    float m_PressX = 0.0f;
    float m_PressY = 0.0f;
    float m_LastY = 0.0f;
};

} // namespace app
