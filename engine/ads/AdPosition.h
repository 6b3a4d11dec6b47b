#pragma once

namespace engine {

// Where a banner sits: centred horizontally, along the top or the bottom edge of the screen.
enum class AdPosition
{
    Top,
    Bottom
};

} // namespace engine
