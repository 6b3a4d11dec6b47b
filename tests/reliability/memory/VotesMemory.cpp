// Peak memory of the game while it fetches, parses and merges a get-rounds answer just under the
// 64 MiB limit, for each of the bodies that cost the most per byte. The service runs in a child
// process, so that the body it serves is not counted; the game runs here, on the headless engine
// with the shipped catalogue, and reports its own peak resident size when the merge is done.
//
//   dualmind-votes-memory            every body, one fresh process each
//   dualmind-votes-memory KIND       one body
#include "engine/core/SceneObject.h"
#include "engine/http/HttpClient.h"
#include "game/Library/ContentLoader.h"
#include "game/Web/WebController.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Quillmere::Web::WebController;

constexpr size_t kBodyBytes = WebController::MaxResponseBytes - 64;

// Repeats `item` (with a comma between) inside the wrapper until the body is nearly full.
std::string Repeated(const std::function<std::string(size_t)>& item)
{
    std::string body = R"({"Items":[)";
    body.reserve(kBodyBytes + 256);
    for (size_t i = 0;; ++i) {
        std::string next = (i ? "," : "") + item(i);
        if (body.size() + next.size() + 2 > kBodyBytes)
            break;
        body += next;
    }
    return body + "]}";
}

struct Kind
{
    const char* name;
    const char* what;
    std::function<std::string()> body;
};

std::vector<Kind> Kinds(const std::vector<std::pair<std::string, std::string>>& rounds)
{
    return {
        {"empty-items", "22 million empty objects: records of no round",
         [] { return Repeated([](size_t) { return std::string("{}"); }); }},
        {"numbers", "33 million numbers: items that are no record",
         [] { return Repeated([](size_t) { return std::string("1"); }); }},
        {"wrong-types", "items with a field of the wrong type",
         [] { return Repeated([](size_t) { return std::string(R"({"votes_A":"x"})"); }); }},
        {"bad-counts", "records whose votes_A is above votes_total",
         [] {
             return Repeated([](size_t) {
                 return std::string(R"({"L_ID":"a","R_ID":"b","votes_total":1,"votes_A":5})");
             });
         }},
        {"unknown-records", "a million records of packs that do not exist",
         [] {
             return Repeated([](size_t i) {
                 return R"({"L_ID":"L-unknown-)" + std::to_string(i) + R"(","R_ID":"R-)" + std::to_string(i) +
                        R"(","votes_total":5,"votes_A":2})";
             });
         }},
        {"known-records", "a million records of the catalogue's own rounds, over and over",
         [rounds] {
             return Repeated([&rounds](size_t i) {
                 const auto& [pack, round] = rounds[i % rounds.size()];
                 return R"({"L_ID":")" + pack + R"(","R_ID":")" + round + R"(","votes_total":)" +
                        std::to_string(i % 100000 + 10) + R"(,"votes_A":7})";
             });
         }},
        {"long-id", "one record whose pack ID fills the body",
         [] {
             std::string id(kBodyBytes - 100, 'x');
             return R"({"Items":[{"L_ID":")" + id + R"(","R_ID":"b","votes_total":5,"votes_A":2}]})";
         }},
        {"deep", "a key nobody reads, nested 30 million levels deep",
         [] {
             size_t depth = (kBodyBytes - 64) / 2;
             return R"({"x":)" + std::string(depth, '[') + std::string(depth, ']') + R"(,"Items":[]})";
         }},
    };
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Measure(const std::string& name)
{
    // The catalogue first, for the IDs of the known-records body.
    auto content = Quillmere::Library::ContentLoader::LoadCatalogue(
        Quillmere::Library::ContentLoader::DefaultCatalogue());
    std::vector<std::pair<std::string, std::string>> rounds;
    for (const auto& pack : content.database->Libraries())
        for (const auto& round : pack->Rounds())
            rounds.emplace_back(pack->ID(), round->ID());
    const Kind* kind = nullptr;
    auto kinds = Kinds(rounds);
    for (const auto& k : kinds)
        if (name == k.name)
            kind = &k;
    if (!kind || rounds.empty()) {
        std::fprintf(stderr, "dualmind-votes-memory: unknown body '%s', or no catalogue\n", name.c_str());
        return 2;
    }

    // The service, in a child that builds and serves the body; it tells its port through a pipe and
    // stops when the pipe closes. Forked before this process starts any thread.
    int toParent[2], toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0)
        return 2;
    pid_t child = fork();
    if (child == 0) {
        close(toParent[0]);
        close(toChild[1]);
        testing_support::LoopbackServer server;
        server.Handle(WebController::GetRoundsPath, testing_support::LoopbackReply::Json(200, kind->body()));
        int port = server.Port();
        if (write(toParent[1], &port, sizeof port) != sizeof port)
            _exit(1);
        char byte;
        while (read(toChild[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    int port = 0;
    if (read(toParent[0], &port, sizeof port) != sizeof port)
        return 2;

    const long before = PeakKilobytes();
    auto start = std::chrono::steady_clock::now();
    size_t merged = 0;
    std::string logged;
    {
        WebController::SetServiceBaseLinkOverride("http://127.0.0.1:" + std::to_string(port));
        testing_support::HeadlessRun run;
        engine::SceneObject& object = run.Scene().CreateObject("WebController");
        WebController* web = object.AddComponent<WebController>();
        web->SetDatabase(content.database.get());
        WebController::LoadRounds();
        engine::HttpClient& client = engine::HttpClient::Of(run.Engine());
        for (long frame = 0; frame < 100'000'000; ++frame) {
            if (web->TasksInFlight() == 0 && client.Pending() == 0 && run.Engine().Queue().Idle())
                break;
            if (client.Pending() > 0)
                client.WaitForActivity(10);
            else
                std::this_thread::yield();
            run.Step();
        }
        for (const auto& pack : content.database->Libraries())
            for (const auto& round : pack->Rounds())
                merged += round->Votes_A() == 7 ? 1 : 0;
        for (const auto& line : run.Log().All())
            logged += (logged.empty() ? "" : " | ") + line.substr(0, 100);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(toChild[1]);
    waitpid(child, nullptr, 0);
    std::printf("%-16s %9.1f MB peak (%.1f MB before the fetch) %6.2f s  %zu rounds merged  log: %s\n",
                kind->name, static_cast<double>(PeakKilobytes()) / 1024.0,
                static_cast<double>(before) / 1024.0, seconds, merged, logged.empty() ? "-" : logged.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        return Measure(argv[1]);
    // Every body in a process of its own, so that each peak is that body's alone.
    int status = 0;
    for (const auto& kind : Kinds({{"a", "b"}})) {
        char* args[] = {argv[0], const_cast<char*>(kind.name), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, args, environ) != 0)
            return 2;
        int code = 0;
        waitpid(pid, &code, 0);
        if (!WIFEXITED(code) || WEXITSTATUS(code) != 0)
            status = 1;
    }
    return status;
}
