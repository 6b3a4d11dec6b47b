/*
 * Serves HTTP/1.x on a set of event loops, each run by one thread. The first loop accepts
 * connections and deals them out in turn; afterwards a connection is read, parsed, timed and
 * written on its own loop, so its state needs no lock. A request passes from the read buffer
 * through the parser and the head checks to the handler, whose answer may come from another thread
 * through the loop's inbox. Connection counts are shared by all loops. Listen comes before Run,
 * which blocks until Stop has let the loops drain.
 */
#include "server/HttpFront.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

#include <sys/socket.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace stats {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = HttpFront::Clock;

constexpr size_t ReadChunk = 16 * 1024;
// After an answer that closes the connection, what the client still sends is read and dropped for
// a moment, so that the answer reaches a client that sends its whole body before reading (closing
// with unread bytes would reset the connection and lose the answer).
constexpr size_t LingerBytes = 4 * 1024 * 1024;
// Deadlines are noticed by the sweep, not by a timer per connection, so a limit can be overrun by
// about one period: a lingering connection may live 2000 + 250 ms.
constexpr std::chrono::milliseconds LingerTime{2000};
constexpr std::chrono::milliseconds SweepPeriod{250};
// A connection that held buffers this large asks for freed memory to be handed back to the system.
constexpr size_t LargeBuffer = 64 * 1024;
// New connections taken from the backlog at once, between turns of the accepting loop.
constexpr size_t AcceptBatch = 256;

// A status missing from this list still gives a valid status line, such as "HTTP/1.1 418 Status".
const char* Reason(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 414:
        return "URI Too Long";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Setting bit 0x20 folds ASCII letters: 'H' is 0x48 and becomes 0x68, 'h'. The size check keeps
// std::equal from reading past b.
bool IEquals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// The path as it reads once percent-decoded, for the log (which escapes what is not printable).
std::string Decoded(std::string_view path)
{
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        // A '%' without two hex digits after it is copied as it stands, since the log has to show
        // malformed paths too: "/a%2" stays "/a%2".
        if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 && hex(path[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2])));
            i += 2;
        } else {
            out.push_back(path[i]);
        }
    }
    return out;
}

void SendNow(int fd, std::string_view bytes)
{
    // Best effort on a fresh or failing connection: the few bytes fit any empty send buffer.
    [[maybe_unused]] ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// A request body as a string that grows as the bytes arrive. (Beast's string body reserves the
// declared length at once, so a head announcing a megabyte would cost a megabyte before a byte of
// it came: the memory of a slow or lying client is now what it actually sent.)
struct ArrivingBody
{
    using value_type = std::string;

    // The parser's way of storing body bytes. init ignores the declared length, and put appends
    // every piece and reports all of it as taken; the size is bounded by the parser's body_limit,
    // not here.
    class reader
    {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& body) : m_Body(body)
        {
        }
        void init(const boost::optional<std::uint64_t>&, boost::system::error_code& ec) { ec = {}; }
        template <class Buffers> size_t put(const Buffers& buffers, boost::system::error_code& ec)
        {
            ec = {};
            size_t added = 0;
            for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers);
                 ++it) {
                asio::const_buffer piece = *it;
                m_Body.append(static_cast<const char*>(piece.data()), piece.size());
                added += piece.size();
            }
            return added;
        }
        void finish(boost::system::error_code& ec) { ec = {}; }

    private:
        value_type& m_Body;
    };
};

class Connection;

// A task of the service run every `period` on the first loop until the front stops.
struct Repeating : std::enable_shared_from_this<Repeating>
{
    Repeating(asio::io_context& io, std::chrono::milliseconds p, std::function<void()> t,
              const std::atomic<bool>& s)
        : timer(io), period(p), task(std::move(t)), stopping(s)
    {
    }
    // Each run arms the next one after the task returns, so the period counts from the end of a
    // task: with a period of 1000 ms and a task of 200 ms, starts are about 1200 ms apart. The
    // first run comes one period after arming.
    void Arm()
    {
        if (stopping)
            return;
        timer.expires_after(period);
        // The waiting handler shares ownership, so the object outlives its removal from the list
        // until the cancelled wait has completed.
        timer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            if (ec || self->stopping)
                return;
            self->task();
            self->Arm();
        });
    }
    asio::steady_timer timer;
    std::chrono::milliseconds period;
    std::function<void()> task;
    const std::atomic<bool>& stopping;
};

