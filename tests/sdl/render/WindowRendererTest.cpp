#include "engine/render/OverdrawCuller.h"
#include "tests/sdl/render/RenderFixture.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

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

// The renderer of a hidden window, drawn in software so that its surface can be read back.
std::unique_ptr<SdlRenderer> SoftwareWindowRenderer(SDL_Window* window)
{
    SdlRenderer::WindowOptions options;
    options.vsync = false;
    options.software = true;
    return SdlRenderer::CreateForWindow(window, options);
}

// A hidden, resizable window drawn in software, with the picture "Dot" among the resources.
class SoftwareWindowTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        std::ofstream(Resource("Dot.svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><circle cx="4" cy="4" r="4" fill="#0f0"/></svg>)";
        m_Window = SDL_CreateWindow("test", 0, 0, 540, 960, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        ASSERT_NE(m_Window, nullptr) << SDL_GetError();
        m_Windowed = SoftwareWindowRenderer(m_Window);
        ASSERT_NE(m_Windowed, nullptr);
    }
    void TearDown() override
    {
        m_Windowed.reset();
        if (m_Window)
            SDL_DestroyWindow(m_Window);
        RenderTest::TearDown();
    }

    SDL_Window* m_Window = nullptr;
    std::unique_ptr<SdlRenderer> m_Windowed;
};

// Pixels, every third in both directions, where the window's renderer reads back other than `whole`.
int SampledDifference(const std::function<Pixel(int, int)>& whole, SdlRenderer& windowed)
{
    int differing = 0;
    for (int y = 0; y < 960; y += 3)
        for (int x = 0; x < 540; x += 3) {
            Pixel a = whole(x, y);
            Pixel b = windowed.ReadPixel(x, y);
            differing += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
        }
    return differing;
}

TEST_F(SoftwareWindowTest, AWindowDrawnInSoftwareShowsExactlyTheOffscreenFrame)
{
    EXPECT_EQ(m_Windowed->OutputWidth(), 540);
    EXPECT_EQ(m_Windowed->OutputHeight(), 960);
    DrawScene(R());
    // Drawn in software, the window's surface still holds the frame after it is presented.
    DrawScene(*m_Windowed);
    EXPECT_EQ(SampledDifference([this](int x, int y) { return At(x, y); }, *m_Windowed), 0);
}

// A screen fading: a veil, a card, its corners, texts and an icon, every one at the group's alpha;
// over a list of `rows` texts, or straight over the background (the veil, and a second one, then
// blend over one colour).
void DrawFadingScreen(Renderer& r, float alpha, int rows)
{
    r.BeginFrame(Grey);
    TextStyle style;
    style.fontSize = 48;
    style.color = Rgba{0.9f, 0.85f, 0.6f, 1.0f};
    if (rows == 0)
        r.FillRect(CanvasRect{-100, -100, 1280, 2120}, Rgba{0.4f, 0.1f, 0.0f, 0.3f}, alpha);
    for (int i = 0; i < rows; ++i)
        r.DrawText({{"Row " + std::to_string(i) + " of the list beneath", std::nullopt, 100, ""}},
                   CanvasRect{60, 100 + i * 280.0f, 960, 120}, style, alpha);
    r.FillRect(CanvasRect{0, 0, 1080, 1920}, Rgba{0.05f, 0.0f, 0.1f, 0.7f}, alpha);
    r.FillRoundedRect(CanvasRect{90, 400, 900, 1120}, 56, Rgba{0.25f, 0.2f, 0.4f, 1.0f}, alpha);
    r.FillRoundedRect(CanvasRect{180, 1300, 720, 136}, 68, Rgba{0.95f, 0.75f, 0.2f, 0.9f}, alpha);
    r.DrawImage("Dot", CanvasRect{435, 500, 210, 210}, {}, alpha);
    r.DrawText({{"Enjoying the game? ", std::nullopt, 100, ""}, {"Rate it", Red, 120, "DejaVu Sans:bold"}},
               CanvasRect{150, 800, 780, 300}, style, alpha);
    r.EndFrame();
}

TEST_F(SoftwareWindowTest, AFadingScreenInASoftwareWindowIsTheOffscreenFramePixelForPixel)
{
    // Offscreen, fills and copies are blended in place; a software window still draws through SDL.
    for (int rows : {6, 0})
        for (float alpha : {0.004f, 0.05f, 0.5f, 0.502f, 0.93f, 1.0f}) {
            DrawFadingScreen(R(), alpha, rows);
            DrawFadingScreen(*m_Windowed, alpha, rows);
            // Both encoded from their ARGB pixels by the same encoder: equal bytes, equal pixels.
            std::string offscreen;
            std::string presented;
            ASSERT_TRUE(R().EncodeFrame(offscreen));
            ASSERT_TRUE(m_Windowed->EncodeFrame(presented));
            EXPECT_TRUE(offscreen == presented) << "at alpha " << alpha << " over " << rows << " rows";
        }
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

TEST_F(SoftwareWindowTest, AWindowStartingFramesFromAKeptPictureShowsExactlyTheOffscreenFrame)
{
    auto whole = SdlRenderer::CreateOffscreen(540, 960);
    ASSERT_NE(whole, nullptr);
    DrawLayeredScene(*whole);
    // The pictures alone: still frames would be drawn over the kept frame.
    m_Windowed->SetRepaints(false);
    // The second frame cuts the picture, the third starts from it.
    for (int i = 0; i < 3; ++i)
        DrawLayeredScene(*m_Windowed);
    EXPECT_EQ(m_Windowed->Stats().layersReused, 1) << "the last frame came from the picture";
    EXPECT_EQ(SampledDifference([&whole](int x, int y) { return whole->ReadPixel(x, y); }, *m_Windowed), 0);
}

// A screen whose icon floats over a translucent card, as the preview's does; `iconY` moves it and
// `label` changes a text under the card; `veil` is the alpha of the veil over the whole canvas.
void DrawFloatingIcon(Renderer& target, float iconY, const std::string& label, float veil = 0.5f)
{
    OverdrawCuller frame(target);
    frame.BeginFrame(Grey);
    TextStyle style;
    style.fontSize = 40;
    style.color = White;
    for (int i = 0; i < 8; ++i)
        frame.DrawText({{"Row " + std::to_string(i) + " under the card", std::nullopt, 100, ""}},
                       CanvasRect{60, 100 + i * 200.0f, 900, 120}, style);
    frame.DrawText({{label, std::nullopt, 100, ""}}, CanvasRect{60, 1700, 900, 120}, style);
    frame.FillRect(CanvasRect{0, 0, 1080, 1920}, Rgba{0.0f, 0.0f, 0.0f, 1.0f}, veil);
    frame.FillRoundedRect(CanvasRect{90, 300, 900, 1100}, 56, Rgba{0.2f, 0.15f, 0.35f, 0.9f});
    frame.DrawImage("Dot", CanvasRect{440, iconY, 200, 200});
    frame.DrawText({{"A pack of questions", std::nullopt, 100, ""}}, CanvasRect{140, 900, 800, 120}, style);
    frame.FillRoundedRect(CanvasRect{240, 1200, 600, 140}, 40, Rgba{0.9f, 0.8f, 0.2f, 1.0f});
    frame.EndFrame();
}

// What a software window presented: its surface, which the renderer copies the kept frame into.
Pixel Presented(SDL_Window* window, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || x >= surface->w || y >= surface->h)
        return Pixel{};
    Uint32 value = 0;
    SDL_LockSurface(surface);
    std::memcpy(&value,
                static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                    x * surface->format->BytesPerPixel,
                static_cast<std::size_t>(surface->format->BytesPerPixel));
    SDL_UnlockSurface(surface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return Pixel{r, g, b, 255};
}

// Paints the presented frame over, as a window's back buffer that is not kept may be left.
void SpoilBackBuffer(SDL_Window* window)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
}

// Output pixels where what the window presented differs from a frame drawn whole offscreen.
int Differing(SDL_Window* window, SdlRenderer& whole)
{
    int differing = 0;
    for (int y = 0; y < whole.OutputHeight(); ++y)
        for (int x = 0; x < whole.OutputWidth(); ++x) {
            const Pixel a = whole.ReadPixel(x, y);
            const Pixel b = Presented(window, x, y);
            differing += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
        }
    return differing;
}

class WindowRepaintTest : public SoftwareWindowTest
{
protected:
    // Draws a frame in the window over a spoiled back buffer and the same frame whole offscreen;
    // the pixels differing between what the window presented and the whole frame.
    int Compare(float iconY, const std::string& label, float veil = 0.5f)
    {
        SpoilBackBuffer(m_Window);
        DrawFloatingIcon(*m_Windowed, iconY, label, veil);
        auto whole = SdlRenderer::CreateOffscreen(m_Windowed->OutputWidth(), m_Windowed->OutputHeight());
        EXPECT_NE(whole, nullptr);
        if (!whole)
            return -1;
        DrawFloatingIcon(*whole, iconY, label, veil);
        return Differing(m_Window, *whole);
    }
};

TEST_F(WindowRepaintTest, framesPresentedThroughTheKeptFrameEqualFramesDrawnWhole)
{
    struct Step
    {
        const char* what;
        float iconY;
        const char* label;
        float veil;
        // Drawn over the kept frame rather than whole or from a picture.
        bool repainted;
    };
    const Step steps[] = {
        {"first frame", 600, "Label", 0.5f, false},
        {"the same again: nothing drawn but the copy", 600, "Label", 0.5f, true},
        {"the icon floats a pixel", 602, "Label", 0.5f, true},
        {"by less than a pixel", 602.6f, "Label", 0.5f, true},
        {"a text under the veil and the card changes", 602.6f, "Another label", 0.5f, true},
        {"the icon floats back", 600, "Another label", 0.5f, true},
        {"the veil fades: every pixel changes, the picture is cut", 600, "Another label", 0.6f, false},
        {"it fades on: drawn from the picture into the kept frame", 600, "Another label", 0.7f, false},
        {"and the icon floats over that", 604, "Another label", 0.7f, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const long before = m_Windowed->Stats().framesRepainted;
        EXPECT_EQ(Compare(step.iconY, step.label, step.veil), 0)
            << "the presented frame differs from one drawn whole";
        EXPECT_EQ(m_Windowed->Stats().framesRepainted - before, step.repainted ? 1 : 0);
    }
    EXPECT_GE(m_Windowed->Stats().layersReused, 1) << "a frame started from the kept picture";
    m_Windowed->ResetStats();
    DrawFloatingIcon(*m_Windowed, 604, "Another label", 0.7f);
    EXPECT_EQ(m_Windowed->Stats().drawCalls, 1) << "a still frame is the copy of the kept frame";
}

TEST_F(WindowRepaintTest, aLostOutputAResizeAndRepaintsTurnedOffDrawWhole)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Compare(600, "Label"), 0);

    // The targets were lost or the window uncovered.
    m_Windowed->OutputLost();
    long before = m_Windowed->Stats().framesRepainted;
    EXPECT_EQ(Compare(602, "Label"), 0);
    EXPECT_EQ(m_Windowed->Stats().framesRepainted, before) << "drawn whole after the output was lost";
    EXPECT_EQ(Compare(604, "Label"), 0);
    EXPECT_EQ(m_Windowed->Stats().framesRepainted, before + 1) << "and over the kept frame again after it";

    SDL_SetWindowSize(m_Window, 480, 960);
    SDL_PumpEvents();
    before = m_Windowed->Stats().framesRepainted;
    EXPECT_EQ(Compare(604, "Label"), 0);
    EXPECT_EQ(m_Windowed->OutputWidth(), 480);
    EXPECT_EQ(m_Windowed->Stats().framesRepainted, before) << "drawn whole after a resize";
    // The frame after it was laid out at the old size, which its start records: also whole.
    EXPECT_EQ(Compare(606, "Label"), 0);
    before = m_Windowed->Stats().framesRepainted;
    EXPECT_EQ(Compare(608, "Label"), 0);
    EXPECT_EQ(m_Windowed->Stats().framesRepainted, before + 1);

    // Dropped textures take the kept frame with them.
    m_Windowed->ClearCaches();
    before = m_Windowed->Stats().framesRepainted;
    EXPECT_EQ(Compare(610, "Label"), 0);
    EXPECT_EQ(m_Windowed->Stats().framesRepainted, before) << "drawn whole after dropped caches";

    m_Windowed->SetRepaints(false);
    EXPECT_EQ(Compare(612, "Label"), 0);
    EXPECT_EQ(Compare(614, "Label"), 0);
    EXPECT_EQ(m_Windowed->Stats().framesRepainted, before) << "straight into the back buffer, always whole";
}

} // namespace
