#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace stats::test {

// The built dualmind-stats binary as a child process, for what only a real process shows (the
// start-up line, signals, being killed) and for tests that run the game against a real service:
//
//   ChildServer service({"--listen", "127.0.0.1:0", "--db", folder.File("stats.db")},
//   folder.File("stats.log")); ASSERT_GT(service.Port(), 0) << ReadFile(folder.File("stats.log"));
//   ... point the game at service.Url() ...
//   EXPECT_EQ(service.Stop(), 0);   // SIGTERM: queued votes are committed, exit code 0
//
// A child still running when the object goes is killed.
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
    // The child's process ID (for what only /proc shows: its memory, its descriptors).
    pid_t Pid() const { return m_Pid; }
    // "http://127.0.0.1:PORT", the base address clients are given.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
    const std::string& ListeningLine() const { return m_Line; }
    void Signal(int signal) const;
    // Waits for the child to end; its wait status.
    int Wait();
    // Asks the service to stop (SIGTERM) and waits for it: its exit code, or 128 + the signal that
    // ended it.
    int Stop();

    // Runs the binary to its end and returns its exit code, with its standard output in `out`.
    static int RunToEnd(const std::vector<std::string>& args, std::string& out,
                        const std::string& stderrPath);

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
    std::string m_Line;
    bool m_Waited = false;
};

} // namespace stats::test
