#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// One request as the loopback server received it.
struct LoopbackRequest
{
    using Pair = std::pair<std::string, std::string>;

    std::string method;
    // The path decoded by the server, without the query.
    std::string path;
    // The request target exactly as sent: path and query, not decoded.
    std::string target;
    // "HTTP/1.1".
    std::string version;
    // Header fields as received, in name order (the server does not keep wire order), without
    // the connection details the server library adds as pseudo headers (REMOTE_ADDR, ...).
    std::vector<Pair> headers;
    // The body bytes exactly as received (empty when refused, below).
    std::string body;
    // The status the server library answered with by itself, before any handler, or 0. cpp-httplib
    // 0.11 refuses an application/x-www-form-urlencoded body over 8192 bytes with 413. Such a
    // request is recorded only after its answer went out: wait for it with WaitForRequests().
    int refusedWith = 0;

    bool HasHeader(std::string_view name) const;
    // The first value of a header (names compare case-insensitively), or "" when absent.
    std::string Header(std::string_view name) const;
    // The body read as an application/x-www-form-urlencoded form: split at "&" and the first "=",
    // each part decoded by the server library's standard form decoder ("+" and %XX). In order.
    std::vector<Pair> FormFields() const;
    // The first form field of that name, or "" when absent.
    std::string FormField(std::string_view name) const;
};

// How the server answers one request. Built with the factories; headers can be added.
struct LoopbackReply
{
    enum class Kind
    {
        Answer,  // status, headers, the whole body with its Content-Length
        Drop,    // closes the connection without sending a single byte
        Cut,     // announces the whole body's length, sends `cutAfter` bytes, closes
        Trickle, // chunked body in pieces of `pieceBytes`, `pause` between pieces
        Huge,    // `hugeBytes` bytes of `fill`, generated on the fly, with or without Content-Length
        Hold,    // answers like Answer, but only at the next ReleaseHeld() (or when the server stops)
    };

    static LoopbackReply Answer(int status, std::string body,
                                std::string contentType = "text/plain; charset=utf-8");
    static LoopbackReply Json(int status, std::string body);
    static LoopbackReply Drop();
    static LoopbackReply Cut(int status, std::string body, std::size_t bytesSent);
    static LoopbackReply Trickle(int status, std::string body, std::size_t pieceBytes,
                                 std::chrono::milliseconds pause);
    static LoopbackReply Huge(int status, std::uint64_t bytes, bool announceLength = true, char fill = 'x');
    static LoopbackReply Hold(int status, std::string body);

    LoopbackReply& AddHeader(std::string name, std::string value);

    Kind kind = Kind::Answer;
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<LoopbackRequest::Pair> headers;
    std::size_t cutAfter = 0;
    std::size_t pieceBytes = 1;
    std::chrono::milliseconds pause{0};
    std::uint64_t hugeBytes = 0;
    bool announceLength = true;
    char fill = 'x';
};

// A real HTTP server for tests, on 127.0.0.1 at a port the system picks, served from its own
// threads (cpp-httplib). It records every request (method, path, target, headers, body bytes),
// also those the library refuses by itself, and answers each with the reply of the handler set
// for its path, whatever the method.
//
//     LoopbackServer server;
//     server.Handle("/service/x.php", LoopbackReply::Json(200, R"({"Items":[]})"));
//     server.Handle("/echo", [](const LoopbackRequest& r) { return LoopbackReply::Answer(200, r.body); });
//     ... send to server.Url("/service/x.php"), step the engine until done ...
//     EXPECT_EQ(server.Requests().at(0).method, "POST");
//
// Handlers run on the server's threads, several at once, so they must only touch what is safe
// to share (captured values, atomics). A path without a handler answers 404 "Not Found".
//
// Hostile and slow peers: Drop (connection closed without an answer), Cut (body cut short),
// Trickle (slow chunked body), Huge (very large body, never held in memory), Hold (no answer
// until released), and the Tls transport with a freshly made self-signed certificate, which a
// verifying client must refuse.
//
// The server ignores SIGPIPE for the whole process, since writing to a peer that went away is
// what several of these replies are for. Destroy HTTP clients before the server (declare the
// server first): an idle kept-alive connection would otherwise hold its stop for up to a second.
class LoopbackServer
{
public:
    enum class Transport
    {
        Plain,
        Tls
    };

    using Handler = std::function<LoopbackReply(const LoopbackRequest&)>;

    explicit LoopbackServer(Transport transport = Transport::Plain);
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    // Releases held replies, stops the server and joins its threads.
    ~LoopbackServer();

    int Port() const;
    // "http://127.0.0.1:PORT" ("https://..." for Tls), no trailing slash.
    std::string BaseUrl() const;
    std::string Url(std::string_view path) const;

    // Sets the handler of a path (exact match on the decoded path, query ignored); replaces an
    // earlier one. Safe while requests are served.
    void Handle(std::string path, Handler handler);
    void Handle(std::string path, LoopbackReply reply);
    // The handler for paths that have none (404 "Not Found" until set).
    void SetFallback(Handler handler);

    std::vector<LoopbackRequest> Requests() const;
    std::vector<LoopbackRequest> RequestsTo(std::string_view path) const;
    std::size_t RequestCount() const;
    // Forgets the requests recorded so far.
    void ClearRequests();
    // Blocks until at least `count` requests have been recorded (recording happens before the
    // handler runs) or the timeout passes; false on timeout.
    bool WaitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Replies that have gone out in full since the server started (the server library reports a
    // reply once it has written it; ClearRequests() leaves the count alone). Once a reply counts,
    // its bytes are in the client's socket, whether or not the client has read them.
    std::size_t AnswerCount() const;
    // Blocks until at least `count` replies have gone out (as AnswerCount() counts them) or the
    // timeout passes; false on timeout.
    bool WaitForAnswers(std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Lets the Hold reply of every request that has arrived so far answer, also one whose handler
    // has not got to its hold yet; Hold replies of later requests wait for the next call.
    void ReleaseHeld();
    // Replies whose client had gone before the whole body was written (a write to it failed).
    std::size_t Disconnects() const;

    // A port on 127.0.0.1 that refuses every connection for as long as the test program runs, for
    // tests of unreachable services (also in the programs a test starts). The same port on every
    // call: the test program holds it with a socket that is bound but never listens.
    static int UnusedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace testing_support
