#include "app/Program.h"

#include "app/AutomationDriver.h"
#include "app/EarlyFonts.h"
#include "app/FramePacer.h"
#include "app/GameSession.h"
#include "app/ScriptParser.h"
#include "app/StartTimeline.h"
#include "app/TitleSighting.h"
#include "app/WindowSizeMemory.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SystemUrlOpener.h"
#include "engine/http/CurlLibrary.h"
#include "engine/render/sdl/ImageCodecs.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/save/DataFolder.h"
#include "engine/save/DataFolderLock.h"
#include "game/Library/ContentLoader.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace app {

namespace {

std::atomic<bool> g_Signalled{false};

void OnSignal(int)
{
    g_Signalled = true;
}

std::string TimestampName()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

const char* KeyName(SDL_Keycode key, Uint16 modifiers)
{
    switch (key) {
    case SDLK_TAB:
        return (modifiers & KMOD_SHIFT) ? "ShiftTab" : "Tab";
    case SDLK_LEFT:
        return "Left";
    case SDLK_RIGHT:
        return "Right";
    case SDLK_UP:
        return "Up";
    case SDLK_1:
    case SDLK_KP_1:
        return "1";
    case SDLK_DOWN:
        return "Down";
    case SDLK_2:
    case SDLK_KP_2:
        return "2";
    case SDLK_SPACE:
        return "Space";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return "Escape";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "Enter";
    case SDLK_F12:
        return "F12";
    case SDLK_d:
        return "D";
    case SDLK_BACKSPACE:
        return "Backspace";
    default:
        return nullptr;
    }
}

// The data folder, locked for this run (empty when it cannot be created), or none when another
// running game holds it, which has then been said.
std::optional<std::string> ResolveDataDir(const Options& options,
                                          std::unique_ptr<engine::DataFolderLock>& lock)
{
    std::string dataDir = engine::DataFolder::Resolve(options.dataDir);
    if (!engine::DataFolder::Ensure(dataDir)) {
        std::cerr << "dualmind: cannot create the data folder '" << dataDir
                  << "'; progress will not be kept\n";
        return std::string();
    }
    // Before anything is written there, the log included: one writer per folder.
    std::string holder;
    if (engine::DataFolderLock::Acquire(dataDir, lock, holder) == engine::DataFolderLock::Outcome::Held) {
        std::cerr << "dualmind: the data folder '" << dataDir << "' is in use by another running game ("
                  << holder
                  << "); close that one first, or give this one a folder of its own with --data-dir\n";
        return std::nullopt;
    }
    engine::Log::OpenFile(dataDir + "/dualmind.log");
    return dataDir;
}

int RunHeadless(const Options& options, const std::string& dataDir)
{
    GameSession::Setup setup;
    setup.dataDir = dataDir;
    setup.width = options.windowWidth;
    setup.height = options.windowHeight;
    if (!options.script) {
        // No script: the game runs on the wall clock until it is told to stop.
        GameSession session(options, setup);
        using clock = std::chrono::steady_clock;
        auto last = clock::now();
        while (!g_Signalled && !session.Engine().QuitRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            auto now = clock::now();
            session.Step(std::min(0.1, std::chrono::duration<double>(now - last).count()));
            last = now;
        }
        return 0;
    }

    std::string text;
    if (*options.script == "-") {
        std::ostringstream in;
        in << std::cin.rdbuf();
        text = in.str();
    } else {
        std::ifstream file(*options.script, std::ios::binary);
        if (!file) {
            std::cerr << "dualmind: cannot read the script '" << *options.script << "'\n";
            return 1;
        }
        std::ostringstream in;
        in << file.rdbuf();
        text = in.str();
    }
    ScriptParseResult script = ParseScript(text);
    if (!script.error.empty()) {
        std::cerr << "dualmind: script " << script.error << "\n";
        return 1;
    }
    // As in a window, the faces' files and the catalogue are found on threads of their own while
    // the save store opens and the scene is built, not one after the other; and so are libcurl
    // and SDL_image opened: SDL_image first, since the first frame drawn needs the title's
    // pictures, while the rounds request of the first step can wait in the client. With no GL
    // driver setting up beside them, there is no reason to wait for a first frame. The libraries'
    // thread starts last: opening a library holds the loader's lock, which starting a thread takes
    // too, and the first frame waits for fontconfig's configuration the fonts' thread loads.
    std::jthread fonts([] { EarlyFonts::Resolve(); });
    std::future<Quillmere::Library::ContentLoadResult> catalogue = std::async(std::launch::async, [] {
        using Quillmere::Library::ContentLoader;
        return ContentLoader::LoadCatalogue(ContentLoader::DefaultCatalogue());
    });
    engine::CurlLibrary::ExpectBackgroundLoad();
    std::jthread lateLibraries([] {
        engine::ImageCodecs::Get();
        engine::CurlLibrary::LoadNowInBackground();
    });
    setup.catalogue = [&catalogue] { return catalogue.get(); };
    GameSession session(options, setup);
    StartTimeline::Mark("session");
    AutomationDriver driver(session, std::cout, std::cerr);
    return driver.Run(script);
}

int RunWindow(const Options& options, const std::string& dataDir)
{
    // The catalogue is read and parsed on a thread of its own while SDL and the GL driver set up;
    // the session takes it when it is built.
    std::future<Quillmere::Library::ContentLoadResult> catalogue = std::async(std::launch::async, [] {
        using Quillmere::Library::ContentLoader;
        return ContentLoader::LoadCatalogue(ContentLoader::DefaultCatalogue());
    });
    // So are the faces' files (fontconfig's configuration with them), which the title's first
    // text would otherwise load inside a frame of navigation's interval.
    std::jthread fonts([] { EarlyFonts::Resolve(); });

    // Opens libcurl and SDL_image once the first frame is up (requests sent before wait for the
    // one, pictures for the other); joined on every way out, before the statics go.
    std::jthread lateLibraries;
    engine::CurlLibrary::ExpectBackgroundLoad();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // SDL's OpenGL renderer would compile a dozen shader programs as it starts, most of them for
    // video formats (YUV, NV12) the game never draws; a software GL driver keeps about 9 MiB of
    // compiler state for them. Its fixed-function path draws the same pixels (the title screen
    // reads back identical byte for byte) with only the states the frames use.
    SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "dualmind: cannot open a window (" << SDL_GetError() << "); try --headless\n";
        return 1;
    }
    StartTimeline::Mark("video");
    // The window opens at the size it had when it last closed, unless --window says otherwise.
    WindowSizeMemory remembered(dataDir);
    int width = options.windowWidth, height = options.windowHeight;
    if (!options.windowGiven)
        if (auto saved = remembered.Load())
            width = saved->width, height = saved->height;
    SDL_Window* window = SDL_CreateWindow("Dualmind", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "dualmind: cannot open a window (" << SDL_GetError() << "); try --headless\n";
        SDL_Quit();
        return 1;
    }
    SDL_SetWindowMinimumSize(window, 270, 480);
    StartTimeline::Mark("window");
    int code = 0;
    {
        auto renderer = engine::SdlRenderer::CreateForWindow(window, {});
        StartTimeline::Mark("renderer");

        if (!renderer) {
            std::cerr << "dualmind: cannot draw into the window; try --headless\n";
            SDL_DestroyWindow(window);
            SDL_Quit();
            return 1;
        }
        GameSession::Setup setup;
        setup.dataDir = dataDir;
        setup.windowAudio = true;
        setup.catalogue = [&catalogue] { return catalogue.get(); };
        setup.width = renderer->OutputWidth();
        setup.height = renderer->OutputHeight();
        GameSession session(options, setup);
        StartTimeline::Mark("session");
        TitleSighting title(session.Scene());

        // Window points to output pixels (they differ on a HiDPI display).
        auto toPixels = [&](int x, int y) {
            int pointsW = 1, pointsH = 1;
            SDL_GetWindowSize(window, &pointsW, &pointsH);
            float sx = static_cast<float>(session.DisplayWidth()) / static_cast<float>(std::max(1, pointsW));
            float sy = static_cast<float>(session.DisplayHeight()) / static_cast<float>(std::max(1, pointsH));
            return std::pair<float, float>{static_cast<float>(x) * sx, static_cast<float>(y) * sy};
        };
        bool pressed = false;
        float pressX = 0, pressY = 0, lastY = 0;
        bool dragging = false;
        const float dragThreshold = 12.0f;

        using clock = std::chrono::steady_clock;
        auto last = clock::now();
        auto seconds = [](clock::time_point t) {
            return std::chrono::duration<double>(t.time_since_epoch()).count();
        };
        bool firstFrame = true;
        // Frames are paced here rather than by the display: a driver that ignores vertical sync
        // would otherwise spin a core. Between frames the loop sleeps in the event wait, so input
        // is still handled the moment it arrives.
        FramePacer pacer;
        auto handle = [&](const SDL_Event& event) {
            switch (event.type) {
            case SDL_QUIT:
                session.Engine().RequestQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    auto [x, y] = toPixels(event.button.x, event.button.y);
                    pressed = true, dragging = false;
                    pressX = x, pressY = y, lastY = y;
                }
                break;
            case SDL_MOUSEMOTION:
                if (pressed) {
                    auto [x, y] = toPixels(event.motion.x, event.motion.y);
                    if (!dragging && std::abs(y - pressY) + std::abs(x - pressX) > dragThreshold)
                        dragging = true;
                    if (dragging) {
                        // Dragging the list upwards shows what lies below, as on a phone.
                        float scale = session.CanvasScale();
                        session.Scroll(pressX, pressY, (lastY - y) / scale / -120.0f);
                        lastY = y;
                    }
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && pressed) {
                    pressed = false;
                    if (!dragging) {
                        auto [x, y] = toPixels(event.button.x, event.button.y);
                        session.TapAt(x, y);
                    }
                }
                break;
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                auto [x, y] = toPixels(mx, my);
                session.Scroll(x, y, event.wheel.preciseY);
                break;
            }
            case SDL_KEYDOWN:
                if (event.key.repeat == 0) {
                    if (const char* name = KeyName(event.key.keysym.sym, event.key.keysym.mod)) {
                        if (std::string(name) == "F12") {
                            std::string file = (dataDir.empty() ? std::string(".") : dataDir) +
                                               "/screenshot-" + TimestampName() + ".png";
                            if (renderer->SavePng(file))
                                engine::Log::Info("Screenshot saved to " + file);
                        } else {
                            session.Key(name);
                        }
                    }
                }
                break;
            case SDL_TEXTINPUT:
                session.TypeText(event.text.text);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    renderer->OutputLost();
                    session.Invalidate();
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
                renderer->OutputLost();
                session.Invalidate();
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture went with the device.
                renderer->ClearCaches();
                session.Invalidate();
                break;
            default:
                break;
            }
        };
        while (!g_Signalled && !session.Engine().QuitRequested()) {
            double wait = pacer.WaitBefore(seconds(clock::now()));
            if (wait > 0.0) {
                SDL_Event event;
                if (SDL_WaitEventTimeout(&event, std::max(1, static_cast<int>(wait * 1000.0))))
                    handle(event);
                continue;
            }
            pacer.FrameStarted(seconds(clock::now()));
            SDL_Event event;
            while (SDL_PollEvent(&event))
                handle(event);
            auto now = clock::now();
            double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            session.Step(std::min(dt, 0.1));
            if (firstFrame)
                StartTimeline::Mark("first step");
            if (renderer->OutputWidth() != session.DisplayWidth() ||
                renderer->OutputHeight() != session.DisplayHeight())
                session.SetDisplaySize(renderer->OutputWidth(), renderer->OutputHeight());
            const bool drew = session.DrawIfChanged(*renderer);
            if (firstFrame) {
                firstFrame = false;
                StartTimeline::Mark("first frame");
                // libcurl and SDL_image (with the dozens of libraries behind them) are opened now,
                // not at exec: the first frame needs neither (the title is still transparent), and
                // opening a library holds the loader's lock, which SDL's video, the GL driver and
                // every new thread also take while the first frame is prepared. Requests sent
                // meanwhile wait in the client; a picture drawn first waits for its codecs.
                // One thread for both: each thread that allocates gets an arena of its own.
                lateLibraries = std::jthread([] {
                    engine::CurlLibrary::LoadNowInBackground();
                    engine::ImageCodecs::Get();
                });
                double ms = StartTimeline::MillisecondsSinceOrigin();
                engine::Log::Info("First frame drawn " + std::to_string(static_cast<int>(ms)) +
                                  " ms after start");
            }
            if (drew)
                title.FrameDrawn();
        }
        session.Quit();
        if (!(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
            int closedW = 0, closedH = 0;
            SDL_GetWindowSize(window, &closedW, &closedH);
            remembered.Save({closedW, closedH});
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}

} // namespace

int RunProgram(const Options& options)
{
    StartTimeline::Mark("main");
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    engine::SystemUrlOpener::Install();
    std::unique_ptr<engine::DataFolderLock> lock;
    std::optional<std::string> dataDir = ResolveDataDir(options, lock);
    if (!dataDir)
        return 3;
    StartTimeline::Mark("data folder");
    return options.headless ? RunHeadless(options, *dataDir) : RunWindow(options, *dataDir);
}

} // namespace app
