#pragma once

#include <cstdint>

namespace engine {

// The shape of a tween's progress over its duration (or, on a sequence, of the whole timeline's
// clock). Each family comes in three forms: In starts slowly, Out ends slowly, InOut does both.
// Back overshoots, Elastic springs and Bounce bounces; these leave 0..1 on the way.
enum class Ease : std::uint8_t
{
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce
};

} // namespace engine
