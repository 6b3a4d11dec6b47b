#pragma once

#include "app/CommandLine.h"
#include "app/FocusRing.h"
#include "app/KeyBindings.h"
#include "app/SceneBuilder.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Vector2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Scene;
class SceneObject;
class Renderer;
class TestAdsNetwork;
} // namespace engine

namespace Quillmere::Library {
class Database;
struct ContentLoadResult;
} // namespace Quillmere::Library
namespace Quillmere::Interface {
class TextTarget;
}

namespace app {

// What a tap at a point reached, in words for the automation driver and the log.
struct TapReport
{
    enum class Outcome
    {
        Missed,
        Blocked,
        Clicked,
        Advertisement // the test ad network's overlay took it
    };
    Outcome outcome = Outcome::Missed;
    std::string target; // path of the front-most element that caught it
};

// One run of the game: the engine with its services (save store in the data folder, HTTP, the
// test ad network, audio), the catalogue, and the scene of every screen. The window loop and the
// automation driver both drive it; neither knows how the game is put together.
class GameSession
{
public:
    struct Setup
    {
        std::string dataDir;      // empty: an in-memory store (nothing is kept)
        bool windowAudio = false; // play through the sound device; else a silent recorder
        int width = 540;
        int height = 960;
        // The catalogue as already being read elsewhere (a window reads it on a thread while the
        // GL driver sets up); empty: the session reads the default catalogue itself.
        std::function<Quillmere::Library::ContentLoadResult()> catalogue;
    };

    GameSession(const Options& options, const Setup& setup);
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;
    ~GameSession();

    engine::Engine& Engine() { return *m_Engine; }
    engine::Scene& Scene();
    engine::TestAdsNetwork* AdNetwork() const { return m_Ads; }
    const SceneRefs& Refs() const { return m_Refs; }

    // The size of the output in pixels; the canvas (its shape, see PortraitShape) and the ad
    // network follow it.
    void SetDisplaySize(int width, int height);
    int DisplayWidth() const { return m_Width; }
    int DisplayHeight() const { return m_Height; }
    // Output pixels per canvas unit.
    float CanvasScale() const;

    void Step(double seconds);
    // Runs a frame that advances no time, so that finished HTTP transfers and queued events are
    // handed over; true when nothing is in flight and nothing waits in the main-thread queue.
    bool Pump();

    // A tap at a point in output pixels measured from the top-left corner, as a mouse gives it.
    TapReport TapAt(float x, float y);
    // A tap at a screen point (output pixels from the lower-left corner, as the UI counts), with
    // the canvases laid out already or not.
    TapReport TapScreenPoint(engine::Vector2 screenPoint, engine::UiInput::Layout layout);
    // A key press by its automation name ("Up", "Enter", "Tab", ...); false when no control took
    // it. Tab, ShiftTab, Left and Right move the focus ring; Up and Down answer on the gameplay
    // screen and move the focus elsewhere; Enter presses the focused control, else the screen's
    // main action.
    bool Key(const std::string& name);
    // Typed text (UTF-8, as the keyboard gives it) for whatever takes text now; false when nothing
    // does. Backspace is the key "Backspace".
    bool TypeText(const std::string& text);
    FocusRing& Focus() { return m_Focus; }
    // Scrolls what lies under the point (output pixels from the top-left); `lines` > 0 is up.
    void Scroll(float x, float y, float lines);

    // Draws the frame, whatever it holds.
    void Draw(engine::Renderer& renderer);
    // Draws only when the frame would look different from the one it drew last (or after
    // Invalidate or Draw); true when it drew. A still screen costs no drawing.
    bool DrawIfChanged(engine::Renderer& renderer);
    // The next DrawIfChanged draws whatever the frame holds (the window was uncovered, say).
    void Invalidate() { m_Drawn = false; }
    // Runs the quit hooks once.
    void Quit();

private:
    // The scene drawn, without the digest DrawIfChanged compares; `laidOut` when the canvases were
    // laid out since the scene last changed.
    void DrawFrame(engine::Renderer& renderer, bool laidOut);
    // The same point in both conventions: the ad network counts from the top, the UI from the bottom.
    TapReport Tap(float x, float yFromTop, engine::Vector2 screenPoint, engine::UiInput::Layout layout);
    Quillmere::Interface::TextTarget* TextTaker() const;

    std::unique_ptr<engine::Engine> m_Engine;
    std::unique_ptr<Quillmere::Library::Database> m_Database;
    engine::TestAdsNetwork* m_Ads = nullptr;
    SceneRefs m_Refs;
    KeyBindings m_Keys;
    FocusRing m_Focus;
    int m_Width = 540;
    int m_Height = 960;
    bool m_Quit = false;
    bool m_Drawn = false;
    uint64_t m_DrawnFingerprint = 0;
};

} // namespace app
