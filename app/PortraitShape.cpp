/*
 * Derives the canvas height from the output's aspect ratio at a fixed width.
 */
#include "app/PortraitShape.h"

#include <algorithm>

namespace app {

engine::Vector2 PortraitShape::ReferenceFor(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {Width, DesignHeight};
    // A 1080 × 2400 output gives 2400; 1920 × 1080 gives 607.5, raised to 1920.
    const float tall = Width * static_cast<float>(height) / static_cast<float>(width);
    return {Width, std::clamp(tall, DesignHeight, TallestHeight)};
}

} // namespace app
