#include "engine/http/HttpClient.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/http/CurlLibrary.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// libcurl, opened by the first client; every call below runs only where a client has it.
const CurlApi& Curl()
{
    return *CurlLibrary::Get();
}

std::string Lowercase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view TrimLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    return line;
}

bool IsLoopbackHost(std::string host)
{
    host = Lowercase(host);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "localhost.")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        // ::ffff:127.x.y.z reaches the IPv4 loopback network.
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

struct UrlParts
{
    bool valid = false;
    std::string error;
    std::string scheme;
    std::string host;
};

UrlParts ParseUrl(const std::string& url)
{
    UrlParts parts;
    CURLU* handle = Curl().url();
    if (!handle) {
        parts.error = "Out of memory while reading the address";
        return parts;
    }
    CURLUcode rc = Curl().url_set(handle, CURLUPART_URL, url.c_str(), 0);
    if (rc != CURLUE_OK) {
        parts.error = std::string("Malformed address \"") + url + "\": " + Curl().url_strerror(rc);
        Curl().url_cleanup(handle);
        return parts;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    if (Curl().url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme)
        parts.scheme = Lowercase(scheme);
    if (Curl().url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && host)
        parts.host = host;
    Curl().free(scheme);
    Curl().free(host);
    Curl().url_cleanup(handle);
    parts.valid = true;
    return parts;
}

// One request from Send() to the end of its callback.
struct Transfer
{
    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { Release(); }

    // Hands the easy handle back; a connection that is mid-transfer is closed by libcurl.
    void Release()
    {
        if (easy) {
            Curl().multi_remove_handle(multi, easy);
            Curl().easy_cleanup(easy);
            easy = nullptr;
        }
        if (headers) {
            Curl().slist_free_all(headers);
            headers = nullptr;
        }
    }

    bool OwnerGone() const { return bound && owner.expired(); }

    std::uint64_t id = 0;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpClient::Callback callback;
    bool bound = false;
    std::weak_ptr<void> owner;
    std::string postData;
    std::string body;
    std::string statusLine;
    std::uint64_t maxBody = 0;
    bool overLimit = false;
    // The answer came content-encoded (gzip): its announced length counts the packed bytes, not
    // the decoded ones the body holds.
    bool encoded = false;
    // Body bytes taken in the current poll, and whether libcurl holds the rest for the next one.
    std::uint64_t bodyThisPoll = 0;
    bool paused = false;
    // Bytes moved so far either way (headers and body in, body out), and the client's clock when
    // that last changed.
    std::uint64_t moved = 0;
    std::uint64_t movedAtCheck = 0;
    double lastProgress = 0.0;
    std::uint64_t sent = 0;
    // A request sent while libcurl was still opening, started once it is.
    std::optional<HttpRequest> waiting;
    std::optional<HttpResponse> result;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// About a millisecond of reading and inflating: a 7 MB body in under half a second at 60 frames a
// second, and no frame of it long.
constexpr std::uint64_t kBodyBytesPerPoll = 256 * 1024;

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // One poll of libcurl reads (and inflates) for as long as the socket has data: over a megabyte
    // of a large body in one frame. Past its share of a poll, a body waits for the next one; libcurl
    // keeps these bytes and hands them over again once the transfer is let go on.
    if (transfer->bodyThisPoll >= kBodyBytesPerPoll) {
        transfer->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    transfer->bodyThisPoll += bytes;
    transfer->moved += bytes;
    if (transfer->maxBody != 0 && transfer->body.size() + bytes > transfer->maxBody) {
        transfer->overLimit = true;
        transfer->body.clear();
        transfer->body.shrink_to_fit();
        return 0; // Anything short of `bytes` makes libcurl abort the transfer.
    }
    // Growing a large body by doubling would hold the old and the new copy at once, twice the
    // body at its peak, and copy all of it within one poll. A body past a megabyte gets room for
    // all it can be at once: its announced length, or else the limit (address space only, until
    // the bytes arrive). A packed body's announced length is that of the packed bytes, which the
    // decoded body outgrows (a 15 MB answer for 63 MB of votes was copied whole in one 12 ms poll).
    if (transfer->body.capacity() < transfer->body.size() + bytes &&
        transfer->body.size() + bytes > (1u << 20)) {
        curl_off_t announced = -1;
        if (!transfer->encoded)
            Curl().easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        std::uint64_t room = transfer->maxBody;
        if (announced > 0 && static_cast<std::uint64_t>(announced) >= transfer->body.size() + bytes &&
            (room == 0 || static_cast<std::uint64_t>(announced) <= room))
            room = static_cast<std::uint64_t>(announced);
        if (room > transfer->body.size() + bytes)
            transfer->body.reserve(static_cast<size_t>(room));
    }
    transfer->body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    transfer->moved += bytes;
    std::string_view line(data, bytes);
    // Every response starts with its status line; an interim answer (100 Continue) comes first
    // and is replaced by the final one.
    if (line.starts_with("HTTP/")) {
        transfer->statusLine = std::string(TrimLineEnd(line));
        transfer->encoded = false;
        return bytes;
    }
    constexpr std::string_view kEncoding = "content-encoding:";
    if (line.size() > kEncoding.size() && Lowercase(line.substr(0, kEncoding.size())) == kEncoding) {
        std::string_view value = TrimLineEnd(line.substr(kEncoding.size()));
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        transfer->encoded = !value.empty() && Lowercase(value) != "identity";
    }
    return bytes;
}

// Counts the bytes of a post's body as they go out; what comes in is counted as it is handed over.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<Transfer*>(user);
    if (uploaded > 0 && static_cast<std::uint64_t>(uploaded) > transfer->sent) {
        transfer->moved += static_cast<std::uint64_t>(uploaded) - transfer->sent;
        transfer->sent = static_cast<std::uint64_t>(uploaded);
    }
    return 0;
}

} // namespace