// One event loop and what belongs to it. Apart from the inbox, which has its mutex, and work
// posted to io, its members are touched only by the thread running the loop once Run has started.
struct Loop
{
    // Declared first so that it is destroyed last: the timers here and the sockets of the
    // connections refer to it. The 1 tells Asio that a single thread runs it.
    asio::io_context io{1};
    // Keeps io.run() from returning while the loop has nothing to do; shutting down drops it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    asio::steady_timer sweep{io};
    asio::steady_timer deadline{io};
    // Holds every started connection until its Close, even while no operation is pending on it.
    std::unordered_set<std::shared_ptr<Connection>> connections;
    bool flushPosted = false;
    // Answers handed over by other threads (the vote writer answers a whole batch at once): they
    // wait here and one posted task writes them all, so a batch costs the loop one wake-up.
    std::mutex inboxMutex;
    std::vector<std::pair<std::shared_ptr<Connection>, HttpResponse>> inbox;
};

} // namespace

struct HttpFront::Impl
{
    Impl(Limits l, Handler h, Logger g, std::function<void()> a)
        : limits(std::move(l)), handler(std::move(h)), logger(std::move(g)), afterBurst(std::move(a))
    {
    }

    Limits limits;
    Handler handler;
    Logger logger;
    std::function<void()> afterBurst;

    void Logged(Loop& loop);

    // Guards perAddress. The total is raised under it too, so that the check against the limits
    // and the increment are one step for concurrent callers; it is atomic as well because it is
    // also read and lowered without the lock.
    std::mutex countMutex;
    std::unordered_map<std::string, size_t> perAddress;
    std::atomic<size_t> total = 0;
    // Goes from false to true once and is never reset; every loop reads it.
    std::atomic<bool> stopping = false;
    // Set when a connection let go of large buffers; the next sweep returns what the allocator
    // would otherwise keep (glibc keeps freed memory in its arenas, so a burst of large requests
    // would leave the process at its peak for good).
    std::atomic<bool> trimWanted = false;
    // Orders Run against Stop: either Stop sees that the loops have started and posts the shutdown
    // to them, or Run sees the stop and returns at once.
    std::mutex runMutex;
    bool runStarted = false;

    // The members above outlive the loops. Destroying a loop may drop the last reference to a
    // connection, whose destructor still uses the counts and trimWanted.
    std::vector<std::unique_ptr<Loop>> loops;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> acceptPause;
    std::vector<std::shared_ptr<Repeating>> repeating;
    size_t nextLoop = 0;
    bool loggedAcceptFailure = false;

    void Accept();
    void AcceptWaiting();
    void OnAccepted(size_t loopIndex, tcp::socket socket);
    void Release(const std::string& address);
    void Sweep(Loop& loop);
    void ShutDown(Loop& loop);
};

namespace {

// One client connection, serving one request at a time. While a request is handled or answered no
// read is pending, so further requests sent early wait in m_Buffer or in the kernel. Pending
// operations and the respond function hold shared ownership, so the object can outlive Close.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    Connection(HttpFront::Impl& front, Loop& loop, tcp::socket socket, std::string peer)
        : m_Front(front), m_Loop(loop), m_Socket(std::move(socket)), m_Peer(std::move(peer))
    {
    }
    // Gives back the place that OnAccepted counted. This may run on a handler's thread when its
    // respond function held the last reference, so it touches only shared state that is atomic or
    // locked.
    ~Connection()
    {
        if (m_Buffer.capacity() >= LargeBuffer || m_Request.body.capacity() >= LargeBuffer ||
            (m_Parser && m_Parser->get().body().capacity() >= LargeBuffer))
            m_Front.trimWanted = true;
        m_Front.Release(m_Peer);
    }

    void Start()
    {
        // From here on the loop's set keeps the connection alive.
        m_Loop.connections.insert(shared_from_this());
        boost::system::error_code ignored;
        m_Socket.set_option(tcp::no_delay(true), ignored);
        BeginIdle();
        // Stop may have come between accepting and starting, and this loop's ShutDown may already
        // have gone through the set, so the connection has to close itself.
        if (m_Front.stopping)
            return Close();
        Parse();
    }

    // Writes the answers other threads handed to the loop.
    static void WriteHandedOver(Loop& loop)
    {
        std::vector<std::pair<std::shared_ptr<Connection>, HttpResponse>> ready;
        {
            // The lock covers only the swap, so handing over an answer never waits for the writes.
            // The emptied inbox also tells the next thread to post a new task.
            std::lock_guard lock(loop.inboxMutex);
            ready.swap(loop.inbox);
        }
        for (auto& [connection, response] : ready)
            connection->Write(std::move(response));
    }

