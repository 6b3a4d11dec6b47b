// dualmind-stats: the world-statistics service, and its vote simulator.

#include "server/ServerOptions.h"
#include "server/Simulator.h"
#include "server/SqliteVoteStore.h"
#include "server/StatsServer.h"
#include "server/VoteWriter.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

int Simulate(const std::vector<std::string_view>& args)
{
    std::string error;
    auto options = stats::Simulator::Options::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "dualmind-stats simulate: %s (see dualmind-stats simulate --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(stats::Simulator::Usage(), stdout);
        return 0;
    }
    return stats::Simulator::Run(*options, std::cout, std::cerr);
}

int Serve(const std::vector<std::string_view>& args)
{
    std::string error;
    auto options = stats::ServerOptions::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "dualmind-stats: %s (see dualmind-stats --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(stats::ServerOptions::Usage(), stdout);
        return 0;
    }
    if (options->dbPath.empty()) {
        options->dbPath = stats::ServerOptions::DefaultDatabase(error);
        if (options->dbPath.empty()) {
            std::fprintf(stderr, "dualmind-stats: %s\n", error.c_str());
            return 1;
        }
    }
    auto store = stats::SqliteVoteStore::Open(options->dbPath, error);
    if (!store) {
        std::fprintf(stderr, "dualmind-stats: %s\n", error.c_str());
        return 1;
    }
    std::string described = store->Describe();

    // SIGINT and SIGTERM are taken by one thread with sigwait, outside signal-handler context,
    // so shutting down may lock and join like any other code. They are blocked before any other
    // thread exists, so every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    stats::StatsServer server(*options, std::move(store));
    if (!server.Start(error)) {
        std::fprintf(stderr, "dualmind-stats: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "dualmind-stats: %zu rounds from %s; commit mode %s; vote limit %s\n",
                 server.Snapshot().RoundCount(), described.c_str(),
                 options->commitMode == stats::CommitMode::Group ? "group" : "single",
                 options->maxVotesPerMinute > 0 ? (std::to_string(options->maxVotesPerMinute) + " per minute").c_str()
                                                : "off");
    std::printf("listening on %s\n", server.Address().c_str());
    std::fflush(stdout);

    std::atomic<bool> served = false;
    std::thread signals([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (!served)
            std::fprintf(stderr, "dualmind-stats: %s received, shutting down\n",
                         received == SIGINT ? "SIGINT" : "SIGTERM");
        server.Stop();
    });

    server.Run();
    served = true;
    // Run also returns when the socket fails; the signal thread is then still waiting.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    std::fprintf(stderr, "dualmind-stats: stopped; %llu votes committed in %llu transactions\n",
                 static_cast<unsigned long long>(server.Writer().Votes()),
                 static_cast<unsigned long long>(server.Writer().Batches()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "simulate")
        return Simulate({args.begin() + 1, args.end()});
    return Serve(args);
}
