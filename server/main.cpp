// dualmind-stats: the world-statistics service, and its vote simulator.

#include "server/DatabaseCheck.h"
#include "server/PostgresVoteStore.h"
#include "server/RoundCatalogue.h"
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
#include <sys/resource.h>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

int Simulate(const std::vector<std::string_view>& args)
{
    std::string error;
    auto options = stats::Simulator::Options::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "dualmind-stats simulate: %s (see dualmind-stats simulate --help)\n",
                     error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(stats::Simulator::Usage(), stdout);
        return 0;
    }
    return stats::Simulator::Run(*options, std::cout, std::cerr);
}

// glibc raises its thresholds after the first large block is freed, so that a burst of large
// requests would then come from the arenas and stay resident at the peak for good (the tops of
// the event loops' arenas are only given back above the raised threshold). Fixed thresholds keep
// large request buffers in mappings of their own, returned when they are freed, and arenas trimmed
// beyond 128 KiB of free space.
void KeepFreedMemoryReturnable()
{
#ifdef __GLIBC__
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

int Serve(const std::vector<std::string_view>& args)
{
    KeepFreedMemoryReturnable();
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
    std::unique_ptr<stats::VoteStore> store;
    if (stats::PostgresVoteStore::Names(options->dbPath))
        store = stats::PostgresVoteStore::Open(options->dbPath, error);
    else
        store = stats::SqliteVoteStore::Open(options->dbPath, error);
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
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Every connection is a descriptor; the soft limit (often 1,024) is raised to the hard one so
    // the connection limits, not the system, decide how many clients are served.
    if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        size_t usable = files.rlim_cur > 64 ? static_cast<size_t>(files.rlim_cur) - 64 : 1;
        options->http.maxConnections = std::min(options->http.maxConnections, usable);
    }

    stats::StatsServer server(*options, std::move(store));
    if (!server.Start(error)) {
        std::fprintf(stderr, "dualmind-stats: %s\n", error.c_str());
        return 1;
    }
    auto limit = [](int n, const char* per) { return n > 0 ? std::to_string(n) + per : std::string("off"); };
    auto catalogue = server.Catalogue();
    std::fprintf(stderr,
                 "dualmind-stats: %zu rounds from %s; catalogue %s (%zu packs, %zu rounds); commit mode %s; "
                 "vote limit %s, %s; publishing %s\n",
                 server.Snapshot().RoundCount(), described.c_str(), catalogue->Source().c_str(),
                 catalogue->PackCount(), catalogue->RoundCount(),
                 options->commitMode == stats::CommitMode::Group ? "group" : "single",
                 limit(options->maxVotesPerMinute, " per minute").c_str(),
                 limit(options->maxVotesPerRoundPerHour, " per round per hour").c_str(),
                 options->publishToken.empty() ? "off" : "with a token");
    std::printf("listening on %s\n", server.Address().c_str());
    std::fflush(stdout);

    std::atomic<bool> served = false;
    std::thread signals([&] {
        int received = 0;
        for (;;) {
            sigwait(&stopSignals, &received);
            if (received != SIGHUP || served)
                break;
            std::string why;
            if (server.ReloadCatalogue(why)) {
                auto now = server.Catalogue();
                std::fprintf(stderr, "dualmind-stats: catalogue reloaded: %zu packs, %zu rounds from %s\n",
                             now->PackCount(), now->RoundCount(), now->Source().c_str());
            } else {
                std::fprintf(stderr, "dualmind-stats: catalogue not reloaded, the old one stays: %s\n",
                             why.c_str());
            }
        }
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
    std::fprintf(
        stderr,
        "dualmind-stats: stopped; %llu votes committed in %llu transactions (the longest took %.1f ms)\n",
        static_cast<unsigned long long>(server.Writer().Votes()),
        static_cast<unsigned long long>(server.Writer().Batches()),
        static_cast<double>(server.Writer().LongestCommit().count()) / 1000.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "simulate")
        return Simulate({args.begin() + 1, args.end()});
    if (!args.empty() && args.front() == "check")
        return stats::DatabaseCheck::Run({args.begin() + 1, args.end()}, std::cout, std::cerr);
    return Serve(args);
}
