// The pack list is thrown away and built anew at every show: the cost of a show (ten rows copied
// from the template and filled, last show's rows destroyed) and of the first frame drawn after it.
#include "tests/sdl/screens/MenuScreensFixture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using screen_tests::MenuScreens;

struct Quiet
{
    Quiet() : log(false) {}
    engine::LogCapture log;
};

void InitialiseVideo()
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_VIDEO);
}

void Percentiles(benchmark::State& state, std::vector<double>& millis)
{
    std::sort(millis.begin(), millis.end());
    if (millis.empty())
        return;
    state.counters["p50_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
}

void BM_SelectorShowRebuildsTheList(benchmark::State& state)
{
    Quiet quiet;
    MenuScreens scene;
    scene.Build();
    std::vector<double> millis;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        scene.set.selector->Initialize();
        scene.run->Step(); // the old rows go at the end of the frame
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    Percentiles(state, millis);
}
BENCHMARK(BM_SelectorShowRebuildsTheList)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SelectorShowAndFirstFrame540x960(benchmark::State& state)
{
    InitialiseVideo();
    Quiet quiet;
    MenuScreens scene;
    scene.Build();
    scene.menu->ShowSelector();
    scene.Advance(1.2);
    auto renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
    if (!renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    const engine::SceneDrawer::Style style = app::DrawStyle();
    engine::SceneDrawer::Draw(scene.run->Scene(), *renderer, style);
    std::vector<double> millis;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        scene.set.selector->Initialize();
        scene.run->Step();
        engine::SceneDrawer::Draw(scene.run->Scene(), *renderer, style);
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    Percentiles(state, millis);
}
BENCHMARK(BM_SelectorShowAndFirstFrame540x960)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