    // The sweep's check; true when the connection was closed.
    bool Expire(Clock::time_point now)
    {
        if (now < m_Deadline)
            return false;
        // Only a request still arriving gets a 408. An answer that stalls is logged with its own
        // status and no bytes, and an idle or lingering connection closes without a log line.
        // Handling has no finite deadline and does not get here.
        if (m_Phase == Phase::Head || m_Phase == Phase::Body) {
            SendNow(m_Socket.native_handle(),
                    "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            Log(408, 0);
        } else if (m_Phase == Phase::Writing) {
            Log(m_Status, 0);
        }
        Close();
        return true;
    }

    // Shutting down: connections without a whole request head go now, the others once their
    // answer is out.
    void ShutDown()
    {
        if (m_Phase == Phase::Idle || m_Phase == Phase::Head || m_Phase == Phase::Linger)
            Close();
    }

    // Closing twice is harmless: the second call returns at once. Operations pending on the socket
    // complete with an error afterwards, which is why the completion handlers check for Closed
    // first.
    void Close()
    {
        if (m_Phase == Phase::Closed)
            return;
        m_Phase = Phase::Closed;
        boost::system::error_code ignored;
        m_Socket.close(ignored);
        // Erasing may remove the last other reference, so this one keeps the object alive to the
        // end of the function.
        auto self = shared_from_this();
        m_Loop.connections.erase(self);
        // The last connection to go during shutdown cancels both timers, which would otherwise
        // keep the loop running after its work guard is gone.
        if (m_Front.stopping && m_Loop.connections.empty()) {
            m_Loop.deadline.cancel();
            m_Loop.sweep.cancel();
        }
    }

private:
    enum class Phase
    {
        Idle,     // between requests
        Head,     // a request has begun
        Body,     // its head is in
        Handling, // the service is working on it
        Writing,  // its answer is going out
        Linger,   // the answer closed the connection; the rest is read and dropped
        Closed
    };

    void BeginIdle()
    {
        m_Phase = Phase::Idle;
        m_Deadline = Clock::now() + m_Front.limits.idleTimeout;
    }

    void Read()
    {
        // At most one read is pending, because the buffer space prepared for it must not move
        // before it completes.
        if (m_Reading || m_Phase == Phase::Closed)
            return;
        m_Reading = true;
        m_Socket.async_read_some(
            m_Buffer.prepare(ReadChunk),
            [self = shared_from_this()](boost::system::error_code ec, size_t n) { self->OnRead(ec, n); });
    }

    void OnRead(boost::system::error_code ec, size_t n)
    {
        m_Reading = false;
        if (m_Phase == Phase::Closed)
            return;
        if (ec) {
            // The client went away. A request it had begun is logged, so no attempt goes unseen.
            if (m_Phase == Phase::Head || m_Phase == Phase::Body)
                Log(400, 0);
            return Close();
        }
        m_Buffer.commit(n);
        if (m_Phase == Phase::Linger) {
            // The bytes are counted and thrown away, so a client that keeps sending costs no
            // memory and is cut off after LingerBytes.
            m_Lingered += m_Buffer.size();
            m_Buffer.consume(m_Buffer.size());
            if (m_Lingered > LingerBytes)
                return Close();
            return Read();
        }
        Parse();
    }

    // Starts the clock and a fresh parser when the first byte of a request is there. The start
    // time also identifies the request for Log.
    void BeginRequest()
    {
        m_Phase = Phase::Head;
        m_Started = Clock::now();
        m_Deadline = m_Started + m_Front.limits.headTimeout;
        m_Parser.emplace();
        // Lets one put go on from the head into the body, so a small request can be complete after
        // a single call.
        m_Parser->eager(true);
        m_Parser->header_limit(static_cast<std::uint32_t>(m_Front.limits.maxHeadBytes));
        m_Parser->body_limit(m_Front.limits.maxBodyBytes);
        if (m_Request.body.capacity() >= LargeBuffer)
            m_Front.trimWanted = true;
        // Clears what the previous request left, including the resolved client, which falls back
        // to the peer until the head has been checked.
        m_Request = HttpRequest{};
        m_Request.peer = m_Peer;
        m_Request.client = m_Peer;
        m_Request.started = m_Started;
    }

    // Feeds the buffer to the parser until the request is complete, refused or short of bytes. It
    // is called after each read and again after each answer, because the next request may already
    // be buffered and no read would announce it.
    void Parse()
    {
        for (;;) {
            if (m_Phase == Phase::Idle) {
                if (m_Buffer.size() == 0)
                    return Read();
                BeginRequest();
            }
            boost::system::error_code ec;
            size_t used = m_Parser->put(m_Buffer.data(), ec);
            m_Buffer.consume(used);
            // Running out of input is not a failure; the check at the end of the loop asks for
            // more.
            if (ec == http::error::need_more)
                ec = {};
            if (ec)
                return RefuseFraming(ec);
            if (m_Phase == Phase::Head && m_Parser->is_header_done()) {
                if (!CheckHead())
                    return;
                m_Phase = Phase::Body;
                // Counted from the start of the request, not from the last bytes, so a client
                // cannot extend its time by sending slowly.
                m_Deadline = m_Started + m_Front.limits.requestTimeout;
            }
            // Bytes past the end of this request stay in m_Buffer for the next one.
            if (m_Parser->is_done())
                return Dispatch();
            // Nothing used means that the parser needs more than the buffer holds, such as the
            // rest of a head; trying again without a read would loop forever.
            if (used == 0 || m_Buffer.size() == 0)
                return Read();
        }
    }

    void RefuseFraming(boost::system::error_code ec)
    {
        if (ec == http::error::header_limit)
            return Refuse(431, "the request head is too large");
        if (ec == http::error::body_limit)
            return Refuse(413, "the request body is larger than 1 MiB");
        Refuse(400, "malformed request");
    }

    // What the parser lets through but a strict reading of HTTP/1.1 does not, and the limits on
    // the head. False once the request has been refused.
    bool CheckHead()
    {
        const auto& message = m_Parser->get();
        m_Request.method = std::string(message.method_string().data(), message.method_string().size());
        m_Request.target = std::string(message.target().data(), message.target().size());
        // Without a '?' find gives npos and the path is the whole target; "/a?x=1" gives "/a".
        m_Request.path = m_Request.target.substr(0, m_Request.target.find('?'));
        m_Request.head = message.method() == http::verb::head;
        if (m_Request.target.size() > m_Front.limits.maxUriBytes)
            return Refuse(414, "the request URI is too long"), false;
        size_t fields = 0;
        size_t hosts = 0;
        size_t lengths = 0;
        size_t encodings = 0;
        bool continueExpected = false;
        for (const auto& field : message) {
            ++fields;
            std::string_view name(field.name_string().data(), field.name_string().size());
            std::string_view value(field.value().data(), field.value().size());
            if (IEquals(name, "host"))
                ++hosts;
            else if (IEquals(name, "content-length")) {
                ++lengths;
                // Digits only, so signs, spaces and lists such as "5, 5" are refused.
                if (value.empty() ||
                    !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    return Refuse(400, "malformed Content-Length"), false;
            } else if (IEquals(name, "transfer-encoding")) {
                ++encodings;
                if (!IEquals(value, "chunked"))
                    return Refuse(400, "only the chunked transfer coding is accepted"), false;
            } else if (IEquals(name, "expect")) {
                if (!IEquals(value, "100-continue"))
                    return Refuse(400, "unsupported expectation"), false;
                continueExpected = true;
            }
            m_Request.headers.emplace_back(std::string(name), std::string(value));
        }
        if (fields > m_Front.limits.maxHeaderFields)
            return Refuse(431, "the request has too many header fields"), false;
        // With two lengths, or a length beside chunked coding, the end of the body could be read
        // in two ways, and the next request would begin at a different byte in each.
        if (lengths > 1 || encodings > 1 || (lengths > 0 && encodings > 0))
            return Refuse(400, "ambiguous message length"), false;
        // Chunked coding came with HTTP/1.1, so an older request cannot use it to mark its end.
        if (encodings > 0 && message.version() < 11)
            return Refuse(400, "ambiguous message length"), false;
        if (message.version() >= 11 && hosts != 1)
            return Refuse(400, "exactly one Host header field is required"), false;
        // The peer stays the TCP address that the connection limits count; only the client given
        // to the handler and the log can change.
        if (auto forwarded = m_Request.Header("X-Forwarded-For"))
            m_Request.client = m_Front.limits.trustedProxies.ResolveClient(m_Peer, *forwarded);
        m_KeepAlive = message.keep_alive();
        // A client that sent the body along with the head is not waiting, so it gets no interim
        // answer.
        if (continueExpected && !m_Parser->is_done())
            SendNow(m_Socket.native_handle(), "HTTP/1.1 100 Continue\r\n\r\n");
        return true;
    }

    // Answers without calling the handler and always closes: after a refusal the position in the
    // byte stream is not known to be the start of a request.
    void Refuse(int status, std::string_view reason)
    {
        HttpResponse response = HttpResponse::Text(status, reason);
        response.close = true;
        m_Phase = Phase::Handling;
        Write(std::move(response));
    }

    void Dispatch()
    {
        auto message = m_Parser->release();
        m_Request.body = std::move(message.body());
        // Frees the parser before the handler runs; the body has moved into the request.
        m_Parser.reset();
        m_Phase = Phase::Handling;
        // The sweep puts no limit on the handler's time; only the shutdown deadline cuts it short.
        m_Deadline = Clock::time_point::max();
        // The answer may come at once or later, from any thread. It owns the connection, and its
        // work guard keeps the loop running until the function is destroyed.
        auto respond = [self = shared_from_this(),
                        work = asio::make_work_guard(m_Loop.io)](HttpResponse response) {
            Loop& loop = self->m_Loop;
            if (loop.io.get_executor().running_in_this_thread())
                return self->Write(std::move(response));
            bool first = false;
            {
                std::lock_guard lock(loop.inboxMutex);
                // Only the thread that finds the inbox empty posts the task; the others rely on
                // the one already on its way. Looking and adding under one lock ensures that no
                // answer is left without a task.
                first = loop.inbox.empty();
                loop.inbox.emplace_back(self, std::move(response));
            }
            if (first)
                asio::post(loop.io, [&loop] { WriteHandedOver(loop); });
        };
        m_Front.handler(m_Request, std::move(respond));
    }

    // Builds the head and starts sending, on the connection's loop. If the connection closed while
    // the request was being handled, the answer is dropped but the request is still logged.
    void Write(HttpResponse response)
    {
        m_Status = response.status;
        if (m_Phase == Phase::Closed) {
            Log(m_Status, 0);
            return;
        }
        m_Out = std::move(response);
        // Decided before the head is built, so that the header the client sees and what OnWritten
        // does agree.
        m_Closing = m_Out.close || !m_KeepAlive || m_Front.stopping;
        size_t size = m_Out.BodySize();
        m_Head.clear();
        m_Head.append("HTTP/1.1 ")
            .append(std::to_string(m_Out.status))
            .append(" ")
            .append(Reason(m_Out.status));
        m_Head.append("\r\n");
        for (const auto& [name, value] : m_Out.headers)
            m_Head.append(name).append(": ").append(value).append("\r\n");
        // 204 and 304 answers end with their head and carry no length.
        if (m_Out.status != 204 && m_Out.status != 304)
            m_Head.append("Content-Length: ").append(std::to_string(size)).append("\r\n");
        if (m_Closing)
            m_Head.append("Connection: close\r\n");
        m_Head.append("\r\n");
        m_Buffers.clear();
        m_Buffers.emplace_back(m_Head.data(), m_Head.size());
        // A HEAD request gets the same length header as a GET but no body, so zero bytes are
        // logged.
        m_Sent = m_Request.head ? 0 : size;
        if (!m_Request.head) {
            if (!m_Out.body.empty())
                m_Buffers.emplace_back(m_Out.body.data(), m_Out.body.size());
            for (std::string_view piece : m_Out.pieces)
                m_Buffers.emplace_back(piece.data(), piece.size());
        }
        m_Phase = Phase::Writing;
        m_Deadline = Clock::now() + m_Front.limits.writeTimeout;
        // The buffers only point into m_Head and m_Out, so neither may change until the write
        // completes.
        asio::async_write(
            m_Socket, m_Buffers,
            [self = shared_from_this()](boost::system::error_code ec, size_t) { self->OnWritten(ec); });
    }

    void OnWritten(boost::system::error_code ec)
    {
        if (m_Phase == Phase::Closed)
            return;
        Log(m_Status, ec ? 0 : m_Sent);
        // Releases the answer now, so that an idle connection does not hold the last body it sent.
        m_Out = HttpResponse{};
        m_Buffers.clear();
        if (ec)
            return Close();
        if (m_Closing)
            return Linger();
        // Stopping may have begun after m_Closing was decided, and ShutDown passes over
        // connections that are writing, so this one has to close here.
        if (m_Front.stopping)
            return Close();
        BeginIdle();
        // A request already in the buffer is taken up at once; otherwise this starts a read.
        Parse();
    }

    void Linger()
    {
        m_Phase = Phase::Linger;
        m_Deadline = Clock::now() + LingerTime;
        boost::system::error_code ignored;
        // Closes the sending side only: the client sees the end of the answer while its own bytes
        // can still be read.
        m_Socket.shutdown(tcp::socket::shutdown_send, ignored);
        m_Buffer.consume(m_Buffer.size());
        Read();
    }

    // Writes one line per request, however many paths lead here: a request has been logged when
    // m_Logged equals its start time.
    void Log(int status, size_t bytes)
    {
        if (m_Logged == m_Started && m_Started != Clock::time_point{})
            return; // this request was logged already
        m_Logged = m_Started;
        std::optional<std::chrono::nanoseconds> elapsed;
        if (m_Started != Clock::time_point{})
            elapsed = Clock::now() - m_Started;
        std::string decoded;
        std::string_view path = m_Request.path;
        if (path.find('%') != std::string_view::npos) {
            decoded = Decoded(path);
            path = decoded;
        }
        m_Front.logger(m_Request.client.empty() ? m_Peer : m_Request.client, m_Request.method, path, status,
                       bytes, elapsed);
        m_Front.Logged(m_Loop);
    }

    HttpFront::Impl& m_Front;
    Loop& m_Loop;
    tcp::socket m_Socket;
    std::string m_Peer;
    Phase m_Phase = Phase::Idle;
    Clock::time_point m_Deadline;
    Clock::time_point m_Started;
    Clock::time_point m_Logged;
    bool m_Reading = false;
    bool m_KeepAlive = true;
    bool m_Closing = false;
    boost::beast::flat_buffer m_Buffer;
    std::optional<http::request_parser<ArrivingBody>> m_Parser;
    HttpRequest m_Request;
    HttpResponse m_Out;
    std::string m_Head;
    std::vector<asio::const_buffer> m_Buffers;
    int m_Status = 0;
    size_t m_Sent = 0;
    size_t m_Lingered = 0;
};

} // namespace

// Returns the first field of that name, in any letter case. The view points into the request's
// headers and lasts only as long as they stay unchanged.
std::optional<std::string_view> HttpRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (IEquals(key, name))
            return std::string_view(value);
    }
    return std::nullopt;
}

