#include "app/Program.h"

#include "engine/core/Engine.h"
#include "engine/core/LanguageId.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/save/SaveStore.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

namespace app {

namespace {
std::atomic<bool> g_Signalled{false};

void OnSignal(int)
{
    g_Signalled = true;
}

void BuildScene(engine::Scene& scene)
{
    // The screens come with the scene layout; for now the scene holds its root only.
    scene.CreateObject("Canvas");
}
} // namespace

int RunProgram(const Options& options)
{
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::string dataDir = engine::DataFolder::Resolve(options.dataDir);
    if (!engine::DataFolder::Ensure(dataDir))
        engine::Log::Error("Cannot create the data folder '" + dataDir + "'");
    else
        engine::Log::OpenFile(dataDir + "/dualmind.log");
    if (options.language)
        engine::Device::SetLanguageOverride(*options.language == "ru" ? engine::LanguageId::Russian
                                                                      : engine::LanguageId::English);
    if (options.seed)
        engine::Random::Seed(*options.seed);

    engine::Engine engine;
    engine.SetService<engine::SaveStore>(
        std::shared_ptr<engine::SaveStore>(engine::SaveStore::OpenFile(dataDir + "/" + engine::DataFolder::DatabaseName)));
    engine.GetScene().Load(BuildScene);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!options.headless) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::cerr << "dualmind: cannot open a window (" << SDL_GetError() << "); try --headless\n";
            return 1;
        }
        window = SDL_CreateWindow("Dualmind", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.windowWidth,
                                  options.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    }

    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!g_Signalled && !engine.QuitRequested()) {
        if (window) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                if (event.type == SDL_QUIT)
                    engine.RequestQuit();
        }
        auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        engine.Step(std::min(dt, 0.1));
        if (renderer) {
            SDL_SetRenderDrawColor(renderer, 0x1d, 0x1b, 0x2e, 0xff);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    engine.Quit();
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window) {
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    return 0;
}

} // namespace app
