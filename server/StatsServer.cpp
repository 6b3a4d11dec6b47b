#include "server/StatsServer.h"

#include "server/FormBody.h"
#include "server/RateLimiter.h"
#include "server/Requests.h"
#include "server/RoundsSnapshot.h"
#include "server/Validation.h"
#include "server/VoteWriter.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace stats {

namespace {

using httplib::ContentReader;
using httplib::Request;
using httplib::Response;

// Set when a request's headers have been read, so the access log can tell how long it took.
thread_local std::optional<std::chrono::steady_clock::time_point> t_RequestStart;

void Reply(Response& res, int status, std::string_view text)
{
    res.status = status;
    std::string body(text);
    body.push_back('\n');
    res.set_content(body, "text/plain; charset=utf-8");
}

// Route patterns are regular expressions matched against the whole path.
std::string Pattern(std::string_view path)
{
    std::string out;
    for (char c : path) {
        if (c == '.')
            out.append("\\.");
        else
            out.push_back(c);
    }
    return out;
}

// Reads the whole body, keeping at most MaxBodyBytes. False once the error response is filled in.
// A body over the limit is still read to its end (and dropped), up to a bound, because the library
// keeps the connection open after a refusal, and bytes left unread would be taken for the next
// request.
bool ReadBody(const Request& req, Response& res, const ContentReader& reader, std::string& body)
{
    constexpr size_t DrainLimit = 16 * MaxBodyBytes;
    size_t received = 0;
    bool tooLarge = false;
    auto receive = [&](const char* data, size_t length) {
        received += length;
        if (received > MaxBodyBytes) {
            if (!tooLarge)
                std::string().swap(body);
            tooLarge = true;
            return received <= DrainLimit;
        }
        body.append(data, length);
        return true;
    };
    bool ok = req.is_multipart_form_data()
                  ? reader([](const httplib::MultipartFormData&) { return true; }, receive)
                  : reader(receive);
    if (tooLarge || res.status == 413) {
        Reply(res, 413, "the request body is larger than 1 MiB");
        return false;
    }
    if (!ok) {
        Reply(res, 400, "the request body could not be read");
        return false;
    }
    return true;
}

void NotAllowed(const Request& req, Response& res, const char* allow)
{
    res.set_header("Allow", allow);
    Reply(res, 405, "method " + req.method + " is not allowed here (allowed: " + allow + ")");
}

} // namespace

struct StatsServer::Http
{
    explicit Http(int maxVotesPerMinute) : limiter(maxVotesPerMinute) {}

    httplib::Server server;
    RateLimiter limiter;
    int listenSocket = -1;

    std::mutex runMutex;
    bool stopRequested = false;
    bool runStarted = false;
    std::atomic<bool> runFinished = false;
};

StatsServer::StatsServer(ServerOptions options, std::unique_ptr<VoteStore> store, AccessLog::Sink accessLog)
    : m_Options(std::move(options)), m_Store(std::move(store)), m_AccessLog(std::move(accessLog)),
      m_Snapshot(std::make_unique<RoundsSnapshot>()),
      m_Http(std::make_unique<Http>(m_Options.maxVotesPerMinute))
{
    InstallRoutes();
}

StatsServer::~StatsServer()
{
    Stop();
    if (m_Writer)
        m_Writer->Stop();
}

std::string StatsServer::Address() const
{
    return ServerOptions::FormatAddress(m_Options.host, m_Port);
}

