#include "server/AccessLog.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace stats {

namespace {

void WriteAll(const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// One write per burst instead of one per request: the write is a good part of what a vote costs.
struct Pending
{
    std::string text;
    ~Pending()
    {
        if (!text.empty())
            WriteAll(text);
    }
};
thread_local Pending t_Pending;

} // namespace

AccessLog::Sink AccessLog::StandardError()
{
    return [](std::string_view line) {
        t_Pending.text.append(line).push_back('\n');
        if (t_Pending.text.size() >= 16 * 1024)
            FlushThread();
    };
}

void AccessLog::FlushThread()
{
    if (t_Pending.text.empty())
        return;
    WriteAll(t_Pending.text);
    t_Pending.text.clear();
}

std::string AccessLog::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '\\') {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", byte);
            out.append(buf);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void AccessLog::Write(std::string_view client, std::string_view method, std::string_view path, int status,
                      size_t bytes, std::optional<std::chrono::nanoseconds> elapsed) const
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    char took[32] = "-";
    if (elapsed)
        std::snprintf(took, sizeof took, "%.2fms", duration<double, std::milli>(*elapsed).count());

    std::string line;
    line.reserve(96 + path.size());
    line.append(stamp).append(" ");
    line.append(client.empty() ? std::string_view("-") : client).append(" ");
    line.append(method.empty() ? std::string("-") : Escape(method)).append(" ");
    line.append(path.empty() ? std::string("-") : Escape(path)).append(" ");
    line.append(std::to_string(status)).append(" ");
    line.append(std::to_string(bytes)).append(" ");
    line.append(took);
    m_Sink(line);
}

} // namespace stats
