#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel
{
    Info,
    Warning,
    Error
};

// The engine log. Lines go to every sink; by default that is standard error, and a log file once
// one is opened. Thread-safe.
class Log
{
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    using Sink = std::function<void(LogLevel, const std::string&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    static void SetStderrEnabled(bool enabled);
    // Appends to this file from now on (created if missing); false when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
};

// Captures the log lines written while it exists; tests read them back. Standard error stays quiet
// meanwhile unless it is asked to stay on.
class LogCapture
{
public:
    struct Line
    {
        LogLevel level;
        std::string text;
    };

    explicit LogCapture(bool keepStderr = false);
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    std::vector<std::string> All() const;
    int Count(LogLevel level) const;
    // Number of lines containing the text.
    int CountContaining(std::string_view text) const;
    void Clear();

private:
    int m_Sink = 0;
    bool m_PreviousStderr = true;
    struct Store;
    std::shared_ptr<Store> m_Store;
};

} // namespace engine
