#include "engine/render/OverdrawCuller.h"
#include "tests/sdl/render/RenderFixture.h"

#include <SDL.h>

#include <fstream>

using namespace engine;
using namespace render_tests;

namespace {

// One scene of every kind of drawing.
void DrawScene(Renderer& r)
{
    r.BeginFrame(Grey);
    r.FillRoundedRect(CanvasRect{40, 40, 1000, 400}, 40, Rgba{0.2f, 0.3f, 0.6f, 0.8f});
    TextStyle style;
    style.fontSize = 56;
    style.horizontal = HorizontalAlignment::Center;
    r.DrawText({{"Выбор ", Red, 100, ""}, {"made", std::nullopt, 120, "DejaVu Sans:bold"}},
               CanvasRect{40, 80, 1000, 300}, style);
    r.DrawImage("Dot", CanvasRect{440, 600, 200, 200});
    r.EndFrame();
}

TEST_F(RenderTest, AWindowDrawnInSoftwareShowsExactlyTheOffscreenFrame)
{
    std::ofstream(Resource("Dot.svg"))
        << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><circle cx="4" cy="4" r="4" fill="#0f0"/></svg>)";
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        SdlRenderer::WindowOptions options;
        options.vsync = false;
        options.software = true;
        auto windowed = SdlRenderer::CreateForWindow(window, options);
        ASSERT_NE(windowed, nullptr);
        EXPECT_EQ(windowed->OutputWidth(), 540);
        EXPECT_EQ(windowed->OutputHeight(), 960);
        DrawScene(R());
        // Drawn in software, the window's surface still holds the frame after it is presented.
        DrawScene(*windowed);
        int differing = 0;
        for (int y = 0; y < 960; y += 3)
            for (int x = 0; x < 540; x += 3) {
                Pixel a = At(x, y);
                Pixel b = windowed->ReadPixel(x, y);
                differing += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
    }
    SDL_DestroyWindow(window);
}

// The same scene with enough calls for a kept picture, passed whole through the culler.
void DrawLayeredScene(Renderer& target)
{
    OverdrawCuller frame(target);
    frame.BeginFrame(Grey);
    TextStyle style;
    style.fontSize = 40;
    style.color = White;
    for (int i = 0; i < 10; ++i) {
        frame.FillRoundedRect(CanvasRect{40, 40 + i * 180.0f, 1000, 160}, 30, Rgba{0.2f, 0.3f, 0.6f, 0.8f});
        frame.DrawText({{"Row " + std::to_string(i), std::nullopt, 100, ""}},
                       CanvasRect{80, 60 + i * 180.0f, 900, 120}, style);
    }
    frame.EndFrame();
}

TEST_F(RenderTest, AWindowStartingFramesFromAKeptPictureShowsExactlyTheOffscreenFrame)
{
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        SdlRenderer::WindowOptions options;
        options.vsync = false;
        options.software = true;
        auto windowed = SdlRenderer::CreateForWindow(window, options);
        ASSERT_NE(windowed, nullptr);
        auto whole = SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_NE(whole, nullptr);
        DrawLayeredScene(*whole);
        // The second frame cuts the picture, the third starts from it.
        for (int i = 0; i < 3; ++i)
            DrawLayeredScene(*windowed);
        EXPECT_EQ(windowed->Stats().layersReused, 1) << "the last frame came from the picture";
        int differing = 0;
        for (int y = 0; y < 960; y += 3)
            for (int x = 0; x < 540; x += 3) {
                Pixel a = whole->ReadPixel(x, y);
                Pixel b = windowed->ReadPixel(x, y);
                differing += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
    }
    SDL_DestroyWindow(window);
}

} // namespace