HttpResponse HttpResponse::Text(int status, std::string_view text)
{
    HttpResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    response.body.reserve(text.size() + 1);
    // The newline counts towards the length: "malformed request" has 17 characters and a body size
    // of 18.
    response.body.append(text).push_back('\n');
    return response;
}

size_t HttpResponse::BodySize() const
{
    size_t size = body.size();
    for (std::string_view piece : pieces)
        size += piece.size();
    return size;
}

void HttpFront::Impl::Logged(Loop& loop)
{
    if (!afterBurst || loop.flushPosted)
        return;
    // Runs after the handlers already queued on this loop, so one call serves the whole burst.
    loop.flushPosted = true;
    asio::post(loop.io, [this, &loop] {
        loop.flushPosted = false;
        afterBurst();
    });
}

// Removes an address with its last connection, so the map holds only addresses that are connected
// now.
void HttpFront::Impl::Release(const std::string& address)
{
    total.fetch_sub(1);
    std::lock_guard lock(countMutex);
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second == 0)
        perAddress.erase(it);
}

// Waits for one connection, then starts again from its own handler. The new socket belongs to the
// chosen loop, but the handler runs on the first loop, where the acceptor lives, so nextLoop needs
// no lock.
void HttpFront::Impl::Accept()
{
    if (stopping || !acceptor)
        return;
    size_t index = nextLoop;
    nextLoop = (nextLoop + 1) % loops.size();
    acceptor->async_accept(loops[index]->io, [this, index](boost::system::error_code ec, tcp::socket socket) {
        if (stopping)
            return;
        if (ec) {
            if (ec == asio::error::operation_aborted)
                return;
            // Out of descriptors or memory: say so once and pause, rather than spin on the error.
            if (!loggedAcceptFailure) {
                loggedAcceptFailure = true;
                std::fprintf(stderr, "dualmind-stats: cannot accept connections: %s\n", ec.message().c_str());
            }
            acceptPause->expires_after(std::chrono::milliseconds(100));
            // The result of the wait does not matter, because Accept returns by itself once the
            // front is stopping.
            acceptPause->async_wait([this](boost::system::error_code) { Accept(); });
            return;
        }
        loggedAcceptFailure = false;
        OnAccepted(index, std::move(socket));
        AcceptWaiting();
        Accept();
    });
}

