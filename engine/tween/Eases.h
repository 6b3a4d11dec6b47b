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

    // The enumerator's name ("InOutSine"), and back.
    static std::string_view Name(Ease ease);
    static std::optional<Ease> FromName(std::string_view name);

    static constexpr int Count = static_cast<int>(Ease::InOutBounce) + 1;
};

} // namespace engine
