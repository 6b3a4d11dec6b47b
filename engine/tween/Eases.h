#pragma once

#include "engine/tween/Ease.h"

#include <optional>
#include <string_view>

namespace engine {

// The ease curves. Every curve maps 0 to 0 and 1 to 1; input outside 0..1 is clamped.
class Eases
{
public:
    static double Evaluate(Ease ease, double t);
    // The same, with the curves tweens use most worked out in place; for per-frame loops.
    static double Apply(Ease ease, double t)
    {
        if (!(t > 0.0))
            return 0.0; // also catches NaN
        if (t >= 1.0)
            return 1.0;
        switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const double u = 1.0 - t;
            return 1.0 - u * u * u;
        }
        default:
            return Evaluate(ease, t);
        }
    }

    // The enumerator's name ("InOutSine"), and back.
    static std::string_view Name(Ease ease);
    static std::optional<Ease> FromName(std::string_view name);

    static constexpr int Count = static_cast<int>(Ease::InOutBounce) + 1;
};

} // namespace engine