bool StatsServer::Start(std::string& error)
{
    std::vector<StoredRound> rounds;
    if (StoreResult loaded = m_Store->LoadRounds(rounds); !loaded) {
        error = loaded.error;
        return false;
    }
    m_Snapshot->Reset(rounds);
    m_Writer = std::make_unique<VoteWriter>(*m_Store, *m_Snapshot, m_Options.commitMode);

    // A client that hangs up while its answer is being written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    httplib::Server& server = m_Http->server;
    errno = 0;
    int port = -1;
    if (m_Options.port == 0)
        port = server.bind_to_any_port(m_Options.host);
    else if (server.bind_to_port(m_Options.host, m_Options.port))
        port = m_Options.port;
    if (port <= 0) {
        int code = errno;
        error = "cannot listen on " + ServerOptions::FormatAddress(m_Options.host, m_Options.port);
        if (code != 0)
            error += std::string(": ") + std::strerror(code);
        return false;
    }
    // The library listens with a backlog of 5; a burst of new clients deserves a longer queue than
    // that. Listening again on a listening socket only changes its backlog.
    if (m_Http->listenSocket >= 0)
        ::listen(m_Http->listenSocket, SOMAXCONN);
    m_Port = port;
    return true;
}

void StatsServer::Run()
{
    {
        std::lock_guard lock(m_Http->runMutex);
        if (m_Http->stopRequested)
            return;
        m_Http->runStarted = true;
    }
    m_Http->server.listen_after_bind();
    m_Http->runFinished = true;
    // Every request has been answered by now; whatever is still queued is committed before the
    // store goes away.
    if (m_Writer)
        m_Writer->Stop();
}

void StatsServer::Stop()
{
    bool started;
    {
        std::lock_guard lock(m_Http->runMutex);
        if (!m_Http->runStarted && !m_Http->stopRequested && m_Http->listenSocket >= 0) {
            // Run will never serve now; the library closes its socket only when it has served, so
            // the port is given back here.
            ::close(m_Http->listenSocket);
            m_Http->listenSocket = -1;
        }
        m_Http->stopRequested = true;
        started = m_Http->runStarted;
    }
    if (!started)
        return;
    // Run may be between deciding to serve and the library marking itself as running; stop() is
    // ignored before that, so wait the few instructions it takes.
    while (!m_Http->server.is_running() && !m_Http->runFinished)
        std::this_thread::yield();
    m_Http->server.stop();
}

