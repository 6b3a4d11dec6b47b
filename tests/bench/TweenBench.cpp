// The timeline facility under load: 64,000 float tweens advanced by one frame. The GSAP peer in
// tests/bench/gsap runs the same workload; scripts/tween-bench.sh runs both and prints the ratio.

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/tween/Timelines.h"
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int TweenCount = 64000;
constexpr double FrameStep = 1.0 / 60.0;
// Long enough that no tween completes however many frames the benchmark runs.
constexpr double LongDuration = 1.0e6;

// One component holding every animated value, as a particle field or a large list would.
class Field : public engine::Component
{
public:
    std::vector<float> values = std::vector<float>(TweenCount, 0.0f);
};

void TweenFloatFields(benchmark::State& state)
{
    engine::Engine engine;
    auto* field = engine.GetScene().CreateObject("Field").AddComponent<Field>();
    auto& timelines = engine::Timelines::Of(engine);
    for (int i = 0; i < TweenCount; ++i)
        engine::Tween::To(*field, field->values[static_cast<size_t>(i)], 100.0f + static_cast<float>(i % 7),
                          LongDuration);
    timelines.Update(FrameStep); // every tween has started
    for (auto _ : state) {
        timelines.Update(FrameStep);
        benchmark::DoNotOptimize(field->values.data());
        benchmark::ClobberMemory();
    }
    if (timelines.ActiveCount() != static_cast<size_t>(TweenCount) || !(field->values[0] > 0.0f))
        state.SkipWithError("the tweens did not run");
    state.counters["tweens"] = TweenCount;
}
BENCHMARK(TweenFloatFields)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same through a getter and a setter, the path the UI property tweens take.
void TweenFloatSetters(benchmark::State& state)
{
    engine::Engine engine;
    auto* field = engine.GetScene().CreateObject("Field").AddComponent<Field>();
    auto& timelines = engine::Timelines::Of(engine);
    for (int i = 0; i < TweenCount; ++i) {
        float* value = &field->values[static_cast<size_t>(i)];
        engine::Tween::To<float>(
            field->LifetimeWatch(), [value] { return *value; }, [value](const float& v) { *value = v; },
            100.0f + static_cast<float>(i % 7), LongDuration);
    }
    timelines.Update(FrameStep);
    for (auto _ : state) {
        timelines.Update(FrameStep);
        benchmark::DoNotOptimize(field->values.data());
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = TweenCount;
}
BENCHMARK(TweenFloatSetters)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
