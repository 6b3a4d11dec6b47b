#include "engine/core/SceneObject.h"
#include "engine/http/CurlLibrary.h"
#include "engine/http/HttpClient.h"
#include "game/Web/RoundsMerge.h"
#include "game/Web/WebController.h"
#include "tests/game/Web/WebTestCatalogue.h"
#include "tests/support/Gzip.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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

// The CPUs of a list such as "10" or "9-10,14"; nullopt when the list is empty or malformed.
std::optional<cpu_set_t> ParseCpuList(const std::string& text)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    size_t at = 0;
    bool any = false;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        size_t dash = part.find('-');
        char* rest = nullptr;
        long first = std::strtol(part.c_str(), &rest, 10);
        long last = first;
        if (rest == part.c_str() || (dash == std::string::npos ? *rest != '\0' : *rest != '-'))
            return std::nullopt;
        if (dash != std::string::npos) {
            const char* from = part.c_str() + dash + 1;
            last = std::strtol(from, &rest, 10);
            if (rest == from || *rest != '\0')
                return std::nullopt;
        }
        if (first < 0 || last < first || last >= CPU_SETSIZE)
            return std::nullopt;
        for (long cpu = first; cpu <= last; ++cpu)
            CPU_SET(static_cast<int>(cpu), &set);
        any = true;
    }
    if (!any)
        return std::nullopt;
    return set;
}

// The loopback service stands in for a machine of its own. On the frame thread's cores it is not:
// its threads copy and send the answer (63 MB at 900,000 records) on the cores the frame thread
// and the engine's workers need. With DUALMIND_BENCH_SERVER_CPUS set to a CPU list outside theirs,
// the server's threads are made on those CPUs: every thread the server starts inherits the mask of
// the thread that constructs it, which gets its own back afterwards. What loopback does in the
// client's own system calls stays there: its reads free the buffers the server's sends filled, and
// its acknowledgements send on what the server had queued.
struct ServerApart
{
    ServerApart()
    {
        const char* list = std::getenv("DUALMIND_BENCH_SERVER_CPUS");
        if (!list || !*list)
            return;
        std::optional<cpu_set_t> cpus = ParseCpuList(list);
        if (!cpus) {
            error = std::string("DUALMIND_BENCH_SERVER_CPUS is not a CPU list: ") + list;
            return;
        }
        if (pthread_getaffinity_np(pthread_self(), sizeof(own), &own) != 0 ||
            pthread_setaffinity_np(pthread_self(), sizeof(*cpus), &*cpus) != 0) {
            error = std::string("the server's threads cannot be put on CPUs ") + list;
            return;
        }
        apart = true;
    }
    // Once the server has started its threads.
    void GiveBack()
    {
        if (apart)
            pthread_setaffinity_np(pthread_self(), sizeof(own), &own);
    }

    cpu_set_t own{};
    bool apart = false;
    std::string error;
};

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
// being LoadRounds itself). server_apart is 1 when the loopback server's threads ran on CPUs of
// their own (ServerApart). With gzip:1 the server answers as the statistics service does, packed
// for a client that asks for it (the game's does), and wire_MB is what crossed the socket; gzip:0
// sends the body as it is, the case of a peer that does not pack.
void BM_WorldVotesFetch(benchmark::State& state)
{
    const int packs = static_cast<int>(state.range(0));
    const int rounds = static_cast<int>(state.range(1));
    const bool gzip = state.range(2) != 0;
    // The game opens libcurl on a thread of its own once its first frame is up, long before a
    // fetch; opened by the first request instead, it would put its 8-10 ms into the first run's
    // first frame, which no player meets.
    if (!engine::CurlLibrary::Get()) {
        state.SkipWithError("libcurl cannot be opened");
        return;
    }
    ServerApart placement;
    if (!placement.error.empty()) {
        state.SkipWithError(placement.error.c_str());
        return;
    }
    testing_support::LoopbackServer server;
    placement.GiveBack();
    WebController::SetServiceBaseLinkOverride(server.BaseUrl());
    Game game(packs, rounds);
    auto* web = game.run.Scene().CreateObject("WebController").AddComponent<WebController>();
    web->SetDatabase(game.db.get());
    engine::HttpClient& http = engine::HttpClient::Of(game.run.Engine());

    // Two responses taken in turn, so that every merge replaces every count.
    const std::vector<std::vector<WebStatObj>> sets{MakeRecords(packs, rounds, 1),
                                                    MakeRecords(packs, rounds, 2)};
    const std::vector<std::string> bodies{Body(sets[0]), Body(sets[1])};
    std::vector<std::shared_ptr<const std::string>> wire;
    for (const std::string& body : bodies) {
        wire.push_back(std::make_shared<const std::string>(gzip ? testing_support::Gzip(body, 1) : body));
        if (wire.back()->empty()) {
            state.SkipWithError("the body could not be packed");
            return;
        }
    }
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
        std::shared_ptr<const std::string> sent = wire[which];
        const std::string* plain = &bodies[which];
        server.Handle(WebController::GetRoundsPath, [sent, plain,
                                                     gzip](const testing_support::LoopbackRequest& request) {
            if (!gzip)
                return testing_support::LoopbackReply::Json(200, *sent);
            // A client that does not ask for gzip gets the body as it is, as from the service.
            if (request.Header("Accept-Encoding").find("gzip") == std::string::npos)
                return testing_support::LoopbackReply::Json(200, *plain);
            return testing_support::LoopbackReply::Json(200, *sent).AddHeader("Content-Encoding", "gzip");
        });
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
    state.counters["server_apart"] = placement.apart ? 1 : 0;
    state.counters["body_MB"] = static_cast<double>(bodies[0].size()) / 1e6;
    state.counters["wire_MB"] = static_cast<double>(wire[0]->size()) / 1e6;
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
    ->Args({200, 500, 1})
    ->Args({200, 500, 0})
    ->Args({20, 500, 1})
    ->ArgNames({"packs", "rounds", "gzip"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
// 900,000 records: a body of 63 MB, 15 MB packed (random counts pack about four to one; the
// service's real votes about eighteen to one).
BENCHMARK(BM_WorldVotesFetch)
    ->Args({1800, 500, 1})
    ->Args({1800, 500, 0})
    ->ArgNames({"packs", "rounds", "gzip"})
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
