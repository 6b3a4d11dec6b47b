#pragma once

namespace engine {

// A position on a sequence's timeline, in seconds from its start: seq.Insert(At(0.6), tween).
struct At
{
    explicit constexpr At(double position) : seconds(position) {}
    double seconds;
};

} // namespace engine
