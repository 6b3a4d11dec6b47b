// dualmind-stats-load: a loopback load generator for the statistics service's benchmark.
//
// Each connection is one thread with one blocking keep-alive socket and one request in flight, so
// every request's fate is known: acknowledged (200), refused (another status) or unknown (the
// connection broke after sending). The vote totals it prints can be compared exactly with what
// the service stored. A follow run measures how long a vote acknowledged by one instance takes to
// show in the get_rounds of others that share its database.
//
// By default each connection is a thread of its own with a blocking socket. With --loops N the
// connections are shared by N threads, each waiting on all of its sockets at once (epoll): a
// thousand connections are then a few threads, so a request's measured wait is the service's and
// not the time a thousand client threads spend queued for the load generator's own cores.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Mode
{
    Vote,
    Seed,
    Rounds,
    Follow
};

struct Endpoint
{
    std::string host = "127.0.0.1";
    std::string port = "8787";
};

struct Options
{
    std::string host = "127.0.0.1";
    std::string port = "8787";
    Mode mode = Mode::Vote;
    // get_rounds as the game asks for it (Accept-Encoding: gzip), and revalidated with the last
    // ETag each connection was given, as a caching client would.
    bool gzip = false;
    bool revalidate = false;
    // Measured connections come from this many loopback addresses (127.5.x.y), as from that many
    // players, so that a proxy balancing by client address spreads them; 0 keeps 127.0.0.1.
    int sources = 0;
    // The instances a follow run watches.
    std::vector<Endpoint> watch;
    int connections = 16;
    uint64_t requests = 0;
    double duration = 0;
    uint64_t rounds = 1000;
    uint64_t seed = 1;
    std::string pack = "L-bench";
    // Hostile connections held open beside the measured ones: some send a request head one byte
    // a second, some send nothing. They come from many loopback addresses (127.4.x.y), as from
    // many machines, and reconnect when the server closes them.
    int drip = 0;
    int idle = 0;
    // 0: a thread per connection; otherwise this many threads share the connections.
    int loops = 0;
};

struct Tally
{
    uint64_t ok = 0;
    uint64_t refused = 0;
    uint64_t unknown = 0;
    uint64_t votesA = 0;
    uint64_t bytes = 0;
    uint64_t wireBytes = 0;
    uint64_t notModified = 0;
    std::vector<uint32_t> latencyMicros;
    // When the longest wait began, in seconds from the start of the run (it tells a slow start,
    // such as connections waiting to be accepted, from a stall later on).
    uint32_t longestMicros = 0;
    double longestAt = 0;
};

Clock::time_point g_RunStart;

uint64_t SplitMix(uint64_t& state)
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A connection to `to`, from the loopback address `source` when one is given.
int Connect(const Endpoint& to, uint32_t source = 0)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    if (source)
        hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(to.host.c_str(), to.port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0)
            continue;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(source);
        if ((!source || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) &&
            ::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    return fd;
}

int Connect(const Options& options, uint32_t source = 0)
{
    return Connect(Endpoint{options.host, options.port}, source);
}

// A connection from 127.4.x.y, the index'th of the hostile ones.
int ConnectFrom(const Options& options, int index)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl((127u << 24) | (4u << 16) | (static_cast<uint32_t>(index / 200) << 8) |
                                 static_cast<uint32_t>(index % 200 + 1));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(std::atoi(options.port.c_str())));
    to.sin_addr.s_addr = htonl(0x7F000001);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Holds the hostile connections until `done`: every second one more byte of a request head on
