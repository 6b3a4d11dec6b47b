#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The steps of a run's start, each as the milliseconds since the program's statics were set up
// (just after the dynamic loader), so that a slow start can be read from the log line by line
// instead of guessed at. Main thread only.
class StartTimeline
{
public:
    using Clock = std::chrono::steady_clock;

    struct Step
    {
        std::string name;
        double ms = 0.0;
    };

    // The moment the statics were set up: the origin of every figure.
    static Clock::time_point Origin();
    static double MillisecondsSinceOrigin();
    static constexpr std::size_t MaxSteps = 32;

    static void Mark(std::string_view name);
    static const std::vector<Step>& Steps();
    // "name 12.3, other 45.6" in the order marked.
    static std::string Summary();
    // The wall clock as seconds since the epoch with microseconds, for timing a start from
    // outside the process (the launcher knows when it ran exec, the game when a frame showed).
    static std::string WallClock();
};

} // namespace app
