#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Timelines.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tween_tests {

// Values for timelines to move.
class Probe : public engine::Component
{
public:
    float value = 0.0f;
    float other = 0.0f;
};

// A headless run with a probe and a record of the callbacks that ran, in order.
class TimelineTest : public ::testing::Test
{
protected:
    testing_support::HeadlessRun run;
    engine::SceneObject& holder = run.Scene().CreateObject("Holder");
    Probe& probe = *holder.AddComponent<Probe>();
    std::vector<std::string> events;

    engine::Timelines& Service() { return engine::Timelines::Of(run.Engine()); }
    // Frames of exactly representable length, so that positions land where the test says.
    void Frames(int count, double frame = 1.0 / 64.0)
    {
        for (int i = 0; i < count; ++i)
            run.Step(frame);
    }
    void Seconds(double seconds, double frame = 1.0 / 64.0)
    {
        Frames(static_cast<int>(seconds / frame + 0.5), frame);
    }
    auto Record(std::string name)
    {
        return [this, name] { events.push_back(name); };
    }
};

} // namespace tween_tests