// each dripping one; a closed connection of either kind is opened again.
void Hostile(const Options& options, const std::atomic<bool>& done)
{
    const std::string head = "POST /service/dualmind/update_round.php HTTP/1.1\r\nHost: x\r\nX-Slow: ";
    std::vector<int> fds(static_cast<size_t>(options.drip + options.idle), -1);
    std::vector<size_t> sent(fds.size(), 0);
    while (!done) {
        for (size_t i = 0; i < fds.size() && !done; ++i) {
            if (fds[i] < 0) {
                fds[i] = ConnectFrom(options, static_cast<int>(i));
                sent[i] = 0;
                continue;
            }
            char byte;
            ssize_t got = ::recv(fds[i], &byte, 1, MSG_DONTWAIT);
            bool closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            if (!closed && i < static_cast<size_t>(options.drip)) {
                char next = sent[i] < head.size() ? head[sent[i]] : 'a';
                closed = ::send(fds[i], &next, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1;
                ++sent[i];
            }
            if (closed) {
                ::close(fds[i]);
                fds[i] = -1;
            }
        }
        for (int tick = 0; tick < 10 && !done; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool HeaderIs(std::string_view headers, std::string_view name, std::string_view* value)
{
    size_t pos = 0;
    while ((pos = headers.find("\r\n", pos)) != std::string_view::npos) {
        pos += 2;
        std::string_view line = headers.substr(pos, headers.find("\r\n", pos) - pos);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            std::equal(name.begin(), name.end(), line.begin(), [](char lower, char c) {
                return std::tolower(static_cast<unsigned char>(c)) == lower;
            })) {
            std::string_view v = line.substr(name.size() + 1);
            while (!v.empty() && v.front() == ' ')
                v.remove_prefix(1);
            *value = v;
            return true;
        }
    }
    return false;
}

// Reads one response. Nothing when the connection broke first.
struct Response
{
    int status = 0;
    bool close = false;
    size_t bodyBytes = 0;
    // The status line, the headers and the body, as they came.
    size_t wireBytes = 0;
    std::string etag;
    std::string body;
};

// A whole response at the start of `buffer`: its size in bytes (0 while it is incomplete), or
// nothing when what arrived is not a response.
std::optional<size_t> Complete(const std::string& buffer, Response& response, bool keepBody)
{
    size_t headerEnd = buffer.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return 0;
    std::string_view headers(buffer.data(), headerEnd);
    if (headers.size() < 12 || !headers.starts_with("HTTP/1."))
        return std::nullopt;
    response = Response{};
    std::from_chars(headers.data() + 9, headers.data() + 12, response.status);
    std::string_view value;
    size_t length = 0;
    // 204 and 304 have no body, whatever their headers say.
    if (response.status != 204 && response.status != 304 && HeaderIs(headers, "content-length", &value))
        std::from_chars(value.data(), value.data() + value.size(), length);
    if (HeaderIs(headers, "connection", &value))
        response.close = value == "close";
    if (HeaderIs(headers, "etag", &value))
        response.etag = std::string(value);
    size_t total = headerEnd + 4 + length;
    if (buffer.size() < total)
        return 0;
    response.bodyBytes = length;
    response.wireBytes = total;
    if (keepBody)
        response.body = buffer.substr(headerEnd + 4, length);
    return total;
}

std::optional<Response> ReadResponse(int fd, std::string& buffer, bool keepBody = false)
{
    char chunk[65536];
    Response response;
    for (;;) {
        std::optional<size_t> whole = Complete(buffer, response, keepBody);
        if (!whole)
            return std::nullopt;
        if (*whole > 0) {
            buffer.erase(0, *whole);
            return response;
        }
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return std::nullopt;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::string VoteRequest(const Options& options, uint64_t round, bool answeredA)
{
    // Rounds are spread over packs of 100, like a catalogue.
    std::string body = "L_ID=" + options.pack + "-" + std::to_string(round / 100) + "&R_ID=R-" +
                       std::to_string(round) + "&was_Answered_A=" + (answeredA ? "1" : "0");
    return "POST /service/dualmind/update_round.php HTTP/1.1\r\nHost: " + options.host +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string RoundsRequest(const std::string& host, bool gzip, const std::string& etag)
{
    return "GET /service/dualmind/get_rounds.php HTTP/1.1\r\nHost: " + host + "\r\n" +
           (gzip ? "Accept-Encoding: gzip\r\n" : "") +
           (etag.empty() ? "" : "If-None-Match: " + etag + "\r\n") + "\r\n";
}

// The index'th of `count` loopback source addresses, 127.5.x.y.
uint32_t SourceAddress(int index, int count)
{
    if (count <= 0)
        return 0;
    uint32_t n = static_cast<uint32_t>(index % count);
    return (127u << 24) | (5u << 16) | ((n / 250) << 8) | (n % 250 + 1);
}

// The next request of a connection; false when the run is over.
bool NextRequest(const Options& options, uint64_t& random, std::atomic<uint64_t>& issued,
                 Clock::time_point deadline, const std::string& etag, std::string& request, bool& answeredA)
{
    uint64_t number = 0;
    if (options.requests > 0) {
        number = issued.fetch_add(1);
        if (number >= options.requests)
            return false;
    } else if (Clock::now() >= deadline) {
        return false;
    }
    answeredA = false;
    switch (options.mode) {
    case Mode::Vote: {
        uint64_t r = SplitMix(random);
        answeredA = (r >> 63) != 0;
        request = VoteRequest(options, r % options.rounds, answeredA);
        break;
    }
    case Mode::Seed:
        answeredA = (number & 1) != 0;
        request = VoteRequest(options, number, answeredA);
        break;
    case Mode::Rounds:
        request = RoundsRequest(options.host, options.gzip, options.revalidate ? etag : std::string());
        break;
    case Mode::Follow:
        break;
    }
    return true;
}

void Count(const Options& options, const Response& response, bool answeredA, Clock::time_point sent,
           std::string& etag, Tally& tally)
{
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
    auto waited = static_cast<uint32_t>(std::min<int64_t>(micros, UINT32_MAX));
    tally.latencyMicros.push_back(waited);
    if (waited >= tally.longestMicros) {
        tally.longestMicros = waited;
        tally.longestAt = std::chrono::duration<double>(sent - g_RunStart).count();
    }
    tally.bytes += response.bodyBytes;
    tally.wireBytes += response.wireBytes;
    // A vote is acknowledged with 204 No Content, get_rounds answers 200 (or 304 to a client
    // that revalidates).
    if (options.mode == Mode::Rounds && response.status == 304 && options.revalidate) {
        ++tally.ok;
        ++tally.notModified;
    } else if (response.status == (options.mode == Mode::Rounds ? 200 : 204)) {
        ++tally.ok;
        tally.votesA += answeredA ? 1 : 0;
        if (options.mode == Mode::Rounds)
            etag = response.etag;
    } else {
        ++tally.refused;
    }
}

// The connections `first`, `first + step`, ... of the run on one thread, all waited on at once.
// A request's wait runs from the moment it is handed to the socket to the moment its whole answer
// has been read.
void Loop(const Options& options, int first, int step, std::atomic<uint64_t>& issued,
          Clock::time_point deadline, Tally& tally)
{
    struct Link
    {
        int fd = -1;
        uint64_t random = 0;
        uint32_t source = 0;
        std::string in;
        std::string out;
        std::string etag;
        size_t sent = 0;
        bool answeredA = false;
        bool busy = false;
        Clock::time_point start;
    };
    int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Link> links;
    for (int i = first; i < options.connections; i += step) {
        links.emplace_back();
        links.back().random = options.seed * 1000003 + static_cast<uint64_t>(i);
        links.back().source = SourceAddress(i, options.sources);
    }
    size_t active = links.size();
    // Sends what is left of the link's request; false when the connection broke.
    auto flush = [&](Link& link) {
        while (link.sent < link.out.size()) {
            ssize_t n = ::send(link.fd, link.out.data() + link.sent, link.out.size() - link.sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0)
                return false;
            link.sent += static_cast<size_t>(n);
        }
        epoll_event event{};
        event.events = link.sent < link.out.size() ? EPOLLIN | EPOLLOUT : EPOLLIN;
        event.data.u64 = static_cast<uint64_t>(&link - links.data());
        ::epoll_ctl(epoll, EPOLL_CTL_MOD, link.fd, &event);
        return true;
    };
    auto drop = [&](Link& link) {
        ::close(link.fd);
        link.fd = -1;
        link.in.clear();
    };
    // Starts the link's next request (connecting first when needed); false once the run is over.
    auto issue = [&](Link& link) {
        for (;;) {
            if (!NextRequest(options, link.random, issued, deadline, link.etag, link.out, link.answeredA)) {
                if (link.fd >= 0)
                    drop(link);
                link.busy = false;
                --active;
                return false;
            }
            if (link.fd < 0) {
                link.fd = Connect(options, link.source);
                if (link.fd < 0) {
                    ++tally.refused;
                    continue;
                }
                ::fcntl(link.fd, F_SETFL, ::fcntl(link.fd, F_GETFL) | O_NONBLOCK);
                epoll_event event{};
                event.events = EPOLLIN;
                event.data.u64 = static_cast<uint64_t>(&link - links.data());
                ::epoll_ctl(epoll, EPOLL_CTL_ADD, link.fd, &event);
            }
            link.sent = 0;
            link.busy = true;
            link.start = Clock::now();
            if (flush(link))
                return true;
            ++tally.unknown;
            drop(link);
        }
    };
    for (Link& link : links)
        issue(link);
    std::vector<epoll_event> events(256);
    char chunk[65536];
    while (active > 0) {
        int ready = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
        for (int e = 0; e < ready; ++e) {
            Link& link = links[events[static_cast<size_t>(e)].data.u64];
            if (!link.busy || link.fd < 0)
                continue;
            if ((events[static_cast<size_t>(e)].events & EPOLLOUT) && !flush(link)) {
                ++tally.unknown;
                drop(link);
                issue(link);
                continue;
            }
            bool broken = false;
            for (;;) {
                ssize_t n = ::recv(link.fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0) {
                    link.in.append(chunk, static_cast<size_t>(n));
                    continue;
                }
                broken = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                break;
            }
            Response response;
            std::optional<size_t> whole = Complete(link.in, response, false);
            if (whole && *whole > 0) {
                Count(options, response, link.answeredA, link.start, link.etag, tally);
                link.in.erase(0, *whole);
                if (response.close || broken)
                    drop(link);
                issue(link);
            } else if (!whole || broken) {
                ++tally.unknown;
                drop(link);
                issue(link);
            }
        }
    }
    ::close(epoll);
}

void Worker(const Options& options, int index, std::atomic<uint64_t>& issued, Clock::time_point deadline,
            Tally& tally)
{
    uint64_t random = options.seed * 1000003 + static_cast<uint64_t>(index);
    int fd = -1;
    std::string buffer;
    std::string etag;
    std::string request;
    bool answeredA = false;
    uint32_t source = SourceAddress(index, options.sources);
    while (NextRequest(options, random, issued, deadline, etag, request, answeredA)) {
        if (fd < 0) {
            fd = Connect(options, source);
            buffer.clear();
            if (fd < 0) {
                ++tally.refused;
                continue;
            }
        }
        auto start = Clock::now();
        std::optional<Response> response;
        if (SendAll(fd, request))
            response = ReadResponse(fd, buffer);
        if (!response) {
            ++tally.unknown;
            ::close(fd);
            fd = -1;
            continue;
        }
        Count(options, *response, answeredA, start, etag, tally);
        if (response->close) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd >= 0)
        ::close(fd);
}

double Percentile(std::vector<uint32_t>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return sorted[index] / 1000.0;
}

// One keep-alive connection that reconnects when it breaks; one request in flight.
class Connection
{
public:
    explicit Connection(Endpoint to) : m_To(std::move(to)) {}
    ~Connection()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Endpoint& To() const { return m_To; }
    std::optional<Response> Ask(const std::string& request, bool keepBody)
    {
        if (m_Fd < 0) {
            m_Fd = Connect(m_To);
            m_Buffer.clear();
            if (m_Fd < 0)
                return std::nullopt;
        }
        std::optional<Response> response;
        if (SendAll(m_Fd, request))
            response = ReadResponse(m_Fd, m_Buffer, keepBody);
        if (!response || response->close) {
            ::close(m_Fd);
            m_Fd = -1;
        }
        return response;
    }

private:
    Endpoint m_To;
    int m_Fd = -1;
    std::string m_Buffer;
};

// The votes_total a get_rounds body gives the follow run's round, or -1 when it is not listed.
int64_t FollowedCount(const std::string& body, const Options& options)
{
    const std::string item = "{\"L_ID\":\"" + options.pack + "-0\",\"R_ID\":\"R-0\",\"votes_total\":";
    size_t at = body.find(item);
    if (at == std::string::npos)
        return -1;
    int64_t count = -1;
    const char* begin = body.data() + at + item.size();
    std::from_chars(begin, body.data() + body.size(), count);
    return count;
}

// Votes for one round (PACK-0, R-0) on the instance of --url, one at a time; after each is
// acknowledged every --watch instance's get_rounds is asked (revalidated, every 2 ms) until it
// shows the vote. Only this run may vote on that round. Prints the delays from the
// acknowledgement to the vote showing on the slowest watched instance.
int Follow(const Options& options)
{
    Connection primary(Endpoint{options.host, options.port});
    std::vector<std::unique_ptr<Connection>> watched;
    for (const Endpoint& to : options.watch)
        watched.push_back(std::make_unique<Connection>(to));
    auto count = [&](Connection& at, std::string& etag, int64_t& last) {
        std::optional<Response> response = at.Ask(RoundsRequest(at.To().host, false, etag), true);
        if (response && response->status == 200) {
            etag = response->etag;
            last = std::max<int64_t>(FollowedCount(response->body, options), 0);
        }
        return last;
    };
    std::string primaryTag;
    int64_t base = 0;
    count(primary, primaryTag, base);
    std::vector<std::string> tags(watched.size());
    std::vector<int64_t> seen(watched.size(), 0);
    std::vector<uint32_t> delays;
    uint64_t acknowledged = 0, refused = 0, unknown = 0, late = 0;
    auto start = Clock::now();
    auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.duration));
    for (uint64_t i = 0; options.requests ? i < options.requests : Clock::now() < deadline; ++i) {
        std::optional<Response> vote = primary.Ask(VoteRequest(options, 0, (i & 1) != 0), false);
        if (!vote) {
            ++unknown;
            continue;
        }
        if (vote->status != 204) {
            ++refused;
            continue;
        }
        auto acked = Clock::now();
        int64_t expected = base + static_cast<int64_t>(++acknowledged);
        std::vector<bool> shown(watched.size(), false);
        size_t pending = watched.size();
        auto slowest = Clock::duration::zero();
        while (pending > 0) {
            for (size_t w = 0; w < watched.size(); ++w) {
                if (shown[w] || count(*watched[w], tags[w], seen[w]) < expected)
                    continue;
                shown[w] = true;
                --pending;
                slowest = std::max(slowest, Clock::now() - acked);
            }
            if (pending == 0)
                break;
            if (Clock::now() - acked > std::chrono::seconds(10)) {
                ++late;
                slowest = Clock::now() - acked;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        delays.push_back(
            static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(slowest).count()));
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(delays.begin(), delays.end());
    std::printf("mode=follow watched=%zu ok=%llu refused=%llu unknown=%llu late=%llu seconds=%.2f "
                "delay_p50=%.2fms delay_p99=%.2fms delay_max=%.2fms\n",
                watched.size(), static_cast<unsigned long long>(acknowledged),
                static_cast<unsigned long long>(refused), static_cast<unsigned long long>(unknown),
                static_cast<unsigned long long>(late), seconds, Percentile(delays, 0.50),
                Percentile(delays, 0.99), delays.empty() ? 0.0 : delays.back() / 1000.0);
    return refused == 0 && unknown == 0 && late == 0 ? 0 : 1;
}

const char* Usage()
{
    return "usage: dualmind-stats-load --url http://HOST:PORT [--mode vote|seed|rounds|follow] "
           "[--connections N]\n"
           "                           (--requests N | --duration SECONDS) [--rounds N] [--seed S] [--pack "
           "PREFIX]\n"
           "                           [--sources N] [--gzip] [--revalidate] [--watch http://HOST:PORT,...]\n"
           "\n"
           "  vote    POST update_round, each vote for a random one of --rounds rounds\n"
           "  seed    POST update_round, request i votes for round i (fills a database with rounds)\n"
           "  rounds  GET get_rounds; --gzip asks for gzip, --revalidate sends each connection's last\n"
           "          ETag in If-None-Match (a 304 counts as answered)\n"
           "  follow  votes, one at a time, for round R-0 of pack PREFIX-0 on --url; after each\n"
           "          is acknowledged, waits until every --watch instance's get_rounds shows it and\n"
           "          prints the delays (nothing else may vote on that round meanwhile)\n"
           "--sources N spreads the measured connections over N loopback addresses (127.5.x.y).\n"
           "--drip N and --idle N hold N connections open beside the measured ones, sending a request\n"
           "head one byte a second or nothing at all, from many loopback addresses.\n"
           "--loops N shares the connections among N threads that wait on their sockets together\n"
           "(default 0: a blocking thread per connection).\n"
           "Prints one line: the counts of acknowledged, refused and unknown requests, the rate, the\n"
           "latency percentiles, and for votes the acknowledged total and answers A.\n";
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    auto endpoint = [](std::string_view url, Endpoint& out) {
        if (!url.starts_with("http://"))
            return false;
        std::string_view rest = url.substr(7);
        rest = rest.substr(0, rest.find('/'));
        size_t colon = rest.rfind(':');
        out.host = std::string(rest.substr(0, colon));
        out.port = colon == std::string_view::npos ? "80" : std::string(rest.substr(colon + 1));
        return !out.host.empty();
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(Usage(), stdout);
            std::exit(0);
        }
        if (arg == "--gzip" || arg == "--revalidate") {
            (arg == "--gzip" ? options.gzip : options.revalidate) = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        std::string_view value = argv[++i];
        auto number = [&](auto& out) {
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
            return ec == std::errc() && end == value.data() + value.size();
        };
        if (arg == "--url") {
            Endpoint to;
            if (!endpoint(value, to))
                return false;
            options.host = to.host;
            options.port = to.port;
        } else if (arg == "--watch") {
            while (!value.empty()) {
                Endpoint to;
                if (!endpoint(value.substr(0, value.find(',')), to))
                    return false;
                options.watch.push_back(to);
                value.remove_prefix(std::min(value.size(), value.find(',') == std::string_view::npos
                                                               ? value.size()
                                                               : value.find(',') + 1));
            }
        } else if (arg == "--sources") {
            if (!number(options.sources))
                return false;
        } else if (arg == "--mode") {
            if (value == "vote")
                options.mode = Mode::Vote;
            else if (value == "seed")
                options.mode = Mode::Seed;
            else if (value == "rounds")
                options.mode = Mode::Rounds;
            else if (value == "follow")
                options.mode = Mode::Follow;
            else
                return false;
        } else if (arg == "--connections") {
            if (!number(options.connections) || options.connections < 1)
                return false;
        } else if (arg == "--requests") {
            if (!number(options.requests))
                return false;
        } else if (arg == "--duration") {
            options.duration = std::atof(std::string(value).c_str());
        } else if (arg == "--rounds") {
            if (!number(options.rounds) || options.rounds == 0)
                return false;
        } else if (arg == "--seed") {
            if (!number(options.seed))
                return false;
        } else if (arg == "--pack") {
            options.pack = std::string(value);
        } else if (arg == "--drip") {
            if (!number(options.drip))
                return false;
        } else if (arg == "--idle") {
            if (!number(options.idle))
                return false;
        } else if (arg == "--loops") {
            if (!number(options.loops) || options.loops < 0)
                return false;
        } else {
            return false;
        }
    }
    if (options.mode == Mode::Follow)
        return (options.requests > 0 || options.duration > 0) && !options.watch.empty();
    return options.requests > 0 || options.duration > 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(Usage(), stderr);
        return 2;
    }
    if (options.mode == Mode::Follow)
        return Follow(options);
    std::atomic<bool> hostileDone = false;
    std::thread hostile;
    if (options.drip + options.idle > 0) {
        hostile = std::thread(Hostile, std::cref(options), std::cref(hostileDone));
        // Give them a moment to connect before the measured clients start.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    int loops = std::min(options.loops, options.connections);
    std::vector<Tally> tallies(static_cast<size_t>(loops > 0 ? loops : options.connections));
    std::vector<std::thread> threads;
    std::atomic<uint64_t> issued = 0;
    auto start = Clock::now();
    g_RunStart = start;
    auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.duration));
    for (size_t i = 0; i < tallies.size(); ++i) {
        if (loops > 0)
            threads.emplace_back(Loop, std::cref(options), static_cast<int>(i), loops, std::ref(issued),
                                 deadline, std::ref(tallies[i]));
        else
            threads.emplace_back(Worker, std::cref(options), static_cast<int>(i), std::ref(issued), deadline,
                                 std::ref(tallies[i]));
    }
    for (auto& t : threads)
        t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    hostileDone = true;
    if (hostile.joinable())
        hostile.join();

    Tally total;
    for (Tally& t : tallies) {
        total.ok += t.ok;
        total.refused += t.refused;
        total.unknown += t.unknown;
        total.votesA += t.votesA;
        total.bytes += t.bytes;
        total.wireBytes += t.wireBytes;
        total.notModified += t.notModified;
        if (t.longestMicros >= total.longestMicros) {
            total.longestMicros = t.longestMicros;
            total.longestAt = t.longestAt;
        }
        total.latencyMicros.insert(total.latencyMicros.end(), t.latencyMicros.begin(), t.latencyMicros.end());
    }
    std::sort(total.latencyMicros.begin(), total.latencyMicros.end());
    const char* mode = options.mode == Mode::Rounds ? "rounds" : options.mode == Mode::Seed ? "seed" : "vote";
    std::printf(
        "mode=%s connections=%d ok=%llu refused=%llu unknown=%llu seconds=%.2f rate=%.0f/s "
        "p50=%.2fms p90=%.2fms p99=%.2fms max=%.2fms max_at=%.2fs body_bytes=%llu votes_a=%llu "
        "wire_bytes=%llu "
        "not_modified=%llu\n",
        mode, options.connections, static_cast<unsigned long long>(total.ok),
        static_cast<unsigned long long>(total.refused), static_cast<unsigned long long>(total.unknown),
        seconds, static_cast<double>(total.ok + total.refused) / seconds,
        Percentile(total.latencyMicros, 0.50), Percentile(total.latencyMicros, 0.90),
        Percentile(total.latencyMicros, 0.99),
        total.latencyMicros.empty() ? 0.0 : total.latencyMicros.back() / 1000.0, total.longestAt,
        static_cast<unsigned long long>(total.bytes), static_cast<unsigned long long>(total.votesA),
        static_cast<unsigned long long>(total.wireBytes), static_cast<unsigned long long>(total.notModified));
    return total.refused == 0 && total.unknown == 0 ? 0 : 1;
}
