/*
 * Runs an HTTP or HTTPS server on loopback that records what clients send and answers as a test
 * tells it to, including replies that are cut short, slow, huge, held back or dropped. A worker
 * thread passes a request through Begin, then Serve, which completes the record, picks a handler
 * and lets Apply turn its LoopbackReply into a response, and last Finish, which counts it. The
 * public methods read and change the same state under Impl's mutex, and the waiting ones sleep on
 * its condition variable. UnusedPort stands apart and yields a port that refuses connections.
 */
#include "tests/support/LoopbackServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

// Compares header names without regard to case. The size check must come first, since std::equal
// is given no end for `b`; the casts keep tolower away from negative char values, which it does
// not accept.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The HTTP library lists the connection's own addresses and ports among a request's headers under
// these names. Begin leaves them out, so a record does not show headers the peer never sent.
bool IsPseudoHeader(std::string_view name)
{
    return SameName(name, "REMOTE_ADDR") || SameName(name, "REMOTE_PORT") || SameName(name, "LOCAL_ADDR") ||
           SameName(name, "LOCAL_PORT");
}

// Returns the port in host byte order, or -1 for another address family, such as a Unix socket, so
// that it cannot match a real port.
int PortOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

// The server library offers no way to close a connection without answering, so the server's
// own end of it is found among the process's descriptors and shut down; the library's answer
// then goes nowhere.
void ShutDownConnection(int serverPort, int clientPort)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        // Descriptors that are not sockets fail the first call, and the listening socket, having
        // no peer, fails the second, so only connected sockets reach the port check.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        // The client often lives in this same process, so both ends may turn up. With server port
        // 40000 and client port 50000, the server's end has local 40000 and peer 50000, while the
        // client's has them the other way round. The socket is shut down and not closed, because
        // the library still owns the descriptor and will close it itself.
        if (PortOf(local) == serverPort && PortOf(peer) == clientPort) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

// The library listens with a backlog of five, which drops the connections of a burst of clients
// (they come back only after a second of SYN retransmission); this reaches its socket to widen it.
template <class Base> class WideServer : public Base
{
public:
    using Base::Base;
    // Calling listen again on a listening socket just changes its backlog. It has an effect only
    // after the port is bound, as there is no socket before that.
    void WidenBacklog()
    {
        if (this->svr_sock_ != INVALID_SOCKET)
            ::listen(this->svr_sock_, SOMAXCONN);
    }
};

// A key and a self-signed certificate for 127.0.0.1, made fresh for every server.
struct SelfSigned
{
    SelfSigned()
    {
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "prime256v1");
        cert = X509_new();
        if (!key || !cert)
            throw std::runtime_error("could not make a test certificate");
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Validity begins a minute in the past, so a small clock difference does not make the
        // certificate not yet valid, and ends 24 * 3600 = 86400 seconds, one day, from now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, which together with signing by its own key makes
        // the certificate self-signed.
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the fields set above; a change after it
        // would make the certificate fail verification.
        if (X509_sign(cert, key, EVP_sha256()) == 0)
            throw std::runtime_error("could not sign the test certificate");
    }
    SelfSigned(const SelfSigned&) = delete;
    SelfSigned& operator=(const SelfSigned&) = delete;
    ~SelfSigned()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

} // namespace

bool LoopbackRequest::HasHeader(std::string_view name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const Pair& h) { return SameName(h.first, name); });
}

// Gives the first header of that name. A missing header and an empty one both return an empty
// string, so use HasHeader to tell them apart.
std::string LoopbackRequest::Header(std::string_view name) const
{
    for (const auto& h : headers)
        if (SameName(h.first, name))
            return h.second;
    return {};
}

