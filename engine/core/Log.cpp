/*
 * Writes each log line to standard error, to an optional file and to registered sinks, all held in
 * one process-wide state behind a mutex. Log::Write() does the built-in outputs under that lock,
 * then calls copies of the sinks after releasing it. LogCapture is built on top: it registers a
 * sink that stores lines in memory, and its query methods work on copies of what was stored.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>

namespace engine {

namespace {
// The mutex guards every other field here, so each access takes it first.
struct LogState
{
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    // Ids count up and are not reused after RemoveSink(), so an old id cannot remove a newer sink.
    int nextId = 1;
    bool stderrEnabled = true;
    std::ofstream file;
};

LogState& State()
{
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

// UTC time such as 2024-01-31T08:05:09Z. gmtime_r fills the caller's own struct, where gmtime
// would share a static one between threads.
std::string Timestamp()
{
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
} // namespace

void Log::Info(std::string_view text)
{
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text)
{
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text)
{
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text)
{
    auto& s = State();
    std::string line(text);
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.stderrEnabled)
            std::cerr << "[" << LevelName(level) << "] " << line << '\n';
        if (s.file.is_open()) {
            s.file << Timestamp() << " [" << LevelName(level) << "] " << line << '\n';
            // Flushed after each line, so that what was logged before a crash is already out of
            // the stream's buffer.
            s.file.flush();
        }
        // Copies keep this call independent of later changes to the map; a sink removed by another
        // thread meanwhile may still get this line.
        for (auto& [id, sink] : s.sinks)
            sinks.push_back(sink);
    }
    // Outside the lock, so that a sink may log.
    for (auto& sink : sinks)
        sink(level, line);
}

int Log::AddSink(Sink sink)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetStderrEnabled(bool enabled)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

bool Log::OpenFile(const std::string& path)
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Opening a stream that is already open fails, so the previous file is closed first.
    if (s.file.is_open())
        s.file.close();
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::CloseFile()
{
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

// Owned jointly by the capture and its sink, so a Write() still holding a copy of the sink can
// finish after the capture is destroyed.
struct LogCapture::Store
{
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture(bool keepStderr) : m_Store(std::make_shared<Store>())
{
    {
        // This scope must end before AddSink() below, which locks the same non-recursive mutex.
        auto& s = State();
        std::lock_guard lock(s.mutex);
        m_PreviousStderr = s.stderrEnabled;
        if (!keepStderr)
            s.stderrEnabled = false;
    }
    auto store = m_Store;
    m_Sink = Log::AddSink([store](LogLevel level, const std::string& text) {
        std::lock_guard lock(store->mutex);
        store->lines.push_back({level, text});
    });
}

LogCapture::~LogCapture()
{
    Log::RemoveSink(m_Sink);
    // Puts back the setting found at construction, so nested captures have to end in reverse order
    // of creation.
    Log::SetStderrEnabled(m_PreviousStderr);
}

std::vector<LogCapture::Line> LogCapture::Lines() const
{
    std::lock_guard lock(m_Store->mutex);
    return m_Store->lines;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const
{
    std::vector<std::string> out;
    for (auto& l : Lines())
        if (l.level == level)
            out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::All() const
{
    std::vector<std::string> out;
    for (auto& l : Lines())
        out.push_back(l.text);
    return out;
}

int LogCapture::Count(LogLevel level) const
{
    return static_cast<int>(Texts(level).size());
}

int LogCapture::CountContaining(std::string_view text) const
{
    // Counts lines, not occurrences: a line holding the text twice adds one, and an empty text
    // matches every line.
    int n = 0;
    for (auto& l : Lines())
        if (l.text.find(text) != std::string::npos)
            ++n;
    return n;
}

void LogCapture::Clear()
{
    std::lock_guard lock(m_Store->mutex);
    m_Store->lines.clear();
}

} // namespace engine
