/*
 * Routes each HTTP request to the health check, the rounds snapshot, the two POST endpoints or the
 * static files, and owns the start and stop order of what stands behind them. Reads are answered
 * at once from the in-memory snapshot. A vote is parsed, checked against the catalogue and the
 * rate limits, then handed to the vote writer, whose callback answers later. A watcher thread
 * tests the store about once a second and shares the result through an atomic flag. On shutdown
 * the front stops first, then the watcher, then the writer.
 */
#include "server/StatsServer.h"

#include "server/FormBody.h"
#include "server/GzipCache.h"
#include "server/HttpFront.h"
#include "server/NetworkList.h"
#include "server/RateLimiter.h"
#include "server/Requests.h"
#include "server/RoundCatalogue.h"
#include "server/RoundsSnapshot.h"
#include "server/StaticFiles.h"
#include "server/Validation.h"
#include "server/VoteWriter.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace stats {

namespace {

using Respond = std::function<void(HttpResponse)>;

// Allow is sent both as a header, which HTTP requires with a 405, and in the text for a human
// reader.
HttpResponse NotAllowed(const HttpRequest& request, const char* allow)
{
    HttpResponse response =
        HttpResponse::Text(405, "method " + request.method + " is not allowed here (allowed: " + allow + ")");
    response.headers.emplace_back("Allow", allow);
    return response;
}

HttpResponse Options(const char* allow)
{
    HttpResponse response;
    response.status = 204;
    response.headers.emplace_back("Allow", allow);
    return response;
}

HttpResponse Status(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

// Compares in time that does not depend on where the first difference is.
bool SameSecret(std::string_view a, std::string_view b)
{
    // Unequal lengths are recorded up front, because the zero used past the end of `b` would
    // otherwise match a zero byte in `a`. The loop runs over all of `a`, so the time follows the
    // length of the presented token.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

constexpr const char* ReadOnly = "GET, HEAD, OPTIONS";
constexpr const char* WriteOnly = "POST, OPTIONS";

} // namespace

// Kept out of the header so that users of StatsServer need not include the front, the limiters or
// the cache.
struct StatsServer::Impl
{
    Impl(const ServerOptions& options)
        : perMinute(options.maxVotesPerMinute),
          perRound(options.maxVotesPerRoundPerHour, std::chrono::hours(1))
    {
    }

    std::unique_ptr<HttpFront> front;
    StaticFiles web;
    GzipCache gzip;
    // Counts by client network and is shared by votes and pack-name publishing.
    RateLimiter perMinute;
    // Counts by network and round together, over one hour.
    RateLimiter perRound;

    // Guards only the pointer below. Readers copy it and let go, so a request keeps its catalogue
    // alive even if a reload replaces it meanwhile.
    mutable std::mutex catalogueMutex;
    std::shared_ptr<const RoundCatalogue> catalogue;

    // Set while the database file is gone, replaced or unwritable, or the database server cannot
    // be reached: /healthz says so.
    std::atomic<bool> storageBroken = false;

    // The storage check runs on a thread of its own: reaching a database server may block.
    std::thread watcher;
    // Guards watcherStop.
    std::mutex watcherMutex;
    std::condition_variable watcherWake;
    bool watcherStop = false;

    // May be called again after it has finished, as happens when Run is followed by the
    // destructor: the thread is then no longer joinable. It waits for a storage check in progress.
    void StopWatcher()
    {
        {
            // Setting the flag under the mutex prevents a lost wake-up: the watcher is either
            // before its test of the flag or already waiting.
            std::lock_guard lock(watcherMutex);
            watcherStop = true;
        }
        watcherWake.notify_all();
        if (watcher.joinable())
            watcher.join();
    }
};

// Impl is built from m_Options because the parameter has been moved from by then. This relies on
// m_Options being declared before m_Impl.
StatsServer::StatsServer(ServerOptions options, std::unique_ptr<VoteStore> store, AccessLog::Sink accessLog)
    : m_Options(std::move(options)), m_Store(std::move(store)), m_AccessLog(std::move(accessLog)),
      m_Snapshot(std::make_unique<RoundsSnapshot>()), m_Impl(std::make_unique<Impl>(m_Options))
{
    // The front is created in the body because its callbacks use other members through `this`, and
    // those are all constructed by now.
    m_Impl->front = std::make_unique<HttpFront>(
        m_Options.http,
        [this](HttpRequest& request, Respond respond) { Handle(request, std::move(respond)); },
        [this](std::string_view client, std::string_view method, std::string_view path, int status,
               size_t bytes, std::optional<std::chrono::nanoseconds> elapsed) {
            m_AccessLog.Write(client, method, path, status, bytes, elapsed);
        },
        [] { AccessLog::FlushThread(); });
}

// m_Impl is the last of the owning members and would be destroyed before m_Writer. The writer is
// therefore stopped by hand, and it is null if Start failed early or was not called.
StatsServer::~StatsServer()
{
    Stop();
    m_Impl->StopWatcher();
    // Votes still queued are committed, and their answers handed to the front, while it exists.
    if (m_Writer)
        m_Writer->Stop();
}

std::string StatsServer::Address() const
{
    return ServerOptions::FormatAddress(m_Options.host, m_Port);
}

std::shared_ptr<const RoundCatalogue> StatsServer::Catalogue() const
{
    std::lock_guard lock(m_Impl->catalogueMutex);
    return m_Impl->catalogue;
}

size_t StatsServer::OpenConnections() const
{
    return m_Impl->front->Connections();
}

bool StatsServer::ReloadCatalogue(std::string& error)
{
    std::string source = m_Options.catalogue.empty() ? RoundCatalogue::DefaultFolder() : m_Options.catalogue;
    // Loading happens outside the lock, so requests wait only for the pointer swap and a failed
    // load changes nothing.
    auto catalogue = RoundCatalogue::Load(source, error);
    if (!catalogue)
        return false;
    std::lock_guard lock(m_Impl->catalogueMutex);
    m_Impl->catalogue = std::move(catalogue);
    return true;
}

// The order matters: catalogue, snapshot and writer must be in place before the socket is bound,
// since Handle uses them without checking for null. The watcher starts last, so a failed Start
// leaves no thread behind.
bool StatsServer::Start(std::string& error)
{
    if (!ReloadCatalogue(error)) {
        error = "cannot read the catalogue: " + error;
        return false;
    }
    if (!m_Options.webRoot.empty() && !m_Impl->web.Open(m_Options.webRoot, error))
        return false;
    std::vector<StoredRound> rounds;
    if (StoreResult loaded = m_Store->LoadRounds(rounds); !loaded) {
        error = loaded.error;
        return false;
    }
    // The snapshot is filled before the writer exists, so no vote can be counted and then
    // overwritten by the stored totals.
    m_Snapshot->Reset(rounds);
    m_Writer = std::make_unique<VoteWriter>(*m_Store, *m_Snapshot, m_Options.commitMode);

    // A client that hangs up while its answer is being written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!m_Impl->front->Listen(m_Options.host, m_Options.port, error)) {
        error =
            "cannot listen on " + ServerOptions::FormatAddress(m_Options.host, m_Options.port) + ": " + error;
        return false;
    }
    // Read back from the front because the system picks the port when 0 was asked for.
    m_Port = m_Impl->front->Port();
    m_Impl->watcher = std::thread([this] {
        std::unique_lock lock(m_Impl->watcherMutex);
        // wait_for returns false after a second without a stop, which leads to a check, and true
        // once watcherStop is set, which ends the loop.
        while (!m_Impl->watcherWake.wait_for(lock, std::chrono::seconds(1),
                                             [this] { return m_Impl->watcherStop; })) {
            // The check may block, so the mutex is released for it and StopWatcher can set the
            // flag meanwhile. The predicate is tested again before the next sleep, so that flag is
            // not missed.
            lock.unlock();
            CheckStorage();
            lock.lock();
        }
    });
    return true;
}

void StatsServer::Run()
{
    m_Impl->front->Run();
    m_Impl->StopWatcher();
    // Every connection is closed by now; whatever is still queued is committed before the store
    // goes away.
    if (m_Writer)
        m_Writer->Stop();
}

// Only tells the front to stop; the watcher and the writer are ended by Run or the destructor.
void StatsServer::Stop()
{
    m_Impl->front->Stop();
}

void StatsServer::CheckStorage()
{
    StoreResult health = m_Store->Check();
    bool broken = !health;
    // exchange returns the previous state, so a message appears once per change: an outage of 60
    // checks logs one line when it starts and one when it ends.
    if (broken != m_Impl->storageBroken.exchange(broken)) {
        if (broken)
            std::fprintf(stderr, "dualmind-stats: %s; writes are refused until it is back\n",
                         health.error.c_str());
        else
            std::fprintf(stderr, "dualmind-stats: the database is writable again\n");
    }
}

// Called by the front for each request. `respond` is either called before this returns or moved
// into the vote writer's callback.
void StatsServer::Handle(HttpRequest& request, Respond respond)
{
    const std::string& path = request.path;
    const std::string& method = request.method;
    bool read = method == "GET" || method == "HEAD";

    if (path == HealthPath || path == GetRoundsPath) {
        if (method == "OPTIONS")
            return respond(Options(ReadOnly));
        if (!read)
            return respond(NotAllowed(request, ReadOnly));
        if (path == HealthPath) {
            if (m_Impl->storageBroken)
                return respond(HttpResponse::Text(503, "the database is unavailable"));
            return respond(HttpResponse::Text(200, "ok"));
        }
        std::shared_ptr<const RoundsBody> body = m_Snapshot->Body();
        bool gzip = StaticFiles::AcceptsGzip(request.Header("Accept-Encoding").value_or(""));
        GzipCache::Entry entry = m_Impl->gzip.For(body, gzip);
        // The suffix goes inside the closing quote: "abc" becomes "abc-gz", so the two encodings
        // have different tags.
        std::string etag = gzip ? entry.etag.substr(0, entry.etag.size() - 1) + "-gz\"" : entry.etag;
        HttpResponse response;
        response.headers.emplace_back("Content-Type", "application/json");
        // Caches must ask again every time (the counts move), and may keep the body to do so.
        response.headers.emplace_back("Cache-Control", "no-cache");
        response.headers.emplace_back("Vary", "Accept-Encoding");
        response.headers.emplace_back("ETag", etag);
        if (auto match = request.Header("If-None-Match");
            match && match->find(etag) != std::string_view::npos) {
            response.status = 304;
            return respond(std::move(response));
        }
        if (gzip && entry.gzip && !entry.gzip->empty()) {
            response.headers.emplace_back("Content-Encoding", "gzip");
            response.pieces.emplace_back(*entry.gzip);
            // `owner` shares ownership of the buffer the piece was taken from, so it outlives a
            // change of the snapshot or the cache.
            response.owner = entry.gzip;
            return respond(std::move(response));
        }
        // The body is shared by every reader; it is written from, never copied.
        for (const auto& piece : body->Pieces())
            response.pieces.emplace_back(*piece);
        response.owner = body;
        return respond(std::move(response));
    }

    bool vote = path == UpdateRoundPath;
    if (vote || path == UpdateLibrariesPath) {
        if (method == "OPTIONS")
            return respond(Options(WriteOnly));
        if (method != "POST")
            return respond(NotAllowed(request, WriteOnly));
        if (auto why = FormBody::CheckContentType(request.Header("Content-Type").value_or("")))
            return respond(HttpResponse::Text(400, *why));
        // The limits count by this string and not by the full client value, so clients that map to
        // the same one share an allowance.
        std::string network = NetworkList::PrefixOf(request.client);
        auto tooMany = [&] {
            HttpResponse response =
                HttpResponse::Text(429, "too many votes from this address; try again later");
            response.headers.emplace_back("Retry-After", "60");
            return response;
        };
        if (!vote) {
            // Publishing is for whoever runs the service: off without a token, and the token must
            // match.
            if (m_Options.publishToken.empty())
                return respond(HttpResponse::Text(403, "publishing is switched off on this service"));
            // An empty publish token has been turned away above. That has to come first, since
            // SameSecret finds two empty strings equal.
            std::string_view auth = request.Header("Authorization").value_or("");
            constexpr std::string_view bearer = "Bearer ";
            // The scheme is compared first: substr(0, 7) copes with a short header, whereas
            // substr(7) would throw on one of fewer than 7 characters.
            if (auth.substr(0, bearer.size()) != bearer ||
                !SameSecret(auth.substr(bearer.size()), m_Options.publishToken)) {
                HttpResponse response =
                    HttpResponse::Text(401, "publishing needs the service's publish token");
                response.headers.emplace_back("WWW-Authenticate", "Bearer");
                return respond(std::move(response));
            }
            std::string error;
            auto libraries = ParseLibrariesRequest(request.body, error);
            if (!libraries)
                return respond(HttpResponse::Text(400, error));
            // One copy serves the whole loop, so a reload cannot have half the packs checked
            // against another catalogue. Nothing is stored until every entry has passed.
            auto catalogue = Catalogue();
            for (const LibraryNames& names : *libraries) {
                if (!catalogue->HasPack(names.id))
                    return respond(HttpResponse::Text(404, "pack " + names.id + " is not in the catalogue"));
                // The limit is in bytes, and a Cyrillic letter takes two of them in UTF-8.
                if (names.nameEn.size() > MaxNameBytes || names.nameRu.size() > MaxNameBytes)
                    return respond(HttpResponse::Text(400, "a pack name is longer than " +
                                                               std::to_string(MaxNameBytes) + " bytes"));
            }
            // Asked only after validation, so malformed or unknown requests do not use up the
            // allowance.
            if (!m_Impl->perMinute.Allow(network))
                return respond(tooMany());
            if (m_Impl->storageBroken)
                return respond(
                    HttpResponse::Text(503, "the pack names could not be stored; try again later"));
            // Written directly on the calling thread, not through the vote writer. The store's own
            // error goes to the log and the client gets a general text.
            if (StoreResult stored = m_Store->UpsertLibraries(*libraries); !stored) {
                std::fprintf(stderr, "dualmind-stats: %s\n", stored.error.c_str());
                return respond(
                    HttpResponse::Text(503, "the pack names could not be stored; try again later"));
            }
            return respond(Status(204));
        }

        std::string error;
        auto parsed = ParseVoteRequest(request.body, error);
        if (!parsed)
            return respond(HttpResponse::Text(400, error));
        if (!Catalogue()->HasRound(parsed->key))
            return respond(HttpResponse::Text(404, "no such round in the catalogue"));
        if (!m_Impl->perMinute.Allow(network))
            return respond(tooMany());
        // The line breaks keep the parts apart: without them "ab" + "c" and "a" + "bc" would share
        // one counter. A vote refused by perMinute does not reach this limiter.
        if (!m_Impl->perRound.Allow(network + '\n' + parsed->key.libraryId + '\n' + parsed->key.roundId)) {
            HttpResponse response =
                HttpResponse::Text(429, "too many votes on this round from this address; try again later");
            // One hour in seconds, the length of the perRound window.
            response.headers.emplace_back("Retry-After", "3600");
            return respond(std::move(response));
        }
        // The answer waits for the outcome, so 204 is sent only for a committed vote. The callback
        // owns `respond` and captures nothing from the request, which may be gone by then.
        // storageBroken is not consulted here; a failing store shows up as StoreFailed.
        m_Writer->Cast(
            std::move(parsed->key), parsed->answeredA, [respond = std::move(respond)](VoteOutcome outcome) {
                switch (outcome) {
                case VoteOutcome::Committed:
                    // No body: the game ignores it, and the answer leaves in one small write.
                    return respond(Status(204));
                case VoteOutcome::RoundFull:
                    return respond(
                        HttpResponse::Text(409, "this round holds the most votes the service can count"));
                case VoteOutcome::StoreFailed:
                    return respond(HttpResponse::Text(503, "the vote could not be stored; try again later"));
                case VoteOutcome::ShuttingDown:
                    return respond(HttpResponse::Text(503, "the service is shutting down"));
                }
            });
        return;
    }

    // rfind with position 0 tests for a prefix. Unknown paths under "/service/" thus get the
    // endpoint message below and are not looked up as files.
    if (m_Impl->web.Enabled() && path.rfind("/service/", 0) != 0) {
        if (method == "OPTIONS")
            return respond(Options(ReadOnly));
        if (!read)
            return respond(NotAllowed(request, ReadOnly));
        if (auto file = m_Impl->web.Serve(request))
            return respond(std::move(*file));
        return respond(HttpResponse::Text(404, "no such file"));
    }
    respond(HttpResponse::Text(404, "no such endpoint"));
}

} // namespace stats
