/*
 * Keeps one display per engine as a service, created on demand, and holds its size at one pixel or
 * more.
 */
#include "engine/ui/Display.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <memory>

namespace engine {

Display& Display::Of(Engine& engine)
{
    if (auto* display = engine.Service<Display>())
        return *display;
    auto display = std::make_shared<Display>();
    // Taken before the move, which leaves the local pointer empty.
    Display* raw = display.get();
    engine.SetService<Display>(std::move(display));
    return *raw;
}

Display* Display::Current()
{
    Engine* engine = Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

void Display::SetSize(int width, int height)
{
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
}

} // namespace engine
