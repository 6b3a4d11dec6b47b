#pragma once

#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "server/NetworkList.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace stats {

// The event-driven HTTP/1.1 front of the service, on Boost.Asio and Boost.Beast's parser: a few
// event-loop threads serve every connection, so a connection that sends nothing or sends slowly
// costs a socket and a few kilobytes, never a thread. Every request is held to deadlines and size
// limits, framing is strict (a message whose length is ambiguous is refused and its connection
// closed), and Stop() finishes within its deadline whatever the clients do.
//
//   HttpFront front(limits, handler, log);
//   front.Listen("127.0.0.1", 0, error);   // binds; connections queue from here on
//   front.Run();                           // serves until Stop() from another thread
class HttpFront
{
public:
    using Clock = std::chrono::steady_clock;

    struct Limits
    {
        // Event-loop threads.
        int threads = 2;
        // The request line and header fields together, the number of fields, the request target,
        // the body.
        size_t maxHeadBytes = 16 * 1024;
        size_t maxHeaderFields = 64;
        size_t maxUriBytes = 4096;
        size_t maxBodyBytes = 1024 * 1024;
        // Open connections in all and from one client address; over either the connection is
        // answered 503 and closed.
        size_t maxConnections = 10000;
        size_t maxConnectionsPerAddress = 256;
        // A kept-alive connection may stay silent this long between requests; once a request has
        // begun its head must be complete within `headTimeout` and the whole request within
        // `requestTimeout`; an answer must be taken by the client within `writeTimeout`.
        std::chrono::milliseconds idleTimeout{5000};
        std::chrono::milliseconds headTimeout{10000};
        std::chrono::milliseconds requestTimeout{30000};
        std::chrono::milliseconds writeTimeout{30000};
        // How long Stop() lets requests in progress finish before every connection is cut.
        std::chrono::milliseconds shutdownTimeout{5000};
        // Peers whose X-Forwarded-For names the client.
        NetworkList trustedProxies;
    };

    // Called on an event-loop thread for every complete request. `respond` may be called at once
    // or later from any thread, exactly once.
    using Respond = std::function<void(HttpResponse)>;
    using Handler = std::function<void(HttpRequest& request, Respond respond)>;
    // Called once per answered or refused request, after its answer was written (or the
    // connection was cut): client, method, path, status, body bytes, time spent.
    using Logger =
        std::function<void(std::string_view client, std::string_view method, std::string_view path,
                           int status, size_t bytes, std::optional<std::chrono::nanoseconds> elapsed)>;

    // `afterBurst`, when given, runs on a loop once it has answered what was ready (to write out
    // log lines gathered meanwhile).
    HttpFront(Limits limits, Handler handler, Logger logger, std::function<void()> afterBurst = {});
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds and listens. False, with the reason in `error`, when that fails.
    bool Listen(const std::string& host, int port, std::string& error);
    int Port() const { return m_Port; }
    // Serves until Stop(); returns once every connection is closed. Call once.
    void Run();
    // Stops accepting, closes idle connections, lets requests in progress finish for at most
    // `shutdownTimeout`, then cuts the rest. Safe from any thread, before or during Run, more
    // than once.
    void Stop();
    // Runs `task` on an event-loop thread (for timers of the service, such as the storage check).
    void Every(std::chrono::milliseconds period, std::function<void()> task);

    // Open connections now (for tests and the shutdown log).
    size_t Connections() const;

    // The state the connections share (defined with them).
    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
    int m_Port = 0;
};

} // namespace stats