// Splits the body at `&` and each part at its first `=`, and decodes only then, so an encoded `&`
// or `=` stays inside its value. "a=1&b&c=x+y" gives (a, 1), (b, empty) and (c, "x y"). Order and
// repeated names are kept, and a trailing `&` adds a pair of empty strings.
std::vector<LoopbackRequest::Pair> LoopbackRequest::FormFields() const
{
    std::vector<Pair> fields;
    if (body.empty())
        return fields;
    size_t start = 0;
    for (;;) {
        size_t end = body.find('&', start);
        std::string part = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t eq = part.find('=');
        std::string name = eq == std::string::npos ? part : part.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : part.substr(eq + 1);
        fields.emplace_back(httplib::detail::decode_url(name, true),
                            httplib::detail::decode_url(value, true));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return fields;
}

// Takes the first field whose decoded name matches exactly, case included. An empty result means
// either a missing field or an empty value. The body is parsed anew on each call.
std::string LoopbackRequest::FormField(std::string_view name) const
{
    for (const auto& field : FormFields())
        if (field.first == name)
            return field.second;
    return {};
}

LoopbackReply LoopbackReply::Answer(int status, std::string body, std::string contentType)
{
    LoopbackReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

LoopbackReply LoopbackReply::Json(int status, std::string body)
{
    return Answer(status, std::move(body), "application/json; charset=utf-8");
}

LoopbackReply LoopbackReply::Drop()
{
    LoopbackReply reply;
    reply.kind = Kind::Drop;
    return reply;
}

LoopbackReply LoopbackReply::Cut(int status, std::string body, std::size_t bytesSent)
{
    LoopbackReply reply = Answer(status, std::move(body));
    reply.kind = Kind::Cut;
    // Keeps the provider in Apply from reading past the body: asking for 50 bytes of a 10-byte
    // body sends 10.
    reply.cutAfter = std::min(bytesSent, reply.body.size());
    return reply;
}

LoopbackReply LoopbackReply::Trickle(int status, std::string body, std::size_t pieceBytes,
                                     std::chrono::milliseconds pause)
{
    LoopbackReply reply = Answer(status, std::move(body));
    reply.kind = Kind::Trickle;
    // A piece of zero bytes would never move the offset forward, and the reply would never finish.
    reply.pieceBytes = std::max<std::size_t>(1, pieceBytes);
    reply.pause = pause;
    return reply;
}

// Stores only the byte count and the fill character. Apply produces the bytes while sending, so
// even a reply of many gigabytes takes little memory.
LoopbackReply LoopbackReply::Huge(int status, std::uint64_t bytes, bool announceLength, char fill)
{
    LoopbackReply reply = Answer(status, {}, "application/octet-stream");
    reply.kind = Kind::Huge;
    reply.hugeBytes = bytes;
    reply.announceLength = announceLength;
    reply.fill = fill;
    return reply;
}

LoopbackReply LoopbackReply::Hold(int status, std::string body)
{
    LoopbackReply reply = Answer(status, std::move(body));
    reply.kind = Kind::Hold;
    return reply;
}

// Appends without looking for an earlier header of the same name, and returns the reply itself so
// calls can be chained.
LoopbackReply& LoopbackReply::AddHeader(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// Holds the server and the state its worker threads share with the test. `mutex` guards the
// handlers, the entries, the counters and `stopping`; a change that a waiter may depend on is
// followed by a notify on `changed`. Handlers and socket writes run without the mutex.
struct LoopbackServer::Impl
{
    explicit Impl(Transport t) : transport(t)
    {
        if (transport == Transport::Tls) {
            certificate = std::make_unique<SelfSigned>();
            auto tls = std::make_unique<WideServer<httplib::SSLServer>>(certificate->cert, certificate->key);
            // The raw pointer is taken before the move because WidenBacklog exists only on the
            // derived type, while `server` holds the base. It stays valid as long as `server`
            // keeps the object.
            widen = [raw = tls.get()] { raw->WidenBacklog(); };
            server = std::move(tls);
        } else {
            auto plain = std::make_unique<WideServer<httplib::Server>>();
            widen = [raw = plain.get()] { raw->WidenBacklog(); };
            server = std::move(plain);
        }
        if (!server->is_valid())
            throw std::runtime_error("the loopback server could not be set up");
        // Enough workers that many concurrent clients never queue behind kept-alive connections.
        server->new_task_queue = [] { return new httplib::ThreadPool(64); };
        // An idle kept-alive connection gives its worker back after one second.
        server->set_keep_alive_timeout(1);
        auto serve = [this](const httplib::Request& request, httplib::Response& response) {
            Serve(request, response);
        };
        // Requests are recorded in three steps: the header as soon as it is read, the body when
        // the handler runs, and, for a request the library refused by itself before any handler
        // (a form over its size limit), the refusal once it has answered.
        server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            Begin(request);
            // Unhandled lets the library carry on to read the body and call `serve`; this step
            // only takes notes.
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
            Finish(request, response.status);
        });
        const std::string any = ".*";
        server->Get(any, serve);
        server->Post(any, serve);
        server->Put(any, serve);
        server->Patch(any, serve);
        server->Delete(any, serve);
        server->Options(any, serve);

        port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            throw std::runtime_error("the loopback server could not bind a port");
        // Must follow the bind, which creates the socket, and comes before the accept loop starts,
        // so the first burst of clients already finds the wide backlog.
        widen();
        thread = std::thread([this] { server->listen_after_bind(); });
        // Stopping only works once the accept loop runs, so construction waits for it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }

    // Sets `stopping` and wakes the waiters before stopping the server. Held and paused replies
    // sit on worker threads, and the serving thread does not finish until the workers do, so
    // without this order the join could wait for a release that never comes.
    ~Impl()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        server->stop();
        if (thread.joinable())
            thread.join();
    }

    struct Entry
    {
        // Names the entry across calls. A pointer would not do, since `entries` moves its elements
        // when it grows or is cleared.
        std::uint64_t id = 0;
        LoopbackRequest request;
        bool complete = false;
        // ReleaseHeld() calls made before the request arrived; any later one releases its reply.
        std::uint64_t releasesBefore = 0;
    };

    // Finds the entry of the request this thread is serving. The caller must hold `mutex`, and may
    // use the pointer only while holding it. The result is null when the thread serves no request
    // here or when ClearRequests has already removed the entry. The search starts at the newest
    // entry, where the match usually is.
    Entry* ServingEntry()
    {
        if (tl_Server != this)
            return nullptr;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->id == tl_Entry)
                return &*it;
        return nullptr;
    }

    // Records the request line and headers before the body has been read, so the entry starts out
    // incomplete and stays hidden from Requests(). The thread-local pair set here is how the later
    // steps on the same worker find the entry again.
    void Begin(const httplib::Request& request)
    {
        Entry entry;
        entry.request.method = request.method;
        entry.request.path = request.path;
        entry.request.target = request.target;
        entry.request.version = request.version;
        for (const auto& [name, value] : request.headers)
            if (!IsPseudoHeader(name))
                entry.request.headers.emplace_back(name, value);
        std::lock_guard lock(mutex);
        // Ids start at 1, so the initial 0 of tl_Entry matches no entry.
        entry.id = ++lastEntry;
        entry.releasesBefore = releases;
        tl_Server = this;
        tl_Entry = entry.id;
        entries.push_back(std::move(entry));
    }

    // Completes the entry of the request this thread is serving; returns a copy of it.
    LoopbackRequest Complete(const httplib::Request& request, int refusedWith)
    {
        LoopbackRequest copy;
        {
            std::lock_guard lock(mutex);
            Entry* entry = ServingEntry();
            if (!entry)
                return copy;
            // The first completion wins. Serve passes 0 as `refusedWith`; another value comes from
            // Finish, for a request that never reached a handler.
            if (!entry->complete) {
                entry->request.body = request.body;
                entry->request.refusedWith = refusedWith;
                entry->complete = true;
            }
            copy = entry->request;
        }
        changed.notify_all();
        return copy;
    }

    // Runs once the library has dealt with the response. An entry still incomplete here was
    // refused by the library, so it is completed with the status sent.
    void Finish(const httplib::Request& request, int status)
    {
        bool pending = false;
        {
            std::lock_guard lock(mutex);
            Entry* entry = ServingEntry();
            pending = entry && !entry->complete;
        }
        // Called with the lock released, because Complete takes the same mutex and it is not
        // recursive.
        if (pending)
            Complete(request, status);
        {
            std::lock_guard lock(mutex);
            ++answered;
        }
        changed.notify_all();
        // The worker will serve other requests, so it must not go on pointing at this one.
        tl_Server = nullptr;
    }

    // Copies the finished requests in order of arrival. The caller must hold `mutex`.
    std::vector<LoopbackRequest> Completed() const
    {
        std::vector<LoopbackRequest> out;
        for (const auto& entry : entries)
            if (entry.complete)
                out.push_back(entry.request);
        return out;
    }

    // Waits for `pause`, or until the server stops; true once stopping.
    bool Pause(std::chrono::milliseconds pause)
    {
        std::unique_lock lock(mutex);
        // Other events notify `changed` too; the predicate sends the thread back to sleep for the
        // rest of the pause unless the server is stopping.
        changed.wait_for(lock, pause, [this] { return stopping; });
        return stopping;
    }

    // Waits until a ReleaseHeld() made after the request arrived, or until the server stops. A
    // release made once the request was recorded but before its handler got here counts: a test
    // that saw the request and released it must not find its reply held until the server stops.
    void WaitForRelease()
    {
        std::unique_lock lock(mutex);
        const Entry* entry = ServingEntry();
        // If two releases came before the request, its count is 2; a third made before this point
        // gives 3, and the wait ends at once. With the entry already cleared, counting starts from
        // here.
        std::uint64_t arrival = entry ? entry->releasesBefore : releases;
        changed.wait(lock, [&] { return releases != arrival || stopping; });
    }

    void CountDisconnect()
    {
        std::lock_guard lock(mutex);
        ++disconnects;
    }

    void Serve(const httplib::Request& request, httplib::Response& response)
    {
        // Completing the record before looking for a handler lets a test wait for the request
        // while its reply is still held back.
        LoopbackRequest recorded = Complete(request, 0);
        Handler handler;
        {
            std::lock_guard lock(mutex);
            auto it = handlers.find(recorded.path);
            // The handler is copied under the lock and called outside it, so it may itself use the
            // server's public methods without a deadlock, and a test may replace it meanwhile.
            handler = it != handlers.end() ? it->second : fallback;
        }
        LoopbackReply reply = handler ? handler(recorded) : LoopbackReply::Answer(404, "Not Found");
        Apply(std::move(reply), request, response);
    }

    void Apply(LoopbackReply reply, const httplib::Request& request, httplib::Response& response)
    {
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name, value);
        switch (reply.kind) {
        case LoopbackReply::Kind::Hold:
            // Once released, or when the server stops, a held reply goes on as an ordinary answer.
            WaitForRelease();
            [[fallthrough]];
        case LoopbackReply::Kind::Answer:
            response.set_content(reply.body, reply.contentType);
            break;
        case LoopbackReply::Kind::Drop:
            ShutDownConnection(port, request.remote_port);
            break;
        case LoopbackReply::Kind::Cut: {
            // The library calls the provider after Apply has returned and `reply` is gone, so the
            // lambda shares ownership of the body.
            auto body = std::make_shared<std::string>(std::move(reply.body));
            size_t cut = reply.cutAfter;
            // Announces the full size but sends only `cut` bytes, then returns false to break off.
            // With a body of 100 bytes and a cut of 30, the client is promised 100 and gets 30; a
            // cut of 0 sends the headers alone.
            response.set_content_provider(body->size(), reply.contentType,
                                          [body, cut](size_t, size_t, httplib::DataSink& sink) {
                                              if (cut > 0)
                                                  sink.write(body->data(), cut);
                                              return false;
                                          });
            break;
        }
        case LoopbackReply::Kind::Trickle: {
            auto body = std::make_shared<std::string>(std::move(reply.body));
            size_t piece = reply.pieceBytes;
            auto pause = reply.pause;
            response.set_chunked_content_provider(
                reply.contentType, [this, body, piece, pause](size_t offset, httplib::DataSink& sink) {
                    // `offset` counts the bytes already written. A 10-byte body in pieces of 4
                    // goes out as 4, 4 and 2 bytes, and the call at offset 10 ends the chunked
                    // body.
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    // There is no pause before the first piece. Returning false when stopping
                    // breaks off the reply, so a slow one does not hold up the destructor.
                    if (offset > 0 && Pause(pause))
                        return false;
                    size_t n = std::min(piece, body->size() - offset);
                    // A failed write means the client has gone away, which Disconnects() reports
                    // to the test.
                    if (!sink.write(body->data() + offset, n)) {
                        CountDisconnect();
                        return false;
                    }
                    return true;
                });
            break;
        }
        case LoopbackReply::Kind::Huge: {
            auto total = reply.hugeBytes;
            // One 64 KiB block is sent over and over. A total of 150000 bytes goes out as 65536,
            // 65536 and 18928.
            auto block = std::make_shared<std::string>(64 * 1024, reply.fill);
            auto write = [this, total, block](size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    // The library sets `done` for chunked replies only, and calling an empty
                    // std::function would throw.
                    if (sink.done)
                        sink.done();
                    return true;
                }
                {
                    // Checked before each block, so even an enormous reply ends soon after the
                    // server begins to stop.
                    std::lock_guard lock(mutex);
                    if (stopping)
                        return false;
                }
                size_t n = static_cast<size_t>(std::min<std::uint64_t>(block->size(), total - offset));
                if (!sink.write(block->data(), n)) {
                    CountDisconnect();
                    return false;
                }
                return true;
            };
            // With a length the client can refuse the reply from its headers; chunked, it learns
            // the size only by reading.
            if (reply.announceLength)
                response.set_content_provider(
                    static_cast<size_t>(total), reply.contentType,
                    [write](size_t offset, size_t, httplib::DataSink& sink) { return write(offset, sink); });
            else
                response.set_chunked_content_provider(reply.contentType, write);
            break;
        }
        }
    }

    Transport transport;
    std::unique_ptr<SelfSigned> certificate;
    std::unique_ptr<httplib::Server> server;
    std::function<void()> widen;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, Handler, std::less<>> handlers;
    Handler fallback;
    std::vector<Entry> entries;
    std::uint64_t lastEntry = 0;
    // The library runs the steps of one request on one worker thread, so thread-local values can
    // link them. tl_Server also keeps apart several servers in one process.
    static thread_local Impl* tl_Server;
    static thread_local std::uint64_t tl_Entry;
    bool stopping = false;
    std::uint64_t releases = 0;
    std::size_t disconnects = 0;
    // Replies written out in full.
    std::size_t answered = 0;
};

