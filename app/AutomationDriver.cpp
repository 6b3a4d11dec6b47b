/*
 * Runs the commands of a parsed script one after another on a game session and stops at the first
 * that fails. Run hands each command to Execute, which picks a handler by name; a handler that
 * fails returns false with the reason in `error`, and Run prints it with the script's line number.
 * Dump and Expect see the scene the same way: the canvases are laid out and walked into a map,
 * from which the object is described as JSON. Paths under AdOverlay are answered by the ad network
 * instead of the scene. Dumps go to `out`, everything else written goes to `err`.
 */
#include "app/AutomationDriver.h"

#include "app/FindByPath.h"
#include "app/GameSession.h"
#include "engine/ads/TestAdsNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiTree.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <ostream>
#include <thread>
#include <unordered_map>

namespace app {

namespace {

using Json = nlohmann::ordered_json;

// The effective state of every UI object the canvases reach this frame.
using NodeMap = std::unordered_map<const engine::SceneObject*, engine::UiTree::Node>;

// Each canvas is laid out before it is walked, so the rectangles copied into the map are current.
// An object the walk does not reach gets no entry, and Describe relies on that.
NodeMap CollectNodes(engine::Scene& scene)
{
    NodeMap nodes;
    for (engine::Canvas* canvas : engine::UiTree::Canvases(scene)) {
        engine::UiTree::Layout(*canvas);
        engine::UiTree::Walk(*canvas, [&](const engine::UiTree::Node& node) { nodes[node.object] = node; });
    }
    return nodes;
}

// Scales, rounds and scales back: 0.3333 becomes 33.33, then 33, then 0.33.
double Round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Recurses through the living children and looks each object up in `nodes`, so the map must be
// collected first. The JSON type keeps insertion order, so the keys come out in the order they are
// set here.
Json Describe(const engine::SceneObject& object, const NodeMap& nodes)
{
    Json j;
    j["name"] = object.Name();
    j["active"] = object.ActiveInHierarchy();
    auto it = nodes.find(&object);
    if (it != nodes.end()) {
        const engine::UiTree::Node& node = it->second;
        j["alpha"] = Round2(node.alpha);
        j["interactable"] = node.interactable;
        j["blocks"] = node.blocksInput;
        j["rect"] = Json::array({Round2(node.canvasRect.x), Round2(node.canvasRect.y),
                                 Round2(node.canvasRect.width), Round2(node.canvasRect.height)});
    } else {
        // An object outside the map counts as invisible: it gets alpha 0 and has no
        // `interactable`, `blocks` or `rect` field at all.
        j["alpha"] = 0.0;
    }
    if (const auto* label = object.GetComponent<engine::Label>())
        j["text"] = label->PlainText();
    if (const auto* button = object.GetComponent<engine::Button>())
        j["button"] = button->Interactable();
    Json children = Json::array();
    for (const auto& child : object.Children())
        if (child->IsAlive())
            children.push_back(Describe(*child, nodes));
    // Without living children the key is left out rather than written as an empty array.
    if (!children.empty())
        j["children"] = std::move(children);
    return j;
}

std::string FormatName(engine::AdFormat format)
{
    switch (format) {
    case engine::AdFormat::Banner:
        return "banner";
    case engine::AdFormat::Interstitial:
        return "interstitial";
    case engine::AdFormat::Rewarded:
        return "rewarded";
    }
    return "none";
}

// A null network is described from a default overlay, so the same fields are present with or
// without one.
Json DescribeAds(const engine::TestAdsNetwork* ads)
{
    Json j;
    j["name"] = "AdOverlay";
    engine::AdOverlay overlay = ads ? ads->Overlay() : engine::AdOverlay{};
    j["banner"] = !overlay.Banners.empty();
    j["fullscreen"] = overlay.FullScreen ? FormatName(overlay.FullScreen->Format) : "none";
    j["close"] = overlay.FullScreen && overlay.FullScreen->CloseVisible;
    j["reward"] = overlay.FullScreen && overlay.FullScreen->RewardEarned;
    j["countdown"] = overlay.FullScreen ? overlay.FullScreen->Countdown : 0;
    return j;
}

// The slash in the prefix keeps longer names apart: "AdOverlay/Close" is an ad path, while
// "AdOverlayPanel" is looked up in the scene.
bool IsAdPath(const std::string& path)
{
    return path == "AdOverlay" || path.rfind("AdOverlay/", 0) == 0;
}

// Strings are returned bare because dump() would put them in quotes, and a script's plain word
// would then never equal them.
std::string ValueText(const Json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    return v.dump();
}

} // namespace

// The session and both streams are held by reference and must outlive the driver.
AutomationDriver::AutomationDriver(GameSession& session, std::ostream& out, std::ostream& err)
    : m_Session(session), m_Out(out), m_Err(err), m_Title(session.Scene())
{
}

int AutomationDriver::Run(const ScriptParseResult& script)
{
    // A script that did not parse runs none of its commands.
    if (!script.error.empty()) {
        m_Err << "dualmind: script " << script.error << "\n";
        return 1;
    }
    for (const ScriptCommand& command : script.commands) {
        std::string error;
        if (!Execute(command, error)) {
            m_Err << "dualmind: script line " << command.line << ": " << error << "\n";
            return 1;
        }
        // Quitting, by the script or by the engine, skips the remaining commands and still counts
        // as success.
        if (m_Quit || m_Session.Engine().QuitRequested())
            break;
    }
    return 0;
}

// Arguments are read with at(), which throws std::out_of_range for a missing one, so a command
// must arrive with all its arguments.
bool AutomationDriver::Execute(const ScriptCommand& command, std::string& error)
{
    const auto& a = command.args;
    const std::string& name = command.name;
    if (name == "wait")
        return Wait(a.at(0), error);
    if (name == "settle")
        return Settle(error);
    if (name == "tap")
        return Tap(a.at(0), error);
    if (name == "key") {
        // F12 is not passed to the session. The frame count names the file: at frame 120 it is
        // screenshot-120.png.
        if (a.at(0) == "F12")
            return Screenshot("screenshot-" + std::to_string(m_Session.Engine().FrameCount()) + ".png",
                              error);
        // A key nothing reacts to is only noted and the script goes on, whereas text that nothing
        // takes fails the `type` command below.
        if (!m_Session.Key(a.at(0)))
            m_Err << "key " << a.at(0) << ": no control took it\n";
        return true;
    }
    if (name == "type") {
        if (!m_Session.TypeText(a.at(0))) {
            error = "type: nothing takes text now (tap a name to type into it first)";
            return false;
        }
        return true;
    }
    if (name == "dump")
        return Dump(a.empty() ? std::string() : a[0], error);
    if (name == "screenshot")
        return Screenshot(a.at(0), error);
    if (name == "expect")
        return Expect(a.at(0), a.at(1), a.at(2), error);
    if (name == "quit") {
        m_Quit = true;
        return true;
    }
    error = "unknown command '" + name + "'";
    return false;
}

bool AutomationDriver::Wait(const std::string& seconds, std::string& error)
{
    double total = 0.0;
    try {
        total = std::stod(seconds);
    } catch (...) {
        error = "wait needs a number of seconds";
        return false;
    }
    // Rounds to whole frames: 0.5 s is 30 frames, 0.01 s (0.6 of a frame) is one, 0.005 s (0.3) is
    // none. A negative time runs no frame.
    long frames = std::lround(total / Frame);
    for (long i = 0; i < frames && !m_Session.Engine().QuitRequested(); ++i)
        m_Session.Step(Frame);
    return true;
}

// Pumps the session until it reports that it is idle. The limit is measured in real time and
// checked only after a busy answer, so an idle session succeeds at once. The short sleep keeps the
// loop from occupying a core while it waits.
bool AutomationDriver::Settle(std::string& error)
{
    auto start = std::chrono::steady_clock::now();
    while (!m_Session.Pump()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(SettleLimitSeconds)) {
            error = "settle: still busy after 10 s (HTTP requests in flight or queued work)";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Fails when the object cannot be found or has no layout rectangle, or when an ad path cannot be
// closed. A scene tap that was sent succeeds whatever it reached.
bool AutomationDriver::Tap(const std::string& path, std::string& error)
{
    if (IsAdPath(path)) {
        engine::TestAdsNetwork* ads = m_Session.AdNetwork();
        if (path == "AdOverlay/Close") {
            if (!ads || !ads->Close()) {
                error = "tap AdOverlay/Close: no advertisement with a close control is on screen";
                return false;
            }
            return true;
        }
        error = "tap " + path + ": only AdOverlay/Close can be tapped";
        return false;
    }
    engine::SceneObject* object = FindByPath(m_Session.Scene(), path, error);
    if (!object)
        return false;
    auto* rect = object->GetComponent<engine::LayoutRect>();
    if (!rect) {
        error = "tap " + path + ": the object has no place on screen";
        return false;
    }
    // The object's place on screen is read from the layout, which must be current; the tap then
    // goes to that point without laying out again.
    engine::UiInput::LayOut(m_Session.Scene());
    TapReport report =
        m_Session.TapScreenPoint(rect->ScreenRect().Center(), engine::UiInput::Layout::Current);
    // The outcome is only noted, so a script that depends on the tap's effect has to check it with
    // `expect`.
    switch (report.outcome) {
    case TapReport::Outcome::Missed:
        m_Err << "tap " << path << ": reached nothing\n";
        break;
    case TapReport::Outcome::Blocked:
        m_Err << "tap " << path << ": caught by " << report.target << ", which did not react\n";
        break;
    case TapReport::Outcome::Advertisement:
        m_Err << "tap " << path << ": taken by the advertisement on screen\n";
        break;
    case TapReport::Outcome::Clicked:
        break;
    }
    return true;
}

bool AutomationDriver::Dump(const std::string& path, std::string& error)
{
    if (IsAdPath(path)) {
        // Flushed line by line, so a program reading the output through a pipe gets each answer
        // before the next command runs.
        m_Out << DescribeAds(m_Session.AdNetwork()).dump() << "\n" << std::flush;
        return true;
    }
    // The whole scene is collected even for a single object, since the node state comes from
    // walking the canvases from the top.
    NodeMap nodes = CollectNodes(m_Session.Scene());
    if (path.empty()) {
        Json all = Json::array();
        for (engine::Canvas* canvas : engine::UiTree::Canvases(m_Session.Scene()))
            all.push_back(Describe(canvas->Object(), nodes));
        m_Out << all.dump() << "\n" << std::flush;
        return true;
    }
    engine::SceneObject* object = FindByPath(m_Session.Scene(), path, error);
    if (!object)
        return false;
    m_Out << Describe(*object, nodes).dump() << "\n" << std::flush;
    return true;
}

// The note goes to `err`, which leaves `out` with nothing but the JSON lines of `dump`.
bool AutomationDriver::Screenshot(const std::string& file, std::string& error)
{
    if (!SaveScreenshot(m_Session, file, error, [this] { m_Title.FrameDrawn(); }))
        return false;
    m_Err << "screenshot " << file << "\n";
    return true;
}

// Describes the object as Dump would, adds `clickable`, and compares one field with the wanted
// text.
bool AutomationDriver::Expect(const std::string& path, const std::string& field, const std::string& value,
                              std::string& error)
{
    Json described;
    bool clickable = false;
    if (IsAdPath(path)) {
        described = DescribeAds(m_Session.AdNetwork());
    } else {
        engine::SceneObject* object = FindByPath(m_Session.Scene(), path, error);
        if (!object)
            return false;
        // This also lays out the canvases, which is why the hit test below may take the layout as
        // current.
        NodeMap nodes = CollectNodes(m_Session.Scene());
        described = Describe(*object, nodes);
        // Only the object's own fields can be expected, and the list of known fields in the error
        // stays short.
        described.erase("children");
        if (auto* rect = object->GetComponent<engine::LayoutRect>(); rect && object->ActiveInHierarchy()) {
            engine::TapResult probe = engine::UiInput::HitTest(m_Session.Scene(), rect->ScreenRect().Center(),
                                                               engine::UiInput::Layout::Current);
            // The tap at the centre must reach a button on this very object; one on a parent or
            // child does not count.
            clickable = probe.Clicked() && probe.button && &probe.button->Object() == object;
        }
        described["clickable"] = clickable;
    }
    auto fail = [&](const std::string& actual) {
        error = "expect " + path + " " + field + " " + value + ": it is " + actual;
        return false;
    };
    // `contains` is not a field of the description but a search in `text`. An object without text
    // is searched as an empty string.
    if (field == "contains") {
        std::string text = described.contains("text") ? described["text"].get<std::string>() : std::string();
        return text.find(value) != std::string::npos ? true : fail("\"" + text + "\"");
    }
    if (!described.contains(field)) {
        error = "expect " + path + ": no field '" + field + "' (known: " + [&] {
            std::string names;
            for (auto it = described.begin(); it != described.end(); ++it)
                names += (names.empty() ? "" : ", ") + it.key();
            return names + ", contains";
        }() + ")";
        return false;
    }
    const Json& actual = described[field];
    // Numbers match within 0.01: an alpha of 0.33 meets a wanted 0.3333 but not 0.35. A wanted
    // value that is no number counts as a mismatch.
    if (actual.is_number()) {
        double wanted = 0.0;
        try {
            wanted = std::stod(value);
        } catch (...) {
            return fail(ValueText(actual));
        }
        return std::fabs(actual.get<double>() - wanted) <= 0.01 ? true : fail(ValueText(actual));
    }
    // The rest is compared as exact text: true or false for flags, compact JSON such as
    // [0.0,0.0,100.0,50.0] for `rect`.
    return ValueText(actual) == value ? true : fail(ValueText(actual));
}

} // namespace app
