/*
 * Builds one log line per request and hands it to a sink; the standard error sink gathers lines
 * until a flush, the size limit or the thread's end writes them out. The line buffer, the cached
 * time stamp and the gathered text are all thread-local, so formatting and gathering need no lock.
 */
#include "server/AccessLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace stats {

namespace {

void WriteAll(const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    // write may take only part of the text, so the loop goes on from where it stopped; on an error
    // or a zero result the rest is dropped.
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
        // Tested after the newline is added, so the text handed to a flush ends with a whole line.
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

namespace {

bool NeedsEscape(char c)
{
    // Plain char may be signed, which would make bytes from 0x80 up negative and the comparisons
    // wrong. The backslash is escaped as well, so one in escaped text can only start an escape.
    auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte >= 0x7F || c == '\\';
}

void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        if (NeedsEscape(c)) {
            constexpr char Hex[] = "0123456789ABCDEF";
            auto byte = static_cast<unsigned char>(c);
            out.append("\\x").push_back(Hex[byte >> 4]);
            out.push_back(Hex[byte & 15]);
        } else {
            out.push_back(c);
        }
    }
}

void AppendNumber(std::string& out, uint64_t value, int minDigits = 1)
{
    // Digits are produced lowest first and then copied backwards; 24 places hold the 20 digits of
    // the largest 64-bit value. With minDigits 3, 7 becomes 007.
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n < minDigits)
        digits[n++] = '0';
    while (n > 0)
        out.push_back(digits[--n]);
}

// The time stamp up to the second changes once a second; it is formatted only then, per thread.
struct StampCache
{
    std::time_t second = -1;
    char text[80] = {};
};
thread_local StampCache t_Stamp;
thread_local std::string t_Line;

} // namespace

std::string AccessLog::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

void AccessLog::Write(std::string_view client, std::string_view method, std::string_view path, int status,
                      size_t bytes, std::optional<std::chrono::nanoseconds> elapsed) const
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    if (seconds != t_Stamp.second) {
        std::tm tm{};
        gmtime_r(&seconds, &tm);
        std::snprintf(t_Stamp.text, sizeof t_Stamp.text, "%04d-%02d-%02dT%02d:%02d:%02d.", tm.tm_year + 1900,
                      tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        t_Stamp.second = seconds;
    }

    // Formatted by hand into a buffer each thread keeps: this runs once per request.
    std::string& line = t_Line;
    line.clear();
    line.append(t_Stamp.text);
    AppendNumber(line, static_cast<uint64_t>(millis), 3);
    line.append("Z ");
    line.append(client.empty() ? std::string_view("-") : client).push_back(' ');
    if (method.empty())
        line.push_back('-');
    else
        AppendEscaped(line, method);
    line.push_back(' ');
    if (path.empty())
        line.push_back('-');
    else
        AppendEscaped(line, path);
    line.push_back(' ');
    // A negative status is shown as 0; cast directly, it would turn into a huge number.
    AppendNumber(line, static_cast<uint64_t>(status < 0 ? 0 : status));
    line.push_back(' ');
    AppendNumber(line, bytes);
    line.push_back(' ');
    if (elapsed) {
        // Milliseconds with two decimals, rounded.
        auto hundredths = static_cast<uint64_t>(std::max<int64_t>(0, (elapsed->count() + 5000) / 10000));
        // 415000 ns makes 42 hundredths, shown as 0.42ms, while 414999 ns gives 0.41ms. The
        // two-digit minimum keeps 1.05 from reading as 1.5.
        AppendNumber(line, hundredths / 100);
        line.push_back('.');
        AppendNumber(line, hundredths % 100, 2);
        line.append("ms");
    } else {
        line.push_back('-');
    }
    // The view points into t_Line, which the next Write on this thread overwrites, so a sink that
    // keeps the text has to copy it.
    m_Sink(line);
}

} // namespace stats
