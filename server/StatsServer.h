#pragma once

#include "server/AccessLog.h"
#include "server/ServerOptions.h"
#include "server/VoteStore.h"
#include "wire/StatsWire.h"

#include <memory>
#include <string>

namespace stats {

class RoundCatalogue;
class RoundsSnapshot;
class VoteWriter;

// The request paths the game uses.
inline constexpr const char* GetRoundsPath = wire::GetRoundsPath;
inline constexpr const char* UpdateRoundPath = wire::UpdateRoundPath;
inline constexpr const char* UpdateLibrariesPath = wire::UpdateLibrariesPath;
inline constexpr const char* HealthPath = "/healthz";

// The service behind the HTTP front: routes, validation, the catalogue, abuse limits, the access
// log, and the order of start-up and shutdown around the store, the live snapshot and the vote
// writer.
//
//   StatsServer server(options, std::move(store));
//   if (!server.Start(error)) ...;   // loads the catalogue and the rounds, binds the socket
//   server.Run();                    // serves until Stop() is called from another thread
class StatsServer
{
public:
    StatsServer(ServerOptions options, std::unique_ptr<VoteStore> store,
                AccessLog::Sink accessLog = AccessLog::StandardError());
    ~StatsServer();
    StatsServer(const StatsServer&) = delete;
    StatsServer& operator=(const StatsServer&) = delete;

    // Reads the catalogue and every stored round and binds the listening socket; from here on
    // connections queue. False, with the reason in `error`, when any of it fails.
    bool Start(std::string& error);
    // Serves requests until Stop(); then commits the votes still queued. Call once, after Start.
    void Run();
    // Stops accepting connections and lets the requests in progress finish (within the front's
    // shutdown deadline). Safe from any thread, before or during Run, any number of times.
    void Stop();
    // Reads the catalogue again; on failure the one in use stays and the reason is in `error`.
    bool ReloadCatalogue(std::string& error);

    // The port actually bound (the chosen one when asked for port 0), and "ADDR:PORT".
    int Port() const { return m_Port; }
    std::string Address() const;

    VoteStore& Store() { return *m_Store; }
    RoundsSnapshot& Snapshot() { return *m_Snapshot; }
    VoteWriter& Writer() { return *m_Writer; }
    std::shared_ptr<const RoundCatalogue> Catalogue() const;
    size_t OpenConnections() const;

private:
    struct Impl;
    void Handle(HttpRequest& request, std::function<void(HttpResponse)> respond);
    void CheckStorage();

    ServerOptions m_Options;
    std::unique_ptr<VoteStore> m_Store;
    AccessLog m_AccessLog;
    std::unique_ptr<RoundsSnapshot> m_Snapshot;
    std::unique_ptr<VoteWriter> m_Writer;
    std::unique_ptr<Impl> m_Impl;
    int m_Port = 0;
};

} // namespace stats