thread_local LoopbackServer::Impl* LoopbackServer::Impl::tl_Server = nullptr;
thread_local std::uint64_t LoopbackServer::Impl::tl_Entry = 0;

// Ignoring SIGPIPE applies to the whole process and stays in force after the server is gone.
LoopbackServer::LoopbackServer(Transport transport)
{
    // Several replies exist to write to peers that went away; that must not kill the test run.
    std::signal(SIGPIPE, SIG_IGN);
    m_Impl = std::make_unique<Impl>(transport);
}

// Defaulted here, where Impl is a complete type, as deleting it through unique_ptr requires.
LoopbackServer::~LoopbackServer() = default;

int LoopbackServer::Port() const
{
    return m_Impl->port;
}

std::string LoopbackServer::BaseUrl() const
{
    return std::string(m_Impl->transport == Transport::Tls ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(m_Impl->port);
}

std::string LoopbackServer::Url(std::string_view path) const
{
    return BaseUrl() + std::string(path);
}

// Replaces an earlier handler for the same path. A request that has already picked its handler
// keeps the old one.
void LoopbackServer::Handle(std::string path, Handler handler)
{
    std::lock_guard lock(m_Impl->mutex);
    m_Impl->handlers[std::move(path)] = std::move(handler);
}

void LoopbackServer::Handle(std::string path, LoopbackReply reply)
{
    // The lambda returns a fresh copy each time, so one reply can answer any number of requests.
    Handle(std::move(path), [reply](const LoopbackRequest&) { return reply; });
}

void LoopbackServer::SetFallback(Handler handler)
{
    std::lock_guard lock(m_Impl->mutex);
    m_Impl->fallback = std::move(handler);
}

std::vector<LoopbackRequest> LoopbackServer::Requests() const
{
    std::lock_guard lock(m_Impl->mutex);
    return m_Impl->Completed();
}

std::vector<LoopbackRequest> LoopbackServer::RequestsTo(std::string_view path) const
{
    std::vector<LoopbackRequest> matching;
    std::lock_guard lock(m_Impl->mutex);
    for (const auto& request : m_Impl->Completed())
        if (request.path == path)
            matching.push_back(request);
    return matching;
}

std::size_t LoopbackServer::RequestCount() const
{
    std::lock_guard lock(m_Impl->mutex);
    return m_Impl->Completed().size();
}

// Forgets finished requests but leaves the answer and disconnect counts alone, so WaitForAnswers
// goes on counting from the server's start.
void LoopbackServer::ClearRequests()
{
    std::lock_guard lock(m_Impl->mutex);
    // Requests still being served stay, to be recorded when they complete.
    std::erase_if(m_Impl->entries, [](const Impl::Entry& entry) { return entry.complete; });
}

// Waits for `count` finished requests in total since the last ClearRequests, not for that many new
// ones. False means the time ran out first.
bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_Impl->mutex);
    return m_Impl->changed.wait_for(lock, timeout, [&] { return m_Impl->Completed().size() >= count; });
}

