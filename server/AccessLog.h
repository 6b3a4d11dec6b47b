#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace stats {

// Formats one line per request:
//   2025-03-01T12:00:00.123Z 127.0.0.1 POST /service/dualmind/update_round.php 200 3 0.41ms
// (time in UTC, client address, method, path, status, body bytes, time spent serving). Bytes
// outside printable ASCII, spaces and backslashes in the method and path are written as \xHH, so a
// crafted path cannot forge or split lines.
class AccessLog
{
public:
    using Sink = std::function<void(std::string_view line)>;

    // The default sink: standard error. Each thread gathers its lines and writes them whole, so
    // lines from many threads never mix; the gathered lines go out with FlushThread (the HTTP
    // front calls it once a burst of requests is answered), at 16 KiB, and when the thread ends.
    static Sink StandardError();
    static void FlushThread();

    explicit AccessLog(Sink sink) : m_Sink(std::move(sink)) {}

    void Write(std::string_view client, std::string_view method, std::string_view path, int status,
               size_t bytes, std::optional<std::chrono::nanoseconds> elapsed) const;

    static std::string Escape(std::string_view text);

private:
    Sink m_Sink;
};

} // namespace stats