void HttpFront::Impl::AcceptWaiting()
{
    // One accept per turn of the loop would leave a crowd of new connections queued behind every
    // request ready on the loop: under load, their first requests waited most of a second. So
    // what the backlog holds is taken now, a bounded batch at a time.
    for (size_t taken = 0; taken < AcceptBatch && !stopping; ++taken) {
        size_t index = nextLoop;
        tcp::socket socket(loops[index]->io);
        boost::system::error_code ec;
        acceptor->accept(socket, ec);
        if (ec)
            return; // the backlog is empty (or failing: the asynchronous accept reports that)
        nextLoop = (nextLoop + 1) % loops.size();
        OnAccepted(index, std::move(socket));
    }
}

// Admits a connection or turns it away with a ready-made 503. A client that has already gone gives
// no remote address and is dropped without being counted.
void HttpFront::Impl::OnAccepted(size_t loopIndex, tcp::socket socket)
{
    boost::system::error_code ec;
    auto endpoint = socket.remote_endpoint(ec);
    if (ec)
        return;
    asio::ip::address address = endpoint.address();
    // An IPv4 client reaching an IPv6 socket is counted under its plain IPv4 address, so it has
    // one entry and one limit.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    std::string peer = address.to_string();
    bool refused = false;
    {
        std::lock_guard lock(countMutex);
        // Looking up creates the entry at zero, so a refusal has to erase it again or the map
        // would grow with every new address refused.
        size_t& mine = perAddress[peer];
        if (total.load() >= limits.maxConnections || mine >= limits.maxConnectionsPerAddress) {
            refused = true;
            if (mine == 0)
                perAddress.erase(peer);
        } else {
            ++mine;
            total.fetch_add(1);
        }
    }
    if (refused) {
        constexpr std::string_view body = "too many connections; try again later\n";
        std::string answer = "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 10\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
        SendNow(socket.native_handle(), answer);
        socket.close(ec);
        logger(peer, "-", "-", 503, body.size(), std::nullopt);
        // This runs on the first loop, so that loop's flushPosted is the one it may touch.
        Logged(*loops[0]);
        return;
    }
    Loop& loop = *loops[loopIndex];
    auto connection = std::make_shared<Connection>(*this, loop, std::move(socket), std::move(peer));
    // Start has to run on the connection's own loop, which is often not the accepting one.
    asio::post(loop.io, [connection] { connection->Start(); });
}

