// The whole game in-process (app::GameSession: engine, save store, HTTP, test ad network, every
// screen), played through its controls: the frame cost of the statistics reveal, the software
// renderer on the real screens, and the frame times of a pack played as fast as the controls
// allow while the world's votes arrive and merge.
//
// DUALMIND_BENCH_SCREENSHOT_DIR=folder saves the frame each rendering benchmark draws.
#include "BuildSettings.h"
#include "app/EarlyFonts.h"
#include "app/FindByPath.h"
#include "app/GameSession.h"
#include "engine/ads/TestAdsNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/http/CurlLibrary.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiTree.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Library/Library.h"
#include "game/Settings/Settings.h"
#include "game/Web/JsonHelper.h"
#include "game/Web/WebController.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Quillmere::Interface::GameplayInterface;
using testing_support::LoopbackReply;
using testing_support::LoopbackServer;

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kFirstPack = "L-everyday";

double MillisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void InitialiseVideo()
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_VIDEO);
}

void Percentiles(benchmark::State& state, std::vector<double> millis)
{
    if (millis.empty())
        return;
    std::sort(millis.begin(), millis.end());
    state.counters["p50_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
    state.counters["max_ms"] = millis.back();
}

app::Options GameOptions(const std::string& serviceUrl)
{
    app::Options options;
    options.headless = true;
    options.serviceUrl = serviceUrl;
    options.language = "en";
    options.seed = 7;
    return options;
}

// A service address that refuses connections at once: the votes fetch fails and is logged.
std::string Offline()
{
    return "http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort());
}

// Plays a session through its controls, each as soon as a tap on it would click: the title's
// play button, the first pack's row, its start button, every round answered with A and moved
// past once revealed, interstitials closed once they may be, and the reward collected.
class Player
{
public:
    explicit Player(app::GameSession& session) : m_Session(session)
    {
        std::string error;
        engine::SceneObject* screen = app::FindByPath(session.Scene(), "GameplayInterface", error);
        m_Gameplay = screen ? screen->GetComponent<GameplayInterface>() : nullptr;
    }

    bool HasScreen() const { return m_Gameplay != nullptr; }
    GameplayInterface& Screen() const { return *m_Gameplay; }
    bool Collected() const { return m_Collected; }
    int RoundsStarted() const { return m_RoundsStarted; }
    int Actions() const { return m_Actions; }

    bool Clickable(const std::string& path)
    {
        std::string error;
        engine::SceneObject* object = app::FindByPath(m_Session.Scene(), path, error);
        if (!object || !object->ActiveInHierarchy())
            return false;
        auto* rect = object->GetComponent<engine::LayoutRect>();
        if (!rect)
            return false;
        for (engine::Canvas* canvas : engine::UiTree::Canvases(m_Session.Scene()))
            engine::UiTree::Layout(*canvas);
        engine::TapResult probe = engine::UiInput::HitTest(m_Session.Scene(), rect->ScreenRect().Center());
        return probe.Clicked() && probe.button && &probe.button->Object() == object;
    }

    // One frame's input: the next control of the pass that can be used now, if any. Returns the
    // milliseconds the game spent on it (the probing is the player's, not the game's).
    double Act() { return Act(false); }
    // Whether Act would use a control now.
    bool Ready() { return Act(true) != 0.0; }

    double Act(bool probeOnly)
    {
        engine::TestAdsNetwork* ads = m_Session.AdNetwork();
        if (ads && ads->Overlay().FullScreen) {
            if (!ads->Overlay().FullScreen->CloseVisible)
                return 0.0;
            if (probeOnly)
                return 1.0;
            auto start = Clock::now();
            ads->Close();
            ++m_Actions;
            return MillisSince(start);
        }
        for (const char* path :
             {"RateAppInterface/Card/Later", "HeaderPreview/CollectButton", "GameplayInterface/TopButton",
              "PreviewInterface/Actions/Start", "WelcomeInterface/Play/PlayButton"}) {
            if (Clickable(path))
                return probeOnly ? 1.0 : Tap(path);
        }
        if (!m_Collected && Clickable(std::string("Pack_") + kFirstPack))
            return probeOnly ? 1.0 : Tap(std::string("Pack_") + kFirstPack);
        return 0.0;
    }

    // Steps frames (input, then the frame) until `done` holds; false when it did not within
    // `limit` seconds of game time.
    bool PlayUntil(const std::function<bool()>& done, double limit = 300.0)
    {
        for (double t = 0.0; t < limit; t += kFrame) {
            if (done())
                return true;
            Act();
            m_Session.Step(kFrame);
        }
        return done();
    }

    void Advance(double seconds)
    {
        for (double t = 0.0; t < seconds; t += kFrame)
            m_Session.Step(kFrame);
    }

private:
    double Tap(const std::string& path)
    {
        std::string error;
        engine::SceneObject* object = app::FindByPath(m_Session.Scene(), path, error);
        auto centre = object->GetComponent<engine::LayoutRect>()->ScreenRect().Center();
        Quillmere::Library::Rounds::Round* before =
            m_Gameplay ? m_Gameplay->GetGameplay()->CurrentRound() : nullptr;
        auto start = Clock::now();
        m_Session.TapAt(centre.x, static_cast<float>(m_Session.DisplayHeight()) - centre.y);
        double millis = MillisSince(start);
        ++m_Actions;
        if (path == "HeaderPreview/CollectButton")
            m_Collected = true;
        if (m_Gameplay && m_Gameplay->GetGameplay()->CurrentRound() != before &&
            m_Gameplay->GetGameplay()->CurrentRound())
            ++m_RoundsStarted;
        return millis;
    }

    app::GameSession& m_Session;
    GameplayInterface* m_Gameplay = nullptr;
    bool m_Collected = false;
    int m_RoundsStarted = 0;
    int m_Actions = 0;
};

// The screens the player sees, reached by playing.
enum class Screen
{
    Title,
    PackList,
    Preview,
    RevealedRound,
    Results
};

// Plays `session` until `screen` shows, settled. False when it never did.
bool Reach(app::GameSession& session, Player& player, Screen screen)
{
    auto settled = [&](const std::function<bool()>& shows) {
        if (!player.PlayUntil(shows))
            return false;
        player.Advance(1.0); // fades and counters end
        return true;
    };
    if (!settled([&] { return player.Clickable("WelcomeInterface/Play/PlayButton"); }))
        return false;
    if (screen == Screen::Title)
        return true;
    if (!settled([&] { return player.Clickable(std::string("Pack_") + kFirstPack); }))
        return false;
    if (screen == Screen::PackList)
        return true;
    player.Act(); // opens the preview
    if (!settled([&] { return player.Clickable("PreviewInterface/Actions/Start"); }))
        return false;
    if (screen == Screen::Preview)
        return true;
    if (!player.HasScreen())
        return false;
    if (screen == Screen::RevealedRound) {
        player.Act(); // starts the pack
        if (!player.PlayUntil([&] { return player.Clickable("GameplayInterface/TopButton"); }))
            return false;
        player.Act(); // answers
        session.Step(kFrame);
        return player.PlayUntil([&] { return !player.Screen().StatsAnim().IsActive(); }) &&
               player.Clickable("GameplayInterface/TopButton");
    }
    return settled([&] { return player.Clickable("HeaderPreview/CollectButton"); });
}

struct Quiet
{
    Quiet() : log(false) {}
    engine::LogCapture log;
};

// Logic and layout of a frame while the statistics of a round are revealed: Step(1/60) and the
// layout of every canvas. When a reveal ends, the panels are closed and the reveal started again
// outside the measured time.
void BM_GameRevealFrameLogicAndLayout(benchmark::State& state)
{
    Quiet quiet;
    app::GameSession::Setup setup; // in-memory store
    app::GameSession session(GameOptions(Offline()), setup);
    Player player(session);
    if (!Reach(session, player, Screen::RevealedRound)) {
        state.SkipWithError("the first round could not be answered");
        return;
    }
    GameplayInterface& screen = player.Screen();
    Quillmere::Library::Rounds::Round* round = screen.GetGameplay()->CurrentRound();
    auto restart = [&] {
        screen.StatisticsHide();
        player.Advance(screen.DurationStats() + 0.1);
        screen.StaticticsShow(round);
    };
    restart();
    std::vector<double> millis;
    long frames = 0;
    for (auto _ : state) {
        if (!screen.StatsAnim().IsActive())
            restart();
        auto start = Clock::now();
        session.Step(kFrame);
        for (engine::Canvas* canvas : engine::UiTree::Canvases(session.Scene()))
            engine::UiTree::Layout(*canvas);
        double ms = MillisSince(start);
        state.SetIterationTime(ms / 1000.0);
        millis.push_back(ms);
        ++frames;
    }
    Percentiles(state, std::move(millis));
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_GameRevealFrameLogicAndLayout)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// A steady frame of a real screen at 540 × 960 with the software renderer (the headless path):
// GameSession::Draw, which lays the canvases out, walks them and draws, the banner included; and
// the screen's first, cold frame on its own.
void BM_GameScreenRender540x960(benchmark::State& state)
{
    InitialiseVideo();
    Quiet quiet;
    const auto screen = static_cast<Screen>(state.range(0));
    const char* names[] = {"title", "pack-list", "preview", "revealed-round", "results"};
    state.SetLabel(names[state.range(0)]);
    app::GameSession::Setup setup;
    app::GameSession session(GameOptions(Offline()), setup);
    Player player(session);
    if (!Reach(session, player, screen)) {
        state.SkipWithError("the screen could not be reached");
        return;
    }
    auto renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
    if (!renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    // The screen's first frame on a new renderer lays out and rasterises every text and icon: a
    // player sees it, so it is reported beside the steady frames.
    auto first = Clock::now();
    session.Draw(*renderer);
    const double firstMillis = MillisSince(first);
    if (const char* dir = std::getenv("DUALMIND_BENCH_SCREENSHOT_DIR"))
        renderer->SavePng(std::string(dir) + "/" + names[state.range(0)] + ".png");
    renderer->ResetStats();
    std::vector<double> millis;
    for (auto _ : state) {
        auto start = Clock::now();
        session.Draw(*renderer);
        millis.push_back(MillisSince(start));
    }
    Percentiles(state, std::move(millis));
    state.counters["first_frame_ms"] = firstMillis;
    state.counters["rasterised"] = static_cast<double>(renderer->Stats().Rasterisations());
    state.counters["draw_calls"] =
        static_cast<double>(renderer->Stats().drawCalls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameScreenRender540x960)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The screen a frame shows: the top-most of the screens the pass goes through whose group is at
// all visible; "gap" when none is (between a screen fading out and the next fading in).
std::string ShownScreen(app::GameSession& session)
{
    engine::TestAdsNetwork* ads = session.AdNetwork();
    if (ads && ads->Overlay().FullScreen)
        return "interstitial";
    auto visible = [&](const char* path) {
        std::string error;
        engine::SceneObject* object = app::FindByPath(session.Scene(), path, error);
        return object && object->ActiveInHierarchy() &&
               engine::CanvasGroup::AlphaInHierarchy(*object) > 0.001f;
    };
    if (visible("RateAppInterface"))
        return "rate-prompt";
    if (visible("PreviewInterface"))
        return "preview";
    if (visible("HeaderPreview"))
        return "results";
    if (visible("GameplayInterface"))
        return "round";
    if (visible("SelectorInterface"))
        return "pack-list";
    if (visible("WelcomeInterface"))
        return "title";
    return "gap";
}

// The cost of copying one opaque texture the size of the whole output onto it, the unit frames
// are weighed in: median of `copies` copies, each flushed.
double FullCanvasBlitMillis(engine::SdlRenderer& renderer, int copies)
{
    SDL_Renderer* native = renderer.Native();
    const int w = renderer.OutputWidth();
    const int h = renderer.OutputHeight();
    SDL_Texture* texture =
        SDL_CreateTexture(native, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture)
        return 0.0;
    std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF336699u);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    std::vector<double> millis;
    for (int i = 0; i < copies; ++i) {
        auto start = Clock::now();
        SDL_RenderCopy(native, texture, nullptr, nullptr);
        SDL_RenderFlush(native);
        millis.push_back(MillisSince(start));
    }
    SDL_DestroyTexture(texture);
    std::sort(millis.begin(), millis.end());
    return millis[millis.size() / 2];
}

// Every frame of a pack played as fast as its controls allow (title, pack list, preview, each
// round, both interstitials, results, back to the pack list), or, with a first argument, by a
// player who waits that many frames with each control usable before using it (one who reads).
// Drawn at 540 × 960 every frame, or, with the second argument 1, only when the frame would look
// different, as the window draws. A renderer new in every pass, so that each screen's first frames
// are in the figures as a player meets them; the votes service is offline, so this is the drawing
// alone. Reported per screen: p50, p99 and max of the draw's time, in milliseconds and in
// full-canvas blits (one opaque copy of an output-sized texture, measured in the same run); the
// longest of its first frames and what they rasterised; the share of frames started from a kept
// layer and of those drawn over the last frame; and over the pass the longest whole frame (input,
// step and draw) and the frames over 8 ms, each with what its input, step and draw took. Libraries
// and fonts are opened as the window opens them: libcurl on a thread once the first frame is drawn,
// the faces' files on a thread from the start.
void BM_GameScreensDrawnInPass(benchmark::State& state)
{
    const long dwell = state.range(0);
    const bool onlyChanged = state.range(1) != 0;
    InitialiseVideo();
    Quiet quiet;
    std::map<std::string, std::vector<double>> drawn;
    std::map<std::string, double> firstMillis;
    std::map<std::string, long> firstRasterised;
    std::map<std::string, long> fromLayer;
    std::map<std::string, long> overLast;
    std::vector<double> blits;
    double longestFrame = 0.0;
    // What the longest whole frame of all passes spent: its input, step and draw, where it was.
    struct LongFrame
    {
        double input = 0.0, step = 0.0, draw = 0.0;
        long frame = 0;
        int pass = 0;
        std::string screen;
    } longest;
    std::vector<LongFrame> over8;
    // As in the window: libcurl is opened on a thread once the first frame is drawn, and requests
    // sent before wait for it.
    std::jthread lateLibraries;
    engine::CurlLibrary::ExpectBackgroundLoad();
    // As in the window too: the faces' files are found on a thread while the session sets up.
    std::jthread fonts([] { app::EarlyFonts::Resolve(); });
    const char* shots = std::getenv("DUALMIND_BENCH_SCREENSHOT_DIR");
    int passes = 0;
    for (auto _ : state) {
        auto renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
        if (!renderer) {
            state.SkipWithError("no renderer");
            break;
        }
        blits.push_back(FullCanvasBlitMillis(*renderer, 100));
        renderer->ClearCaches();
        renderer->ResetStats();
        app::GameSession::Setup setup;
        auto session = std::make_unique<app::GameSession>(GameOptions(Offline()), setup);
        Player player(*session);
        const int32_t coinsBefore = Quillmere::Settings::Settings::Coins();
        std::string previous = "gap";
        int settleFrames = -1;
        double passMillis = 0.0;
        long readyFor = 0;
        for (long frame = 0; frame < 60L * 1200 && settleFrames != 0; ++frame) {
            double ms = 0.0;
            if (dwell == 0 || !player.Ready()) {
                readyFor = 0;
                ms = dwell == 0 ? player.Act() : 0.0;
            } else if (++readyFor > dwell) {
                readyFor = 0;
                ms = player.Act();
            }
            const double inputMillis = ms;
            auto start = Clock::now();
            session->Step(kFrame);
            const double stepMillis = MillisSince(start);
            ms += stepMillis;
            const std::string screen = ShownScreen(*session);
            const long rasterisedBefore = renderer->Stats().Rasterisations();
            const long reusedBefore = renderer->Stats().layersReused;
            const long repaintedBefore = renderer->Stats().framesRepainted;
            auto draw = Clock::now();
            if (onlyChanged)
                session->DrawIfChanged(*renderer);
            else
                session->Draw(*renderer);
            const double drawMillis = MillisSince(draw);
            ms += drawMillis;
            passMillis += ms;
            if (!lateLibraries.joinable() && !engine::CurlLibrary::Available())
                lateLibraries = std::jthread([] { engine::CurlLibrary::LoadNowInBackground(); });
            if (ms > 8.0)
                over8.push_back({inputMillis, stepMillis, drawMillis, frame, passes, screen});
            if (ms > longestFrame) {
                longestFrame = ms;
                longest = {inputMillis, stepMillis, drawMillis, frame, passes, screen};
            }
            // Every seventh frame of the first pass, for comparing builds pixel by pixel.
            if (shots && passes == 0 && frame % 7 == 0) {
                char name[64];
                std::snprintf(name, sizeof name, "/pass-%ld-%ld-%05ld.png", dwell, state.range(1), frame);
                renderer->SavePng(shots + std::string(name));
            }
            drawn[screen].push_back(drawMillis);
            fromLayer[screen] += renderer->Stats().layersReused - reusedBefore;
            overLast[screen] += renderer->Stats().framesRepainted - repaintedBefore;
            if (screen != previous) {
                firstMillis[screen] = std::max(firstMillis[screen], drawMillis);
                firstRasterised[screen] =
                    std::max(firstRasterised[screen], renderer->Stats().Rasterisations() - rasterisedBefore);
            }
            previous = screen;
            // Done 1.5 s after the reward is paid, on the pack list it returns to.
            if (settleFrames < 0 && player.Collected() &&
                Quillmere::Settings::Settings::Coins() != coinsBefore)
                settleFrames = dwell == 0 ? 90 : 3 * static_cast<int>(dwell);
            else if (settleFrames > 0)
                --settleFrames;
        }
        state.SetIterationTime(passMillis / 1000.0);
        ++passes;
        if (!player.Collected()) {
            state.SkipWithError("the pack was not finished");
            break;
        }
    }
    if (blits.empty())
        return;
    std::sort(blits.begin(), blits.end());
    const double blit = blits[blits.size() / 2];
    state.counters["blit_ms"] = blit;
    state.counters["frame_max_ms"] = longestFrame;
    std::cerr << "screen           frames  p50 ms  p99 ms  max ms  first ms  first rasterised"
                 "  p50 blits  p99 blits  max blits  from a layer  over the last\n";
    for (auto& [screen, millis] : drawn) {
        std::sort(millis.begin(), millis.end());
        const double p50 = millis[millis.size() / 2];
        const double p99 = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
        const double max = millis.back();
        char line[256];
        std::snprintf(line, sizeof line,
                      "%-16s %6zu %7.2f %7.2f %7.2f %9.2f %17ld %10.2f %10.2f %10.2f %12.0f%% %13.0f%%\n",
                      screen.c_str(), millis.size(), p50, p99, max, firstMillis[screen],
                      firstRasterised[screen], p50 / blit, p99 / blit, max / blit,
                      100.0 * static_cast<double>(fromLayer[screen]) / static_cast<double>(millis.size()),
                      100.0 * static_cast<double>(overLast[screen]) / static_cast<double>(millis.size()));
        std::cerr << line;
        if (screen == "gap")
            continue;
        state.counters[screen + "_p50_blits"] = p50 / blit;
        state.counters[screen + "_max_ms"] = max;
    }
    state.counters["over_8ms"] = static_cast<double>(over8.size());
    auto describe = [](const char* what, const LongFrame& f) {
        char line[256];
        std::snprintf(
            line, sizeof line, "%s %.2f ms: input %.2f, step %.2f, draw %.2f (pass %d, frame %ld, %s)\n",
            what, f.input + f.step + f.draw, f.input, f.step, f.draw, f.pass + 1, f.frame, f.screen.c_str());
        std::cerr << line;
    };
    describe("longest whole frame", longest);
    for (size_t i = 0; i < over8.size() && i < 20; ++i)
        describe("frame over 8 ms:", over8[i]);
    if (over8.size() > 20)
        std::cerr << "and " << over8.size() - 20 << " more frames over 8 ms\n";
    std::cerr << "full-canvas blit " << blit << " ms (median of " << blits.size() << " runs' medians)\n";
}
BENCHMARK(BM_GameScreensDrawnInPass)
    ->Args({0, 0})
    ->Args({180, 0})
    ->Args({180, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The preview's first frame, which opens at once when a pack row is tapped: the title and the
// pack list played through as fast as their controls allow, each frame drawn by a renderer new in
// every iteration (so the caches hold what a player's pass holds then), the row tapped the frame
// it takes taps, and that frame's draw timed with what it rasterised and laid out; beside it the
// draw of the frame after, the fade's next step, which rasterises nothing in either case.
void BM_GamePreviewFirstFrame(benchmark::State& state)
{
    InitialiseVideo();
    Quiet quiet;
    std::jthread lateLibraries;
    engine::CurlLibrary::ExpectBackgroundLoad();
    std::jthread fonts([] { app::EarlyFonts::Resolve(); });
    std::vector<double> firstMillis;
    std::vector<double> nextMillis;
    long rasterised = 0;
    long layouts = 0;
    const std::string row = std::string("Pack_") + kFirstPack;
    for (auto _ : state) {
        auto renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
        if (!renderer) {
            state.SkipWithError("no renderer");
            break;
        }
        app::GameSession::Setup setup;
        auto session = std::make_unique<app::GameSession>(GameOptions(Offline()), setup);
        Player player(*session);
        bool tapped = false;
        for (long frame = 0; frame < 60L * 60 && !tapped; ++frame) {
            tapped = player.Clickable(row);
            player.Act();
            session->Step(kFrame);
            if (!tapped) {
                session->Draw(*renderer);
                if (!lateLibraries.joinable() && !engine::CurlLibrary::Available())
                    lateLibraries = std::jthread([] { engine::CurlLibrary::LoadNowInBackground(); });
            }
        }
        if (!tapped) {
            state.SkipWithError("the pack row never took taps");
            break;
        }
        const engine::RenderStats before = renderer->Stats();
        auto start = Clock::now();
        session->Draw(*renderer);
        const double ms = MillisSince(start);
        state.SetIterationTime(ms / 1000.0);
        firstMillis.push_back(ms);
        rasterised = std::max(rasterised, renderer->Stats().Rasterisations() - before.Rasterisations());
        layouts = std::max(layouts, renderer->Stats().layouts - before.layouts);
        if (const char* dir = std::getenv("DUALMIND_BENCH_SCREENSHOT_DIR"); dir && firstMillis.size() == 1)
            renderer->SavePng(std::string(dir) + "/preview-first-frame.png");
        session->Step(kFrame);
        auto next = Clock::now();
        session->Draw(*renderer);
        nextMillis.push_back(MillisSince(next));
    }
    Percentiles(state, std::move(firstMillis));
    if (!nextMillis.empty()) {
        std::sort(nextMillis.begin(), nextMillis.end());
        state.counters["next_p50_ms"] = nextMillis[nextMillis.size() / 2];
    }
    state.counters["rasterised"] = static_cast<double>(rasterised);
    state.counters["layouts"] = static_cast<double>(layouts);
}
BENCHMARK(BM_GamePreviewFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The service's answer to the votes fetch: `count` records, every other one for a round of the
// shipped catalogue (so each of its rounds appears many times), the rest for packs the game
// does not have.
std::string VotesBody(size_t count)
{
    std::vector<std::pair<std::string, std::string>> rounds;
    const char* env = std::getenv("DUALMIND_ASSETS");
    const std::string packs = std::string(env && *env ? env : BuildSettings::AssetsDir) + "/packs/";
    auto catalogue = nlohmann::json::parse(std::ifstream(packs + "catalogue.json"));
    for (const auto& file : catalogue["packs"]) {
        auto pack = nlohmann::json::parse(std::ifstream(packs + file.get<std::string>()));
        for (const auto& round : pack["rounds"])
            rounds.emplace_back(pack["id"].get<std::string>(), round["id"].get<std::string>());
    }
    std::vector<Quillmere::Web::WebStatObj> records;
    for (size_t i = 0; i < count; ++i) {
        const auto total = static_cast<int32_t>(5000 + i);
        if (i % 2 == 0) {
            const auto& [pack, round] = rounds[(i / 2) % rounds.size()];
            records.emplace_back(pack, round, total, static_cast<int32_t>(total / 3));
        } else {
            records.emplace_back("L-retired-" + std::to_string(i % 97), "R-retired-" + std::to_string(i),
                                 total, static_cast<int32_t>(total / 2));
        }
    }
    return Quillmere::Web::JsonHelper::ToJson(records);
}

int32_t VotesOfFirstRound(const std::string& packId)
{
    auto* web = Quillmere::Web::WebController::Instance();
    if (!web || !web->Database())
        return -1;
    for (const auto& pack : web->Database()->Libraries())
        if (pack->ID() == packId && !pack->Rounds().empty())
            return pack->Rounds().front()->Votes_A();
    return -1;
}

// The first pack played as fast as its controls allow, with the save store in a temporary folder
// and votes posted to a loopback service whose answer to the votes fetch (10,000 records) is held
// until the ninth round, then parsed and merged while play goes on. A frame is the input of that
// frame, Step(1/60) and the frame drawn at 540 × 960. One iteration is one whole pass.
void BM_GamePackPlayedFastWhileVotesMerge(benchmark::State& state)
{
    InitialiseVideo();
    Quiet quiet;
    const std::string body = VotesBody(10000);
    std::vector<double> millis;
    double mergeFrame = 0.0;
    int merges = 0;
    int mergedInRound = 0;
    for (auto _ : state) {
        // A renderer of its own for every pass: the first frame of each screen draws its texts cold.
        auto renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
        if (!renderer) {
            state.SkipWithError("no renderer");
            break;
        }
        LoopbackServer server;
        server.Handle(Quillmere::Web::WebController::GetRoundsPath, LoopbackReply::Hold(200, body));
        server.Handle(Quillmere::Web::WebController::UpdateRoundPath, LoopbackReply::Answer(200, "OK"));
        testing_support::TempFolder data;
        app::GameSession::Setup setup;
        setup.dataDir = data.Path();
        // Declared after the server, so that its HTTP client goes first.
        auto session = std::make_unique<app::GameSession>(GameOptions(server.BaseUrl()), setup);
        Player player(*session);
        bool released = false;
        bool merged = false;
        double passMillis = 0.0;
        const int32_t coinsBefore = Quillmere::Settings::Settings::Coins();
        for (long frame = 0; frame < 60L * 600; ++frame) {
            if (!released && player.RoundsStarted() >= 9) {
                server.ReleaseHeld();
                released = true;
            }
            const int32_t votesBefore = VotesOfFirstRound("L-food");
            double ms = player.Act();
            auto start = Clock::now();
            session->Step(kFrame);
            session->Draw(*renderer);
            ms += MillisSince(start);
            millis.push_back(ms);
            passMillis += ms;
            if (!merged && VotesOfFirstRound("L-food") != votesBefore) {
                merged = true;
                ++merges;
                mergedInRound = player.RoundsStarted();
                mergeFrame = std::max(mergeFrame, ms);
            }
            // Done once the reward is paid and the pack list it returns to has settled.
            if (player.Collected() && Quillmere::Settings::Settings::Coins() != coinsBefore) {
                for (int i = 0; i < 90; ++i) {
                    auto tail = Clock::now();
                    session->Step(kFrame);
                    session->Draw(*renderer);
                    double t = MillisSince(tail);
                    millis.push_back(t);
                    passMillis += t;
                }
                break;
            }
        }
        state.SetIterationTime(passMillis / 1000.0);
        if (!player.Collected() || !merged) {
            state.SkipWithError(!player.Collected() ? "the pack was not finished" : "the votes never merged");
            break;
        }
    }
    state.counters["frames"] = static_cast<double>(millis.size());
    state.counters["merge_frame_ms"] = mergeFrame;
    state.counters["merges"] = merges;
    state.counters["merged_in_round"] = mergedInRound;
    // The process's peak with every frame drawn: meaningful when this benchmark runs alone.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    Percentiles(state, std::move(millis));
}
BENCHMARK(BM_GamePackPlayedFastWhileVotesMerge)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace
