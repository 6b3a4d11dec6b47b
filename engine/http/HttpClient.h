#pragma once

#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpTransfer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Engine;

// Asynchronous HTTP for the current engine run. One client per run, installed as a service of
// the engine on first use (Of/Current) together with a frame system that polls it once per frame
// before the component updates. Transfers advance without blocking inside that poll, and every
// completion callback runs there: on the main thread, inside Engine::Step(), never inside Send()
// and never from another thread. All calls belong on the main thread.
//
// What goes on the wire is only what the request says: the client adds no headers of its own
// (curl's "Accept" and "Expect" are suppressed; Host, Content-Length and the form's Content-Type
// are what HTTP needs) but one: a GET sends "Accept-Encoding: gzip", and a gzip body is decoded
// before the caller sees it. No authentication, no cookies, no redirects followed and no time
// limit on a transfer that moves, however slowly (libcurl's built-in connect timeout stays as it
// is). A transfer that moves no byte at all for kStallSeconds of the engine's clock is aborted and
// completes once as a connection failure, so that a peer that stops answering cannot hold a socket
// for the whole run. Only http:// and
// https:// are accepted. TLS peer and host verification are always on. Plain http:// to a host
// that is not loopback (127.0.0.0/8, ::1, localhost) is allowed, and the first such request to
// each host in a run logs one warning.
class HttpClient
{
public:
    using Callback = std::function<void(const HttpResponse&)>;

    // The frame-system order of the poll: early, before component updates, so that a frame's
    // components see the answers that arrived since the previous frame.
    static constexpr int kFrameSystemOrder = -100;
    // How long a transfer may go without moving a byte, in seconds of the engine's clock.
    static constexpr double kStallSeconds = 60.0;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    // Aborts whatever is still in flight; no callback runs.
    ~HttpClient();

    // The run's client, installed (with its frame system) on first use.
    static HttpClient& Of(Engine& engine);
    // The current run's client (installed on first use, as with Of), or null when no engine exists.
    static HttpClient* Current();

    // Starts a request. `onComplete` runs exactly once, from a later frame's poll, unless the
    // request is aborted first: by HttpTransfer::Abort(), by destroying the returned handle,
    // or by the end of the run. The handle must be kept (or detached) to let the request finish.
    HttpTransfer Send(HttpRequest request, Callback onComplete);
    // As above, and bound to an owner's lifetime (Component::LifetimeWatch(), a weak_ptr to any
    // object): once the owner is gone the request is aborted and its callback never runs. An
    // owner that is already gone starts nothing and returns an empty handle.
    HttpTransfer Send(HttpRequest request, Callback onComplete, std::weak_ptr<void> owner);

    // Requests whose callback is still to run (in flight, or finished and waiting for the next
    // poll); requests of owners that went away no longer count.
    std::size_t Pending() const;
    // Of those, the requests that have finished (answered or failed) and wait for the next poll
    // to call back. Drivers and tests wait on it to know an answer has been read, not merely sent.
    std::size_t Finished() const;
    // Blocks for at most `milliseconds` of wall-clock time until a transfer has something to do,
    // and lets the transfers advance. Never runs a callback: finished requests wait for the next
    // frame. Does not block when nothing is in flight or an answer is already waiting. For
    // drivers and tests that wait for the network between frames instead of sleeping.
    void WaitForActivity(int milliseconds);

private:
    friend class HttpTransfer;
    struct Impl;

    HttpClient();
    static void AbortTransfer(const std::weak_ptr<void>& impl, std::uint64_t id);
    static bool TransferPending(const std::weak_ptr<void>& impl, std::uint64_t id);
    HttpTransfer Start(HttpRequest request, Callback onComplete, bool bound, std::weak_ptr<void> owner);

    std::shared_ptr<Impl> m_Impl;
};

} // namespace engine