// Closes what is past its deadline, then arms itself again. During shutdown it goes on until no
// connection is left.
void HttpFront::Impl::Sweep(Loop& loop)
{
#ifdef __GLIBC__
    if (trimWanted.exchange(false))
        ::malloc_trim(0);
#endif
    auto now = Clock::now();
    // A copy, because closing a connection erases it from the set being walked; the copy also
    // keeps each one alive meanwhile.
    std::vector<std::shared_ptr<Connection>> all(loop.connections.begin(), loop.connections.end());
    for (auto& connection : all)
        connection->Expire(now);
    if (stopping && loop.connections.empty())
        return;
    loop.sweep.expires_after(SweepPeriod);
    loop.sweep.async_wait([this, &loop](boost::system::error_code ec) {
        if (!ec)
            Sweep(loop);
    });
}

// Runs on the loop itself. Connections still busy with a request get until shutdownTimeout to
// finish, then are closed.
void HttpFront::Impl::ShutDown(Loop& loop)
{
    std::vector<std::shared_ptr<Connection>> all(loop.connections.begin(), loop.connections.end());
    for (auto& connection : all)
        connection->ShutDown();
    loop.deadline.expires_after(limits.shutdownTimeout);
    loop.deadline.async_wait([&loop](boost::system::error_code ec) {
        if (ec)
            return;
        std::vector<std::shared_ptr<Connection>> left(loop.connections.begin(), loop.connections.end());
        for (auto& connection : left)
            connection->Close();
        // Needed because a handler that has not answered still holds a work guard, which would
        // keep run() from returning.
        loop.io.stop();
    });
    loop.work.reset();
    // Close cancels the timers when the last connection goes, but the calls above came before the
    // deadline was armed, so an empty loop has to cancel it here.
    if (loop.connections.empty()) {
        loop.deadline.cancel();
        loop.sweep.cancel();
    }
}

