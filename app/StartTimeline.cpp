#include "app/StartTimeline.h"

#include <cstdio>

namespace app {

namespace {

// Initialised with the program's other statics, before main().
const StartTimeline::Clock::time_point g_Origin = StartTimeline::Clock::now();

std::vector<StartTimeline::Step>& StepList()
{
    static std::vector<StartTimeline::Step> steps;
    return steps;
}

} // namespace

StartTimeline::Clock::time_point StartTimeline::Origin()
{
    return g_Origin;
}

double StartTimeline::MillisecondsSinceOrigin()
{
    return std::chrono::duration<double, std::milli>(Clock::now() - g_Origin).count();
}

void StartTimeline::Mark(std::string_view name)
{
    // Only a start is of interest: a process that builds session after session (the tests, the
    // benchmarks) keeps its first steps and no more.
    if (StepList().size() >= MaxSteps)
        return;
    StepList().push_back(Step{std::string(name), MillisecondsSinceOrigin()});
}

const std::vector<StartTimeline::Step>& StartTimeline::Steps()
{
    return StepList();
}

std::string StartTimeline::Summary()
{
    std::string out;
    for (const Step& step : StepList()) {
        if (!out.empty())
            out += ", ";
        char ms[32];
        std::snprintf(ms, sizeof ms, " %.1f", step.ms);
        out += step.name + ms;
    }
    return out;
}

std::string StartTimeline::WallClock()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    long long us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%06lld", us / 1000000, us % 1000000);
    return text;
}

} // namespace app
