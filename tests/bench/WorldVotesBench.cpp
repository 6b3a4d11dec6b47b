#include "engine/core/SceneObject.h"
#include "engine/http/CurlLibrary.h"
#include "engine/http/HttpClient.h"
#include "game/Web/RoundsMerge.h"
#include "game/Web/WebController.h"
#include "tests/game/Web/WebTestCatalogue.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Quillmere::Web::RoundsMerge;
using Quillmere::Web::WebController;
using Quillmere::Web::WebStatObj;

double Millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One record for every round of `packs` packs of `rounds` rounds, in a shuffled order, with counts
// that differ with `seed` so that consecutive merges really change what is stored.
std::vector<WebStatObj> MakeRecords(int packs, int rounds, unsigned seed)
{
    std::vector<WebStatObj> records;
    records.reserve(static_cast<size_t>(packs) * static_cast<size_t>(rounds));
    std::mt19937 rng(seed);
    for (int p = 0; p < packs; ++p)
        for (int r = 0; r < rounds; ++r) {
            int32_t total = std::uniform_int_distribution<int32_t>(0, 2'000'000)(rng);
            records.emplace_back("P-" + std::to_string(p), "R-" + std::to_string(r), total,
                                 std::uniform_int_distribution<int32_t>(0, total)(rng));
        }
    std::shuffle(records.begin(), records.end(), rng);
    return records;
}

std::string Body(const std::vector<WebStatObj>& records)
{
    std::string body = R"({"Items":[)";
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        body += (i ? ",{" : "{");
        body += R"("L_ID":")" + r.L_ID + R"(","R_ID":")" + r.R_ID + R"(","votes_total":)" +
                std::to_string(r.votes_total) + R"(,"votes_A":)" + std::to_string(r.votes_A) + "}";
    }
    return body + "]}";
}

// A headless run on a save file whose every pack record has been written once, as after the
// catalogue's first restore.
struct Game
{
    Game(int packs, int rounds)
        : run(engine::LanguageId::English, folder.File("save.db")),
          db(web_tests::MakeUniformCatalogue(packs, rounds))
    {
        for (const auto& pack : db->Libraries())
            pack->Load();
    }

    // True when a record of the set reached the catalogue.
    bool Holds(const WebStatObj& record) const
    {
        for (const auto& pack : db->Libraries())
            if (pack->ID() == record.L_ID)
                for (const auto& round : pack->Rounds())
                    if (round->ID() == record.R_ID)
                        return round->Votes_A() == record.votes_A &&
                               round->Votes_B() == record.votes_total - record.votes_A;
        return false;
    }

    testing_support::TempFolder folder;
    testing_support::HeadlessRun run;
    std::unique_ptr<Quillmere::Library::Database> db;
};

