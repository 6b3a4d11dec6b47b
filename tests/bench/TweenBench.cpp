// The timeline facility under load: 64,000 float tweens advanced by one frame. The GSAP peer in
// tests/bench/gsap runs the same workload; scripts/tween-bench.sh runs both and prints the ratio.

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/tween/Timelines.h"
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The same workload at a given number of tweens, measured as the peer measures it: 60 frames to
// warm up, then the median of 300 frames each timed on its own (median_frame_ms), so that both
// sides report one statistic. scripts/tween-bench.sh --counts runs both at several sizes.
void TweenFloatFieldsFrames(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto count = static_cast<size_t>(state.range(0));
    engine::Engine engine;
    auto* field = engine.GetScene().CreateObject("Field").AddComponent<Field>();
    field->values.assign(count, 0.0f);
    auto& timelines = engine::Timelines::Of(engine);
    for (size_t i = 0; i < count; ++i)
        engine::Tween::To(*field, field->values[i], 100.0f + static_cast<float>(i % 7), LongDuration);
    for (int i = 0; i < 60; ++i)
        timelines.Update(FrameStep);
    std::vector<double> samples;
    samples.reserve(300);
    for (auto _ : state) {
        const auto start = Clock::now();
        timelines.Update(FrameStep);
        benchmark::DoNotOptimize(field->values.data());
        benchmark::ClobberMemory();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (timelines.ActiveCount() != count || !(field->values[0] > 0.0f))
        state.SkipWithError("the tweens did not run");
    std::sort(samples.begin(), samples.end());
    state.counters["tweens"] = static_cast<double>(count);
    state.counters["median_frame_ms"] = samples[samples.size() / 2];
}
BENCHMARK(TweenFloatFieldsFrames)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(64000)
    ->Arg(256000)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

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