HttpFront::HttpFront(Limits limits, Handler handler, Logger logger, std::function<void()> afterBurst)
    : m_Impl(std::make_unique<Impl>(std::move(limits), std::move(handler), std::move(logger),
                                    std::move(afterBurst)))
{
    // At least one loop exists whatever the limit says; accepting and the repeating tasks rely on
    // loops[0].
    int threads = std::max(1, m_Impl->limits.threads);
    for (int i = 0; i < threads; ++i) {
        m_Impl->loops.push_back(std::make_unique<Loop>());
        m_Impl->loops.back()->work.emplace(m_Impl->loops.back()->io.get_executor());
    }
    m_Impl->acceptPause = std::make_unique<asio::steady_timer>(m_Impl->loops[0]->io);
}

HttpFront::~HttpFront()
{
    // Stop does not wait for the loops, so Run must have returned before the front is destroyed.
    Stop();
    // Connections still held by handlers that never ran go with their loops.
    m_Impl->repeating.clear();
    m_Impl->acceptPause.reset();
    m_Impl->acceptor.reset();
    for (auto& loop : m_Impl->loops) {
        loop->connections.clear();
        loop->inbox.clear();
    }
}

bool HttpFront::Listen(const std::string& host, int port, std::string& error)
{
    boost::system::error_code ec;
    asio::ip::address address = asio::ip::make_address(host, ec);
    if (ec) {
        error = "cannot listen on " + host + ": not an IP address";
        return false;
    }
    // Kept local until every step has succeeded, so a failed Listen leaves the front without a new
    // acceptor. Each step is skipped after an error, and ec keeps the first one.
    auto acceptor = std::make_unique<tcp::acceptor>(m_Impl->loops[0]->io);
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor->open(endpoint.protocol(), ec);
    if (!ec)
        acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        acceptor->bind(endpoint, ec);
    if (!ec)
        acceptor->listen(asio::socket_base::max_listen_connections, ec);
    // The batch after each accept must find an empty backlog without waiting.
    if (!ec)
        acceptor->non_blocking(true, ec);
    if (ec) {
        error = "cannot listen: " + ec.message();
        return false;
    }
    // Read back from the socket, because port 0 asks the system to choose one.
    m_Port = acceptor->local_endpoint().port();
    m_Impl->acceptor = std::move(acceptor);
    return true;
}

