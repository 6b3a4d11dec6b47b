// The page's HTTP client: the browser's Fetch API behind the same interface as the desktop's.
// Fetch runs its transfers itself and reports to the page's event loop between frames; the answer
// waits in the client until the next frame's poll hands it to its callback, exactly as the desktop
// client's answers do. Aborting a request aborts its fetch (AbortController); its callback never
// runs. What goes out is only what the request says: no cookies or credentials, no cache, and
// redirects are not followed (the browser reports them as a failure, as an opaque answer).
#include "engine/http/HttpClient.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

namespace engine {

namespace {

// Starts a fetch; the browser reports it through dm_http_done with the same token.
// clang-format off
EM_JS(void, dm_http_start,
      (double token, const char* url, int post, const char* body, int bodySize, double maxBody), {
          var state = Module.dmHttp || (Module.dmHttp = {controllers : new Map()});
          var controller = new AbortController();
          state.controllers.set(token, controller);
          var init = {
              method : post ? "POST" : "GET",
              cache : "no-store",
              credentials : "omit",
              redirect : "manual",
              signal : controller.signal
          };
          if (post) {
              init.headers = {"Content-Type" : "application/x-www-form-urlencoded"};
              init.body = HEAPU8.slice(body, body + bodySize);
          }
          var finish = function(status, text, bytes, error)
          {
              if (!state.controllers.delete(token))
                  return; // aborted: nobody waits for it any more
              var size = bytes ? bytes.length : 0;
              var data = size ? _malloc(size) : 0;
              if (size)
                  HEAPU8.set(bytes, data);
              var textSize = lengthBytesUTF8(text) + 1;
              var textPtr = _malloc(textSize);
              stringToUTF8(text, textPtr, textSize);
              _dm_http_done(token, status, error ? 1 : 0, data, size, textPtr);
          };
          fetch(UTF8ToString(url), init)
              .then(function(response) {
                  if (response.type === "opaqueredirect") {
                      finish(0, "the server answered with a redirect, which is not followed", null, true);
                      return;
                  }
                  var length = Number(response.headers.get("Content-Length") || "0");
                  if (maxBody > 0 && length > maxBody) {
                      controller.abort();
                      finish(response.status, "", null, 2);
                      return;
                  }
                  return response.arrayBuffer().then(function(buffer) {
                      var bytes = new Uint8Array(buffer);
                      if (maxBody > 0 && bytes.length > maxBody)
                          finish(response.status, "", null, 2);
                      else
                          finish(response.status, response.statusText, bytes, false);
                  });
              })
              .catch(function(e) { finish(0, String(e && e.message ? e.message : e), null, true); });
      });
// clang-format on

// clang-format off
EM_JS(void, dm_http_abort, (double token), {
    var state = Module.dmHttp;
    if (!state)
        return;
    var controller = state.controllers.get(token);
    if (controller) {
        state.controllers.delete(token);
        controller.abort();
    }
});
// clang-format on

struct Transfer
{
    std::uint64_t id = 0;
    double token = 0; // 0 once the browser has answered or never started
    HttpClient::Callback callback;
    bool bound = false;
    std::weak_ptr<void> owner;
    std::uint64_t maxBody = 0;
    std::optional<HttpResponse> result;

    bool OwnerGone() const { return bound && owner.expired(); }
    ~Transfer();
};

struct Route
{
    std::function<void(HttpResponse)> complete; // does nothing once the client is gone
    std::uint64_t maxBody = 0;
};

// Tokens of the fetches in flight, over every client of the page; a token is never reused.
std::unordered_map<double, Route>& Routes()
{
    static std::unordered_map<double, Route> routes;
    return routes;
}

double NextToken()
{
    static double next = 0;
    return ++next;
}

Transfer::~Transfer()
{
    if (token != 0) {
        Routes().erase(token);
        dm_http_abort(token);
    }
}

bool IsHttpUrl(const std::string& url)
{
    auto hasHost = [&](std::size_t from) { return url.size() > from && url[from] != '/'; };
    return (url.rfind("http://", 0) == 0 && hasHost(7)) || (url.rfind("https://", 0) == 0 && hasHost(8));
}

} // namespace

struct HttpClient::Impl
{
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
    std::deque<std::uint64_t> ready;
    std::uint64_t nextId = 1;

    void Complete(std::uint64_t id, HttpResponse response)
    {
        auto it = transfers.find(id);
        if (it == transfers.end())
            return;
        it->second->token = 0;
        it->second->result = std::move(response);
        ready.push_back(id);
    }

