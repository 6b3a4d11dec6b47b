#pragma once

#include "engine/render/RenderTypes.h"

#include <vector>

namespace engine {

class Renderer;

// The font size at which a text fits its rectangle: no word wider than the rectangle (so no word
// is ever broken inside), and the wrapped lines no taller than it. The text only ever shrinks,
// and not below a floor, so that it stays readable; at the floor it may still overflow.
class TextFit
{
public:
    static constexpr float SmallestScale = 0.35f;

    static float FontSize(Renderer& renderer, const std::vector<TextRun>& runs, const CanvasRect& rect,
                          const TextStyle& style);
};

} // namespace engine
