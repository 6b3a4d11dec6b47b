#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace stats::test {

// The built dualmind-stats binary as a child process, for what only a real process shows: the
// start-up line, signals, being killed.
class ChildServer
{
public:
    // Runs the binary with `args` and returns once it has printed "listening on ADDR:PORT" (or
    // has exited; then Port() is 0). Standard error goes to `stderrPath`.
    ChildServer(const std::vector<std::string>& args, const std::string& stderrPath);
    ~ChildServer();
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;

    int Port() const { return m_Port; }
    const std::string& ListeningLine() const { return m_Line; }
    void Signal(int signal) const;
    // Waits for the child to end; its wait status.
    int Wait();

    // Runs the binary to its end and returns its exit code, with its standard output in `out`.
    static int RunToEnd(const std::vector<std::string>& args, std::string& out, const std::string& stderrPath);

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
    std::string m_Line;
    bool m_Waited = false;
};

std::string ReadFile(const std::string& path);

} // namespace stats::test
