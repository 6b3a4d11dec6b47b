#pragma once

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace engine {
inline std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "rgba(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
} // namespace engine

namespace render_tests {

inline const engine::Rgba Black{0.0f, 0.0f, 0.0f, 1.0f};
inline const engine::Rgba White{1.0f, 1.0f, 1.0f, 1.0f};
inline const engine::Rgba Red{1.0f, 0.0f, 0.0f, 1.0f};
inline const engine::Rgba Green{0.0f, 1.0f, 0.0f, 1.0f};
inline const engine::Rgba Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline const engine::Rgba Grey{0.25f, 0.25f, 0.25f, 1.0f};

inline bool Near(const engine::Pixel& p, int r, int g, int b, int tolerance = 2)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// An offscreen renderer of the default window's size (540 × 960, half the canvas's 1080 × 1920, so
// canvas unit 2n is output pixel n), a resource folder of its own and the log captured.
class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousRoot = engine::Resources::Root();
        engine::Resources::SetRoot(m_Resources.Path());
        m_Renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
        ASSERT_NE(m_Renderer, nullptr);
    }
    void TearDown() override
    {
        m_Renderer.reset();
        engine::Resources::SetRoot(m_PreviousRoot);
    }

    engine::SdlRenderer& R() { return *m_Renderer; }
    engine::Pixel At(int x, int y) { return m_Renderer->ReadPixel(x, y); }
    // Counts the output pixels inside a rectangle that satisfy a test.
    template <class Test> int Count(const engine::PixelRect& area, Test test)
    {
        int n = 0;
        for (int y = area.y; y < area.Bottom(); ++y)
            for (int x = area.x; x < area.Right(); ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    std::string Resource(const std::string& name) const { return m_Resources.File(name); }

    engine::LogCapture m_Log;
    testing_support::TempFolder m_Resources;
    std::string m_PreviousRoot;
    std::unique_ptr<engine::SdlRenderer> m_Renderer;
};

} // namespace render_tests
