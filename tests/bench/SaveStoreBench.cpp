#include "engine/save/SaveStore.h"
#include "game/Library/Rounds/RoundStatistics.h"
#include "tests/support/HeadlessEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// The shape of a pack's saved record: the unlocked flag and one statistics record per round.
struct PackRecord
{
    bool Unlocked = true;
    std::optional<std::vector<Quillmere::Library::Rounds::RoundStatistics>> RoundStatistics;
    template <class V> void MapFields(V& v)
    {
        v.Field("Unlocked", Unlocked);
        v.Field("RoundStatistics", RoundStatistics);
    }
};

PackRecord MakeRecord(int rounds)
{
    PackRecord r;
    r.RoundStatistics.emplace();
    for (int i = 0; i < rounds; ++i) {
        Quillmere::Library::Rounds::RoundStatistics s("R-bench-" + std::to_string(1000 + i));
        s.SetIsAnswered(i % 3 == 0);
        s.SetWasAnsweredA(i % 2 == 0);
        s.SetVotes_A(1000 + i * 37);
        s.SetVotes_B(2000 + i * 11);
        r.RoundStatistics->push_back(s);
    }
    return r;
}

// One pack-sized save (50 round records) through the file store, timed save by save so that the
// median and the 99th percentile can be read off the counters.
void BM_SavePackRecord(benchmark::State& state)
{
    testing_support::TempFolder dir;
    auto store = engine::SaveStore::OpenFile(dir.File("save.db"));
    PackRecord record = MakeRecord(50);
    std::vector<double> micros;
    micros.reserve(100000);
    int n = 0;
    for (auto _ : state) {
        (*record.RoundStatistics)[static_cast<size_t>(n % 50)].SetVotes_A(n);
        auto t0 = std::chrono::steady_clock::now();
        store->Save("Library_L-bench-" + std::to_string(n % 8), record);
        auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++n;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_SavePackRecord)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A thousand saves in a row, as a fast player answering round after round would cause.
void BM_ThousandSavesInARow(benchmark::State& state)
{
    testing_support::TempFolder dir;
    auto store = engine::SaveStore::OpenFile(dir.File("save.db"));
    PackRecord record = MakeRecord(50);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            (*record.RoundStatistics)[static_cast<size_t>(i % 50)].SetVotes_B(i);
            store->Save("Library_L-bench", record);
        }
}
BENCHMARK(BM_ThousandSavesInARow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
