#pragma once

namespace engine {

// Where a label's text sits inside its rectangle, horizontally and vertically.
enum class TextAlignment
{
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};

} // namespace engine