std::size_t LoopbackServer::AnswerCount() const
{
    std::lock_guard lock(m_Impl->mutex);
    return m_Impl->answered;
}

bool LoopbackServer::WaitForAnswers(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_Impl->mutex);
    return m_Impl->changed.wait_for(lock, timeout, [&] { return m_Impl->answered >= count; });
}

// Raises a counter instead of setting a flag, so requests already recorded are let go while ones
// that arrive later wait for the next call.
void LoopbackServer::ReleaseHeld()
{
    {
        std::lock_guard lock(m_Impl->mutex);
        ++m_Impl->releases;
    }
    m_Impl->changed.notify_all();
}

std::size_t LoopbackServer::Disconnects() const
{
    std::lock_guard lock(m_Impl->mutex);
    return m_Impl->disconnects;
}

namespace {

// A socket bound to a loopback port that never listens. While it is open, connections to its port
// are refused and nothing else can bind the port, so the answer cannot change under a test the way
// a port that was merely free a moment ago can.
class RefusingSocket
{
public:
    RefusingSocket()
    {
        // SOCK_CLOEXEC keeps the descriptor out of programs started from the test, so none of them
        // can keep the port reserved after this process ends.
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_Fd < 0)
            throw std::runtime_error("could not open a socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose; getsockname then reads the choice back into `address`.
        address.sin_port = 0;
        socklen_t size = sizeof(address);
        if (::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_Port = ntohs(address.sin_port);
        // The socket is closed by hand because the destructor does not run when a constructor
        // throws.
        if (m_Port <= 0) {
            ::close(m_Fd);
            throw std::runtime_error("could not reserve a loopback port");
        }
    }
    RefusingSocket(const RefusingSocket&) = delete;
    RefusingSocket& operator=(const RefusingSocket&) = delete;
    ~RefusingSocket() { ::close(m_Fd); }

    int Port() const { return m_Port; }

private:
    int m_Fd = -1;
    int m_Port = -1;
};

} // namespace

int LoopbackServer::UnusedPort()
{
    // One for the whole process, held until it exits; child processes reach the same port.
    static const RefusingSocket reserved;
    return reserved.Port();
}

} // namespace testing_support
