#pragma once

#include "engine/ui/Vector2.h"

namespace engine {

class Engine;

// The size in pixels of the screen the run draws to: the window on the desktop, the virtual
// screen when headless. Screen points are pixels from the lower-left corner, y upwards; window
// systems count from the top, so the app flips y once with FromTopLeft().
class Display
{
public:
    static constexpr int DefaultWidth = 1080;
    static constexpr int DefaultHeight = 1920;

    // The display of this run, created with the default size on first use.
    static Display& Of(Engine& engine);
    // The display of the current run; null when no engine exists.
    static Display* Current();

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Vector2 Size() const { return {static_cast<float>(m_Width), static_cast<float>(m_Height)}; }
    // Sizes below one pixel are raised to one, so that no conversion divides by zero.
    void SetSize(int width, int height);

    // A point counted from the top-left corner (window events) as a screen point.
    Vector2 FromTopLeft(Vector2 windowPoint) const
    {
        return {windowPoint.x, static_cast<float>(m_Height) - windowPoint.y};
    }

private:
    int m_Width = DefaultWidth;
    int m_Height = DefaultHeight;
};

} // namespace engine
