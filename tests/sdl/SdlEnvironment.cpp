#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every test of this program runs on SDL's dummy drivers: no display, no sound card. Video is
// initialised as the headless game does, to show the renderer needs nothing more.
class SdlEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

} // namespace