struct HttpClient::Impl
{
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl()
    {
        transfers.clear();
        if (multi)
            Curl().multi_cleanup(multi);
    }

    void WarnIfPlain(const UrlParts& url)
    {
        if (url.scheme != "http" || IsLoopbackHost(url.host))
            return;
        std::string host = Lowercase(url.host);
        if (!warnedHosts.insert(host).second)
            return;
        Log::Warning("Plain HTTP request to non-loopback host \"" + host +
                     "\": the traffic is not encrypted");
    }

    // A request that fails before it reaches the network still completes from a later poll, so
    // that callers see one behaviour whatever went wrong.
    // The multi handle, made on the first transfer (which opens libcurl if nothing has yet).
    bool EnsureMulti()
    {
        if (!multiTried) {
            multiTried = true;
            if (CurlLibrary::Get())
                multi = Curl().multi_init();
        }
        return multi != nullptr;
    }

    // Hands a transfer to libcurl; it fails at once (from the next poll) if it cannot start.
    void Launch(Transfer& t, const HttpRequest& request)
    {
        if (!EnsureMulti()) {
            // Without libcurl every request fails as a network failure would; the game plays on.
            const std::string why = CurlLibrary::Error();
            FailEarly(t, why.empty() ? std::string("Could not start the transfer") : why);
            return;
        }
        t.multi = multi;
        UrlParts url = ParseUrl(request.Url());
        if (!url.valid) {
            FailEarly(t, url.error);
            return;
        }
        WarnIfPlain(url);
        t.easy = Curl().easy_init();
        if (!t.easy) {
            FailEarly(t, "Could not create a transfer");
            return;
        }
        if (!Configure(t, request)) {
            FailEarly(t, "Could not set up the transfer for \"" + request.Url() + "\"");
            return;
        }
        if (Curl().multi_add_handle(multi, t.easy) != CURLM_OK) {
            Curl().easy_cleanup(t.easy);
            t.easy = nullptr;
            FailEarly(t, "Could not start the transfer");
        }
    }

    // Starts, in the order they were sent, the requests that waited for libcurl, once it is open
    // (or at once, waiting for it, when `wait`).
    void LaunchWaiting(bool wait)
    {
        if (!wait && !CurlLibrary::Available())
            return;
        std::vector<std::uint64_t> ids;
        for (const auto& [id, transfer] : transfers)
            if (transfer->waiting && !transfer->OwnerGone())
                ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        for (std::uint64_t id : ids) {
            Transfer& t = *transfers.at(id);
            HttpRequest request = std::move(*t.waiting);
            t.waiting.reset();
            Launch(t, request);
        }
    }