// The whole path of the world votes: LoadRounds, the GET to a loopback service, the body parsed on
// a worker, the merge and the save of every pack on the main thread. The frame loop is paced at
// 60 frames a second as the game's is, and the main thread does nothing between frames: what
// arrived meanwhile is read by the next frame's poll. Manual time is the wall clock from
// LoadRounds to the last pack committed; main_ms is the wall time spent inside frames over that
// span (I/O waits included), max_frame_ms the longest frame of all runs, p99_frame_ms the 99th
// percentile of the frames of all runs, frames the frames of one run and over_8ms the frames of all
// runs that took longer than 8 ms (each is named on stderr: its run and its place in the run, 0
// being LoadRounds itself).
void BM_WorldVotesFetch(benchmark::State& state)
{
    const int packs = static_cast<int>(state.range(0));
    const int rounds = static_cast<int>(state.range(1));
    // The game opens libcurl on a thread of its own once its first frame is up, long before a
    // fetch; opened by the first request instead, it would put its 8-10 ms into the first run's
    // first frame, which no player meets.
    if (!engine::CurlLibrary::Get()) {
        state.SkipWithError("libcurl cannot be opened");
        return;
    }
    testing_support::LoopbackServer server;
    WebController::SetServiceBaseLinkOverride(server.BaseUrl());
    Game game(packs, rounds);
    auto* web = game.run.Scene().CreateObject("WebController").AddComponent<WebController>();
    web->SetDatabase(game.db.get());
    engine::HttpClient& http = engine::HttpClient::Of(game.run.Engine());

    // Two responses taken in turn, so that every merge replaces every count.
    const std::vector<std::vector<WebStatObj>> sets{MakeRecords(packs, rounds, 1),
                                                    MakeRecords(packs, rounds, 2)};
    const std::vector<std::string> bodies{Body(sets[0]), Body(sets[1])};
    const auto framePeriod = std::chrono::microseconds(16667);

    double mainTotal = 0, wallTotal = 0;
    std::vector<double> frames;
    struct LongFrame
    {
        size_t run;
        long frame;
        double ms;
    };
    std::vector<LongFrame> longFrames;
    size_t turn = 0;
    for (auto _ : state) {
        const size_t which = turn++ % 2;
        server.Handle(WebController::GetRoundsPath, testing_support::LoopbackReply::Json(200, bodies[which]));
        auto start = Clock::now();
        WebController::LoadRounds();
        double main = Millis(Clock::now() - start);
        if (main > 8.0)
            longFrames.push_back({turn, 0, main});
        frames.push_back(main);
        long frameInRun = 0;
        auto nextFrame = Clock::now() + framePeriod;
        while (web->TasksInFlight() > 0 || http.Pending() > 0 || !game.run.Engine().Queue().Idle()) {
            std::this_thread::sleep_until(nextFrame);
            nextFrame += framePeriod;
            auto f0 = Clock::now();
            game.run.Step();
            double frame = Millis(Clock::now() - f0);
            main += frame;
            ++frameInRun;
            if (frame > 8.0)
                longFrames.push_back({turn, frameInRun, frame});
            frames.push_back(frame);
        }
        double wall = Millis(Clock::now() - start);
        state.SetIterationTime(wall / 1000.0);
        if (!game.Holds(sets[which].front()) || !game.Holds(sets[which].back())) {
            state.SkipWithError("the merge did not land");
            break;
        }
        mainTotal += main;
        wallTotal += wall;
    }
    const double n = static_cast<double>(std::max<size_t>(turn, 1));
    state.counters["records"] = static_cast<double>(sets[0].size());
    state.counters["body_MB"] = static_cast<double>(bodies[0].size()) / 1e6;
    state.counters["wall_ms"] = wallTotal / n;
    state.counters["main_ms"] = mainTotal / n;
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = static_cast<double>(frames.size()) / n;
    state.counters["max_frame_ms"] = frames.empty() ? 0 : frames.back();
    state.counters["p99_frame_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100];
    state.counters["over_8ms"] =
        static_cast<double>(frames.end() - std::upper_bound(frames.begin(), frames.end(), 8.0));
    for (const LongFrame& f : longFrames)
        std::fprintf(stderr, "%zu x %d rounds: frame over 8 ms: run %zu, frame %ld of it, %.2f ms\n",
                     static_cast<size_t>(packs), rounds, f.run, f.frame, f.ms);
    WebController::SetServiceBaseLinkOverride(std::nullopt);
}
BENCHMARK(BM_WorldVotesFetch)
    ->Args({200, 500})
    ->Args({20, 500})
    ->ArgNames({"packs", "rounds"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
// 900,000 records: a body of 63 MB.
BENCHMARK(BM_WorldVotesFetch)
    ->Args({1800, 500})
    ->ArgNames({"packs", "rounds"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// The merge alone, on records already parsed, into a save file: the indexed merge (manual time,
// median in indexed_ms) against the literal walk of the same rules (linear scans, every matching
// record saving and committing its whole pack), timed once in the same run at the same size.
void BM_MergeIndexedAgainstLiteral(benchmark::State& state)
{
    const int packs = static_cast<int>(state.range(0));
    const int rounds = static_cast<int>(state.range(1));
    const std::vector<std::vector<WebStatObj>> sets{MakeRecords(packs, rounds, 3),
                                                    MakeRecords(packs, rounds, 4)};

    double literal = 0;
    if (state.range(2) != 0) {
        Game game(packs, rounds);
        auto start = Clock::now();
        RoundsMerge::ApplyLiterally(*game.db, sets[0]);
        literal = Millis(Clock::now() - start);
        if (!game.Holds(sets[0].front())) {
            state.SkipWithError("the literal merge did not land");
            return;
        }
    }

    Game game(packs, rounds);
    std::vector<double> indexed;
    size_t turn = 0;
    for (auto _ : state) {
        const auto& records = sets[turn++ % 2];
        auto start = Clock::now();
        RoundsMerge::Apply(*game.db, records);
        double ms = Millis(Clock::now() - start);
        state.SetIterationTime(ms / 1000.0);
        indexed.push_back(ms);
    }
    std::sort(indexed.begin(), indexed.end());
    const double median = indexed[indexed.size() / 2];
    state.counters["records"] = static_cast<double>(sets[0].size());
    state.counters["indexed_ms"] = median;
    state.counters["indexed_max_ms"] = indexed.back();
    if (literal > 0) {
        state.counters["literal_ms"] = literal;
        state.counters["speedup"] = literal / median;
    }
}
BENCHMARK(BM_MergeIndexedAgainstLiteral)
    ->Args({20, 500, 1})
    ->Args({200, 500, 0})
    ->ArgNames({"packs", "rounds", "literal"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The merge as the game runs it, on records already parsed, into a save file: one slice of the
// frame's budget (WebController::FrameMergeBudget) a frame, frames paced at 60 a second and
// nothing between them (the commit runs on a job thread meanwhile, and the slices look at it).
// Manual time is the sum of the slices; max_frame_ms the longest slice of all runs, p99_frame_ms
// over all slices, frames the slices of one merge.
void BM_MergeSpreadOverFrames(benchmark::State& state)
{
    const int packs = static_cast<int>(state.range(0));
    const int rounds = static_cast<int>(state.range(1));
    const std::vector<std::vector<WebStatObj>> sets{MakeRecords(packs, rounds, 5),
                                                    MakeRecords(packs, rounds, 6)};
    Game game(packs, rounds);
    std::vector<double> slices;
    size_t turn = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RoundsMerge merge(*game.db, sets[turn++ % 2]);
        state.ResumeTiming();
        double total = 0;
        const auto framePeriod = std::chrono::microseconds(16667);
        auto nextFrame = Clock::now();
        for (bool done = false; !done;) {
            std::this_thread::sleep_until(nextFrame);
            nextFrame += framePeriod;
            auto start = Clock::now();
            done = merge.Step(WebController::FrameMergeBudget);
            double ms = Millis(Clock::now() - start);
            slices.push_back(ms);
            total += ms;
            ++frames;
        }
        state.SetIterationTime(total / 1000.0);
        if (!game.Holds(sets[(turn - 1) % 2].front())) {
            state.SkipWithError("the merge did not land");
            return;
        }
    }
    std::sort(slices.begin(), slices.end());
    state.counters["records"] = static_cast<double>(sets[0].size());
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(std::max<size_t>(turn, 1));
    state.counters["max_frame_ms"] = slices.back();
    state.counters["p99_frame_ms"] = slices[slices.size() * 99 / 100];
}
BENCHMARK(BM_MergeSpreadOverFrames)
    ->Args({200, 500})
    ->Args({1800, 500})
    ->ArgNames({"packs", "rounds"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

} // namespace