    void Poll()
    {
        std::erase_if(transfers, [](const auto& entry) { return entry.second->OwnerGone(); });
        // Only what was ready when delivery began, as on the desktop.
        for (size_t count = ready.size(); count > 0 && !ready.empty(); --count) {
            std::uint64_t id = ready.front();
            ready.pop_front();
            auto it = transfers.find(id);
            if (it == transfers.end())
                continue;
            std::unique_ptr<Transfer> transfer = std::move(it->second);
            transfers.erase(it);
            if (transfer->OwnerGone() || !transfer->callback || !transfer->result)
                continue;
            Callback callback = std::move(transfer->callback);
            HttpResponse response = std::move(*transfer->result);
            transfer.reset();
            callback(response);
        }
    }
};

HttpClient::HttpClient() : m_Impl(std::make_shared<Impl>()) {}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::Of(Engine& engine)
{
    if (HttpClient* existing = engine.Service<HttpClient>())
        return *existing;
    std::shared_ptr<HttpClient> client(new HttpClient());
    std::weak_ptr<Impl> impl = client->m_Impl;
    engine.AddSystem(kFrameSystemOrder, [impl](double) {
        if (std::shared_ptr<Impl> alive = impl.lock())
            alive->Poll();
    });
    engine.SetService<HttpClient>(client);
    return *client;
}

HttpTransfer HttpClient::Start(HttpRequest request, Callback onComplete, bool bound,
                               std::weak_ptr<void> owner)
{
    if (bound && owner.expired())
        return {};
    Impl& impl = *m_Impl;
    auto transfer = std::make_unique<Transfer>();
    Transfer& t = *transfer;
    t.id = impl.nextId++;
    t.callback = std::move(onComplete);
    t.bound = bound;
    t.owner = std::move(owner);
    t.maxBody = request.MaxBodyBytes();
    impl.transfers.emplace(t.id, std::move(transfer));
    HttpTransfer handle(std::weak_ptr<void>(m_Impl), t.id);

    if (!IsHttpUrl(request.Url())) {
        // Fails from a later poll, like every other failure.
        impl.Complete(t.id, HttpResponse::ConnectionFailure("Unsupported or malformed address \"" +
                                                            request.Url() + "\""));
        return handle;
    }
    t.token = NextToken();
    std::weak_ptr<Impl> client = m_Impl;
    Routes()[t.token] = Route{[client, id = t.id](HttpResponse response) {
                                  if (std::shared_ptr<Impl> alive = client.lock())
                                      alive->Complete(id, std::move(response));
                              },
                              t.maxBody};
    bool post = request.RequestMethod() == HttpRequest::Method::Post;
    std::string body = post ? request.Form().Encode() : std::string();
    dm_http_start(t.token, request.Url().c_str(), post ? 1 : 0, body.data(), static_cast<int>(body.size()),
                  static_cast<double>(t.maxBody));
    return handle;
}

std::size_t HttpClient::Pending() const
{
    return static_cast<std::size_t>(
        std::count_if(m_Impl->transfers.begin(), m_Impl->transfers.end(),
                      [](const auto& entry) { return !entry.second->OwnerGone(); }));
}

std::size_t HttpClient::Finished() const
{
    return static_cast<std::size_t>(
        std::count_if(m_Impl->transfers.begin(), m_Impl->transfers.end(),
                      [](const auto& entry) { return entry.second->result && !entry.second->OwnerGone(); }));
}

void HttpClient::WaitForActivity(int)
{
    // The page cannot block: answers arrive when it hands control back to the browser.
}

void HttpClient::AbortTransfer(const std::weak_ptr<void>& impl, std::uint64_t id)
{
    if (std::shared_ptr<void> alive = impl.lock())
        static_cast<Impl*>(alive.get())->transfers.erase(id);
}

bool HttpClient::TransferPending(const std::weak_ptr<void>& impl, std::uint64_t id)
{
    std::shared_ptr<void> alive = impl.lock();
    if (!alive)
        return false;
    const auto& transfers = static_cast<Impl*>(alive.get())->transfers;
    auto it = transfers.find(id);
    return it != transfers.end() && !it->second->OwnerGone();
}

} // namespace engine

// The browser's report of a finished fetch. `error`: 0 answered, 1 no answer, 2 body over the limit.
extern "C" EMSCRIPTEN_KEEPALIVE void dm_http_done(double token, int status, int error, char* data, int size,
                                                  char* text)
{
    using namespace engine;
    std::string body = data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    std::string message = text ? text : "";
    std::free(data);
    std::free(text);
    auto& routes = Routes();
    auto route = routes.find(token);
    if (route == routes.end())
        return;
    Route target = std::move(route->second);
    routes.erase(route);
    HttpResponse response;
    if (error == 2) {
        response = HttpResponse::BodyTooLarge(target.maxBody, status);
    } else if (error == 1) {
        response = HttpResponse::ConnectionFailure(message.empty() ? "the request failed" : message, status);
    } else {
        // The browser does not show the protocol of the status line; the code and reason stand for it.
        std::string line = "HTTP " + std::to_string(status) + (message.empty() ? "" : " " + message);
        response = HttpResponse::Completed(status, std::move(line), std::move(body));
    }
    target.complete(std::move(response));
}