void StatsServer::InstallRoutes()
{
    httplib::Server& server = m_Http->server;
    server.set_payload_max_length(MaxBodyBytes);
    server.set_tcp_nodelay(true);
    // Keep-alive connections are reused for many votes, but an idle one holds a thread and delays
    // shutdown until it times out, so idle connections are closed quickly.
    server.set_keep_alive_max_count(1000);
    server.set_keep_alive_timeout(1);
    int threads = m_Options.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server.set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        m_Http->listenSocket = sock;
    });

    server.set_pre_routing_handler([](const Request&, Response&) {
        t_RequestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([this](const Request& req, const Response& res) {
        std::optional<std::chrono::nanoseconds> elapsed;
        if (t_RequestStart) {
            elapsed = std::chrono::steady_clock::now() - *t_RequestStart;
            t_RequestStart.reset();
        }
        size_t bytes = res.body.empty() ? res.content_length_ : res.body.size();
        m_AccessLog.Write(req.remote_addr, req.method, req.path, res.status, bytes, elapsed);
    });
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
        if (!res.body.empty() || res.content_length_ > 0)
            return httplib::Server::HandlerResponse::Handled;
        switch (res.status) {
        case 404:
            Reply(res, 404, "no such endpoint");
            break;
        case 413:
            Reply(res, 413, "the request body is larger than 1 MiB");
            break;
        case 414:
            Reply(res, 414, "the request URI is too long");
            break;
        case 400:
            Reply(res, 400, "malformed request");
            break;
        default:
            Reply(res, res.status, "request failed");
            break;
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const Request& req, Response& res, std::exception_ptr ep) {
        std::string what = "unknown exception";
        try {
            if (ep)
                std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "dualmind-stats: %s %s failed: %s\n", req.method.c_str(),
                     AccessLog::Escape(req.path).c_str(), what.c_str());
        Reply(res, 500, "internal error");
    });

    // Wrong methods: the body, if any, is still read, so the connection stays in step.
    auto refuseWithBody = [](const char* allow) {
        return [allow](const Request& req, Response& res, const ContentReader& reader) {
            std::string body;
            if (ReadBody(req, res, reader, body))
                NotAllowed(req, res, allow);
        };
    };
    auto refuse = [](const char* allow) {
        return [allow](const Request& req, Response& res) { NotAllowed(req, res, allow); };
    };
    auto options = [](const char* allow) {
        return [allow](const Request&, Response& res) {
            res.set_header("Allow", allow);
            res.status = 204;
        };
    };
    auto readOnly = [&](const char* path, httplib::Server::Handler get) {
        constexpr const char* allow = "GET, HEAD, OPTIONS";
        std::string pattern = Pattern(path);
        server.Get(pattern, std::move(get));
        server.Post(pattern, refuseWithBody(allow));
        server.Put(pattern, refuseWithBody(allow));
        server.Patch(pattern, refuseWithBody(allow));
        server.Delete(pattern, refuseWithBody(allow));
        server.Options(pattern, options(allow));
    };
    auto writeOnly = [&](const char* path, httplib::Server::HandlerWithContentReader post) {
        constexpr const char* allow = "POST, OPTIONS";
        std::string pattern = Pattern(path);
        server.Post(pattern, std::move(post));
        server.Get(pattern, refuse(allow));
        server.Put(pattern, refuseWithBody(allow));
        server.Patch(pattern, refuseWithBody(allow));
        server.Delete(pattern, refuseWithBody(allow));
        server.Options(pattern, options(allow));
    };

    readOnly(HealthPath, [](const Request&, Response& res) { Reply(res, 200, "ok"); });

    readOnly(GetRoundsPath, [this](const Request&, Response& res) {
        std::shared_ptr<const RoundsBody> body = m_Snapshot->Body();
        res.status = 200;
        res.set_header("Cache-Control", "no-store");
        // The body is shared by every reader; it is streamed from, never copied.
        res.set_content_provider(body->Size(), "application/json",
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                     return body->WriteFrom(offset, [&](const char* data, size_t length) {
                                         return sink.write(data, length);
                                     });
                                 });
    });

    writeOnly(UpdateRoundPath, [this](const Request& req, Response& res, const ContentReader& reader) {
        std::string body;
        if (!ReadBody(req, res, reader, body))
            return;
        if (auto why = FormBody::CheckContentType(req.get_header_value("Content-Type")))
            return Reply(res, 400, *why);
        std::string error;
        auto vote = ParseVoteRequest(body, error);
        if (!vote)
            return Reply(res, 400, error);
        if (!m_Http->limiter.Allow(req.remote_addr)) {
            res.set_header("Retry-After", "60");
            return Reply(res, 429, "too many votes from this address; try again later");
        }
        switch (m_Writer->Cast(std::move(vote->key), vote->answeredA)) {
        case VoteOutcome::Committed:
            // No body: the game ignores it, and headers alone leave in one write (a body is a
            // second write, and on loopback a second packet), which is a good part of a vote's cost.
            return void(res.status = 204);
        case VoteOutcome::RoundFull:
            return Reply(res, 409, "this round holds the most votes the service can count");
        case VoteOutcome::StoreFailed:
            return Reply(res, 503, "the vote could not be stored; try again later");
        case VoteOutcome::ShuttingDown:
            return Reply(res, 503, "the service is shutting down");
        }
    });

    writeOnly(UpdateLibrariesPath, [this](const Request& req, Response& res, const ContentReader& reader) {
        std::string body;
        if (!ReadBody(req, res, reader, body))
            return;
        if (auto why = FormBody::CheckContentType(req.get_header_value("Content-Type")))
            return Reply(res, 400, *why);
        std::string error;
        auto libraries = ParseLibrariesRequest(body, error);
        if (!libraries)
            return Reply(res, 400, error);
        if (StoreResult stored = m_Store->UpsertLibraries(*libraries); !stored) {
            std::fprintf(stderr, "dualmind-stats: %s\n", stored.error.c_str());
            return Reply(res, 503, "the pack names could not be stored; try again later");
        }
        res.status = 204;
    });
}

} // namespace stats