// Uses the calling thread for the first loop and one new thread for each other loop. It returns
// when all of them have run out of work or been stopped.
void HttpFront::Run()
{
    {
        std::lock_guard lock(m_Impl->runMutex);
        if (m_Impl->stopping) {
            if (m_Impl->acceptor) {
                boost::system::error_code ignored;
                m_Impl->acceptor->close(ignored);
            }
            return;
        }
        m_Impl->runStarted = true;
    }
    for (auto& loop : m_Impl->loops) {
        Loop* l = loop.get();
        // Posted, not called, so that each loop's timers are only touched by its own thread.
        asio::post(l->io, [this, l] { m_Impl->Sweep(*l); });
    }
    asio::post(m_Impl->loops[0]->io, [this] { m_Impl->Accept(); });
    std::vector<std::thread> threads;
    for (size_t i = 1; i < m_Impl->loops.size(); ++i)
        threads.emplace_back([loop = m_Impl->loops[i].get()] { loop->io.run(); });
    m_Impl->loops[0]->io.run();
    for (auto& t : threads)
        t.join();
}

// Only the first call acts. It returns without waiting; the end of Run is what shows that the
// loops are done.
void HttpFront::Stop()
{
    std::lock_guard lock(m_Impl->runMutex);
    if (m_Impl->stopping.exchange(true))
        return;
    // No thread is running the loops yet, so the acceptor and the guards can be changed directly
    // here.
    if (!m_Impl->runStarted) {
        if (m_Impl->acceptor) {
            boost::system::error_code ignored;
            m_Impl->acceptor->close(ignored);
        }
        for (auto& loop : m_Impl->loops)
            loop->work.reset();
        return;
    }
    // The acceptor, its pause timer and the repeating tasks belong to the first loop, so they are
    // ended on it.
    asio::post(m_Impl->loops[0]->io, [this] {
        boost::system::error_code ignored;
        if (m_Impl->acceptor)
            m_Impl->acceptor->close(ignored);
        m_Impl->acceptPause->cancel();
        for (auto& repeating : m_Impl->repeating)
            repeating->timer.cancel();
        m_Impl->repeating.clear();
    });
    for (auto& loop : m_Impl->loops) {
        Loop* l = loop.get();
        asio::post(l->io, [this, l] { m_Impl->ShutDown(*l); });
    }
}

void HttpFront::Every(std::chrono::milliseconds period, std::function<void()> task)
{
    auto repeating =
        std::make_shared<Repeating>(m_Impl->loops[0]->io, period, std::move(task), m_Impl->stopping);
    // The list is only changed on the first loop. A task registered before Run waits in the queue
    // until the loop runs, and one added after Stop is never armed.
    asio::post(m_Impl->loops[0]->io, [this, repeating] {
        m_Impl->repeating.push_back(repeating);
        repeating->Arm();
    });
}

size_t HttpFront::Connections() const
{
    return m_Impl->total.load();
}

} // namespace stats