    void FailEarly(Transfer& transfer, std::string error)
    {
        transfer.Release();
        transfer.result = HttpResponse::ConnectionFailure(std::move(error));
        ready.push_back(transfer.id);
    }

    bool Configure(Transfer& t, const HttpRequest& request)
    {
        CURL* easy = t.easy;
        bool ok = true;
        auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
        set(Curl().easy_setopt(easy, CURLOPT_URL, request.Url().c_str()));
        set(Curl().easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(&t)));
        set(Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer));
        set(Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody));
        set(Curl().easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&t)));
        set(Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader));
        set(Curl().easy_setopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(&t)));
        set(Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
        // Verification is libcurl's default; it is stated here so that it cannot drift.
        set(Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
        set(Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
        set(Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
        set(Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress));
        set(Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, static_cast<void*>(&t)));
        set(Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
        // With names resolved on a thread, libcurl needs no alarm signal, and leaving signals on
        // lets it shield the process from SIGPIPE on a dropped connection. A libcurl that resolves
        // synchronously would time out with an alarm, which is no good in a threaded program.
        static const bool asyncNames =
            (Curl().version_info(CURLVERSION_NOW)->features & CURL_VERSION_ASYNCHDNS) != 0;
        if (!asyncNames)
            set(Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
        if (t.maxBody != 0) {
            auto cap = std::min<std::uint64_t>(t.maxBody, std::numeric_limits<curl_off_t>::max());
            set(Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap)));
        }

        // An empty value removes a header libcurl would add by itself: "Accept: */*" always, and
        // "Expect: 100-continue" on large bodies, which would also stall the upload for a reply.
        t.headers = Curl().slist_append(t.headers, "Accept:");
        if (request.RequestMethod() == HttpRequest::Method::Post) {
            curl_slist* more = Curl().slist_append(t.headers, "Expect:");
            if (more)
                t.headers = more;
            t.postData = request.Form().Encode();
            // A post goes out on a connection of its own. When a kept-alive connection dies before
            // any answer, libcurl sends the request again by itself, and a vote the server had
            // already counted would count twice; a request on a fresh connection is never resent.
            set(Curl().easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L));
            // POSTFIELDS makes libcurl send "Content-Type: application/x-www-form-urlencoded".
            set(Curl().easy_setopt(easy, CURLOPT_POST, 1L));
            set(Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                   static_cast<curl_off_t>(t.postData.size())));
            set(Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, t.postData.c_str()));
        } else {
            set(Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L));
            // The world votes shrink about twentyfold in gzip. libcurl sends the header and
            // decodes the body before OnBody, so the body cap applies to the decoded bytes.
            set(Curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip"));
        }
        if (!t.headers)
            return false;
        set(Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers));
        return ok;
    }

    void Finish(Transfer& t, CURLcode code)
    {
        long status = 0;
        Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (t.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
            t.result = HttpResponse::BodyTooLarge(t.maxBody, status);
        } else if (code != CURLE_OK) {
            std::string error(TrimLineEnd(t.errorBuffer));
            if (error.empty())
                error = Curl().easy_strerror(code);
            t.result = HttpResponse::ConnectionFailure(std::move(error), status);
        } else {
            t.result = HttpResponse::Completed(status, std::move(t.statusLine), std::move(t.body));
        }
        t.body = std::string();
        t.Release();
        ready.push_back(t.id);
    }

    // A transfer that has moved no byte for kStallSeconds of the client's clock is given up: its
    // socket would otherwise stay open for as long as the peer cares to keep it.
    void AbortStalled()
    {
        for (auto& [id, transfer] : transfers) {
            Transfer& t = *transfer;
            if (!t.easy || t.OwnerGone())
                continue;
            if (t.moved != t.movedAtCheck) {
                t.movedAtCheck = t.moved;
                t.lastProgress = clock;
                continue;
            }
            if (clock - t.lastProgress < kStallSeconds)
                continue;
            t.body = std::string();
            t.Release();
            t.result = HttpResponse::ConnectionFailure("No progress for " +
                                                       std::to_string(static_cast<int>(kStallSeconds)) +
                                                       " seconds: the transfer was given up");
            ready.push_back(t.id);
        }
    }

    void DropOrphans()
    {
        std::erase_if(transfers, [](const auto& entry) { return entry.second->OwnerGone(); });
    }

    // Moves data without running callbacks.
    void Advance()
    {
        DropOrphans();
        LaunchWaiting(false);
        if (!multi)
            return;
        for (auto& entry : transfers) {
            Transfer& t = *entry.second;
            t.bodyThisPoll = 0;
            if (t.paused && t.easy) {
                t.paused = false;
                // Letting go on may hand over the bytes held back at once, within this poll's share.
                Curl().easy_pause(t.easy, CURLPAUSE_CONT);
            }
        }
        int running = 0;
        Curl().multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = Curl().multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            char* raw = nullptr;
            Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode code = message->data.result;
            if (auto* transfer = reinterpret_cast<Transfer*>(raw))
                Finish(*transfer, code);
        }
        AbortStalled();
    }

    void Deliver()
    {
        // Only what was ready when delivery began: a callback that sends a request failing at once
        // sees its answer next frame instead of looping here.
        for (size_t count = ready.size(); count > 0 && !ready.empty(); --count) {
            std::uint64_t id = ready.front();
            ready.pop_front();
            auto it = transfers.find(id);
            if (it == transfers.end())
                continue; // Aborted after it finished.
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

    void Poll()
    {
        Advance();
        Deliver();
    }

    bool AnyPaused() const
    {
        return std::any_of(transfers.begin(), transfers.end(),
                           [](const auto& entry) { return entry.second->paused; });
    }

    bool AnyInFlight() const
    {
        return std::any_of(transfers.begin(), transfers.end(), [](const auto& entry) {
            return (entry.second->easy != nullptr || entry.second->waiting) && !entry.second->OwnerGone();
        });
    }

    CURLM* multi = nullptr;
    bool multiTried = false;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
    std::deque<std::uint64_t> ready;
    std::set<std::string> warnedHosts;
    std::uint64_t nextId = 1;
    // The engine's clock as the frames have advanced it: stepped in tests, real time in the game.
    double clock = 0.0;
};

HttpClient::HttpClient() : m_Impl(std::make_shared<Impl>()) {}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::Of(Engine& engine)
{
    if (HttpClient* existing = engine.Service<HttpClient>())
        return *existing;
    std::shared_ptr<HttpClient> client(new HttpClient());
    std::weak_ptr<Impl> impl = client->m_Impl;
    engine.AddSystem(kFrameSystemOrder, [impl](double seconds) {
        // The lock keeps the client alive while callbacks run, whatever they do.
        if (std::shared_ptr<Impl> alive = impl.lock()) {
            alive->clock += seconds;
            alive->Poll();
        }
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
    t.lastProgress = impl.clock;
    impl.transfers.emplace(t.id, std::move(transfer));
    HttpTransfer handle(std::weak_ptr<void>(m_Impl), t.id);
    if (!CurlLibrary::Available()) {
        // libcurl is still being opened on its thread: the request waits here instead of the
        // frame, and starts with the first poll that finds the library open.
        t.waiting = std::move(request);
        return handle;
    }
    impl.Launch(t, request);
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

void HttpClient::WaitForActivity(int milliseconds)
{
    Impl& impl = *m_Impl;
    impl.DropOrphans();
    if (!impl.AnyInFlight())
        return;
    // Waiting for activity includes waiting for the library the held requests need.
    impl.LaunchWaiting(true);
    // With an answer already waiting for its frame there is nothing to wait for, but the other
    // transfers still get their turn.
    // A transfer held back to its share of a poll has bytes waiting that no socket will signal.
    if (impl.ready.empty() && impl.multi && !impl.AnyPaused())
        Curl().multi_poll(impl.multi, nullptr, 0, std::max(0, milliseconds), nullptr);
    impl.Advance();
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
