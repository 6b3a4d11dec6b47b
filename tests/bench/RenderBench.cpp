/*
 * Measures how long one fixed, busy screen takes to draw on an offscreen SDL renderer, with its
 * caches warm and with them emptied before each frame. Both benchmarks build a BenchScene, which
 * writes the icons to a temporary folder, points the resource root at it and creates the renderer.
 * DrawBusyFrame passes the same texts and icons on every call, so the warm benchmark can reuse the
 * work of its first, untimed frame. SDL and the resource root are shared by the whole process, so
 * one scene must end before another begins.
 */
#include "engine/core/Resources.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/HeadlessEngine.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Icons of the kind the screens show: a coin, a lock, a star, a pack badge.
void WriteIcons(const testing_support::TempFolder& folder)
{
    // The folder has to exist first, as std::ofstream creates no directories and would fail
    // silently. Each stream is a temporary that closes at the end of its statement, so the files
    // are complete before a renderer reads them.
    std::filesystem::create_directories(folder.File("Icons"));
    std::ofstream(folder.File("Icons/Coin.svg"))
        << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><circle cx="32" cy="32" r="30" fill="#f5c542"/><circle cx="32" cy="32" r="22" fill="none" stroke="#b8860b" stroke-width="4"/><text x="32" y="40" font-size="24" text-anchor="middle">$</text></svg>)";
    std::ofstream(folder.File("Icons/Lock.svg"))
        << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 64"><rect x="4" y="28" width="40" height="32" rx="6" fill="#dddddd"/><path d="M12 28 V18 a12 12 0 0 1 24 0 V28" fill="none" stroke="#dddddd" stroke-width="6"/></svg>)";
    std::ofstream(folder.File("Icons/Star.svg"))
        << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M12 2l3 7h7l-5.5 4.5L18.5 21 12 16.5 5.5 21l2-7.5L2 9h7z" fill="#ffd700"/></svg>)";
    std::ofstream(folder.File("Icons/Badge.svg"))
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96"><rect width="96" height="96" rx="18" fill="#5b3cc4"/><circle cx="48" cy="48" r="28" fill="#ffffff" opacity="0.6"/></svg>)";
}

// The pack list as the game shows it: a header, eight rows (badge, title, description,
// progress, price with coin and lock), a coin counter and a bottom bar: 38 labels,
// 20 images and a dozen panels.
void DrawBusyFrame(Renderer& r)
{
    const Rgba background{0.09f, 0.08f, 0.15f, 1.0f};
    const Rgba panel{0.18f, 0.16f, 0.28f, 0.92f};
    const Rgba accent{0.36f, 0.24f, 0.77f, 1.0f};
    const Rgba white{1, 1, 1, 1};
    const Rgba muted{0.75f, 0.74f, 0.82f, 1};
    const Rgba gold{0.96f, 0.77f, 0.26f, 1};
    r.BeginFrame(background);

    TextStyle title;
    title.fontSize = 72;
    title.horizontal = HorizontalAlignment::Center;
    title.vertical = VerticalAlignment::Middle;
    r.FillRect(CanvasRect{0, 0, 1080, 200}, accent);
    r.DrawText({{"DUAL", gold, 100, "PerfectDOSVGA437"}, {"MIND", white, 100, "PerfectDOSVGA437"}},
               CanvasRect{0, 0, 1080, 200}, title);
    r.DrawImage("Icons/Coin", CanvasRect{800, 60, 80, 80});
    TextStyle counter;
    counter.fontSize = 48;
    counter.vertical = VerticalAlignment::Middle;
    r.DrawText({{"1 250", white, 100, "DejaVu Sans:bold"}}, CanvasRect{890, 60, 180, 80}, counter);

    TextStyle rowTitle;
    rowTitle.fontSize = 44;
    rowTitle.font = "DejaVu Sans:bold";
    TextStyle rowText;
    rowText.fontSize = 30;
    rowText.color = muted;
    TextStyle price;
    price.fontSize = 38;
    price.horizontal = HorizontalAlignment::Right;
    price.vertical = VerticalAlignment::Middle;
    const char* names[] = {"Everyday dilemmas", "Города и страны", "Food fights",        "Супергерои",
                           "Work and money",    "Путешествия",     "Science or fiction", "Ретро игры"};
    // The clip spans y 220 to 1720. Rows start 180 apart from 240, so the last begins at 240 + 7 *
    // 180 = 1500 and ends at 1660, inside it. PopClip must come before the bottom bar, which
    // starts at 1720 and would be clipped away.
    r.PushClip(CanvasRect{0, 220, 1080, 1500});
    for (int i = 0; i < 8; ++i) {
        const float y = 240.0f + static_cast<float>(i) * 180.0f;
        r.FillRoundedRect(CanvasRect{40, y, 1000, 160}, 28, panel);
        r.DrawImage("Icons/Badge", CanvasRect{64, y + 24, 112, 112});
        r.DrawText({{names[i], std::nullopt, 100, ""}}, CanvasRect{200, y + 16, 560, 60}, rowTitle);
        r.DrawText({{"Forty rounds about the things people argue over at dinner", std::nullopt, 100, ""}},
                   CanvasRect{200, y + 70, 560, 80}, rowText);
        r.DrawText({{std::to_string(i * 5) + "/40", gold, 100, ""}}, CanvasRect{780, y + 16, 240, 50}, price);
        if (i % 2 == 0) {
            r.DrawImage("Icons/Coin", CanvasRect{800, y + 86, 48, 48});
            r.DrawImage("Icons/Lock", CanvasRect{980, y + 84, 40, 52}, ImageStyle{white, true});
        } else {
            r.DrawImage("Icons/Star", CanvasRect{960, y + 86, 56, 56});
        }
        // Right alignment ends the price at x = 960, between the coin at 800 to 848 and the lock
        // or star further right. Prices run from 100 to 450 and differ on each row, while the
        // description is the same on all eight.
        r.DrawText({{std::to_string(100 + i * 50), std::nullopt, 100, ""}}, CanvasRect{780, y + 80, 180, 60},
                   price);
    }
    r.PopClip();

    r.FillRect(CanvasRect{0, 1720, 1080, 200}, panel);
    TextStyle button;
    button.fontSize = 40;
    button.horizontal = HorizontalAlignment::Center;
    button.vertical = VerticalAlignment::Middle;
    const char* buttons[] = {"Back", "Настройки", "Play"};
    for (int i = 0; i < 3; ++i) {
        // Buttons start at x = 60, 400 and 740 and the last ends at 1020, so both margins are 60.
        // The radius of 60 is half the height, which makes the ends semicircles.
        CanvasRect box{60.0f + static_cast<float>(i) * 340.0f, 1760, 280, 120};
        r.FillRoundedRect(box, 60, accent);
        r.DrawText({{buttons[i], std::nullopt, 100, ""}}, box, button);
    }
    TextStyle hint;
    hint.fontSize = 26;
    hint.horizontal = HorizontalAlignment::Center;
    hint.color = Rgba{1, 1, 1, 0.6f};
    r.DrawText({{"Tap a pack to see its rounds", std::nullopt, 100, ""}}, CanvasRect{0, 1690, 1080, 30},
               hint);
    r.EndFrame();
}

struct BenchScene
{
    BenchScene()
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        // SDL reads SDL_VIDEODRIVER while it initialises video, so the variable is set before this
        // call. The zero passed to setenv keeps a driver already chosen in the environment.
        SDL_Init(SDL_INIT_VIDEO);
        previousRoot = Resources::Root();
        WriteIcons(folder);
        Resources::SetRoot(folder.Path());
        // Half the 1080 by 1920 span of the drawing coordinates on each side. The result can be
        // null, which the benchmarks test before drawing.
        renderer = SdlRenderer::CreateOffscreen(540, 960);
    }
    ~BenchScene()
    {
        // The renderer must go before SDL_Quit, as its SDL objects depend on the library. Left to
        // member destruction, it would go after.
        renderer.reset();
        Resources::SetRoot(previousRoot);
        SDL_Quit();
    }
    testing_support::TempFolder folder;
    std::string previousRoot;
    std::unique_ptr<SdlRenderer> renderer;
};

// The steady frame: what a screen costs once its texts and icons are cached.
void BM_RenderBusyFrame540x960(benchmark::State& state)
{
    BenchScene scene;
    if (!scene.renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    DrawBusyFrame(*scene.renderer);
    if (const char* shot = std::getenv("DUALMIND_BENCH_SCREENSHOT"))
        scene.renderer->SavePng(shot);
    // Read after the warm-up frame, so the rasterised counter covers the timed frames alone and
    // shows 0 when the caches served them all.
    const long warmRasterisations = scene.renderer->Stats().Rasterisations();
    std::vector<double> millis;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        DrawBusyFrame(*scene.renderer);
        auto t1 = std::chrono::steady_clock::now();
        millis.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(millis.begin(), millis.end());
    // With 200 samples the median is index 100 and the 99th percentile index 198, the second
    // largest.
    state.counters["p50_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
    state.counters["rasterised"] =
        static_cast<double>(scene.renderer->Stats().Rasterisations() - warmRasterisations);
    // The extra one is the warm-up frame: 100 iterations mean 101 frames drawn.
    state.counters["draw_calls"] =
        static_cast<double>(scene.renderer->Stats().drawCalls) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(BM_RenderBusyFrame540x960)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first frame of a screen, with every text and icon rasterised.
void BM_RenderBusyFrameCold540x960(benchmark::State& state)
{
    BenchScene scene;
    if (!scene.renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    for (auto _ : state) {
        // Clearing falls inside the timed loop, so its cost is part of the cold figure.
        scene.renderer->ClearCaches();
        DrawBusyFrame(*scene.renderer);
    }
}
BENCHMARK(BM_RenderBusyFrameCold540x960)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
