/*
 * Runs the service binary as a child process and follows it through its standard output and its
 * wait status. Spawn and ReadLine serve both uses: the constructor reads until the line with the
 * port and leaves the child running, while RunToEnd reads to the end of the output and then
 * collects the exit code. For a running child, m_Waited records that it has been reaped, after
 * which its pid must no longer be signalled.
 */
#include "tests/server/support/ChildServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace stats::test {

namespace {

// Starts the binary with its standard output on a pipe; returns the pid and the pipe's read end.
pid_t Spawn(const std::vector<std::string>& args, const std::string& stderrPath, int& readEnd)
{
    std::vector<std::string> all = {DUALMIND_STATS_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers refer into `all`, so that vector must be complete first. Building the array
    // before the fork also keeps memory allocation out of the child.
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps these descriptors out of other programs started meanwhile; a stray copy
    // of the write end would hold back the end of output. The copies made by dup2 do not inherit
    // the flag, so the child keeps its output.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err < 0)
        throw std::runtime_error("cannot open " + stderrPath);
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    ::close(err);
    readEnd = fds[0];
    return pid;
}

// Reads one line; false at the end of the output. The wait is bounded only as a safety net.
bool ReadLine(int fd, std::string& line)
{
    line.clear();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The limit of 60 seconds applies to each byte, not to the whole line.
        if (::poll(&p, 1, 60000) <= 0)
            return false;
        char c;
        ssize_t n = ::read(fd, &c, 1);
        // A last line without a newline still counts: "abc" at the end of the output returns true,
        // and the next call returns false.
        if (n <= 0)
            return !line.empty();
        if (c == '\n')
            return true;
        line.push_back(c);
    }
}

} // namespace

ChildServer::ChildServer(const std::vector<std::string>& args, const std::string& stderrPath)
{
    int out = -1;
    m_Pid = Spawn(args, stderrPath, out);
    std::string line;
    while (ReadLine(out, line)) {
        const std::string prefix = "listening on ";
        if (line.rfind(prefix, 0) == 0) {
            m_Line = line;
            m_Port = std::stoi(line.substr(line.rfind(':') + 1));
            break;
        }
    }
    ::close(out);
}

ChildServer::~ChildServer()
{
    if (!m_Waited) {
        ::kill(m_Pid, SIGKILL);
        Wait();
    }
}

void ChildServer::Signal(int signal) const
{
    // Once reaped, the pid may belong to another process.
    if (!m_Waited)
        ::kill(m_Pid, signal);
}

int ChildServer::Wait()
{
    int status = 0;
    // A signal handled in this process can interrupt the wait, which is then simply repeated.
    while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_Waited = true;
    return status;
}

int ChildServer::Stop()
{
    if (m_Waited)
        return -1;
    Signal(SIGTERM);
    int status = Wait();
    // A child ended by SIGKILL, signal 9, gives 137, as a shell would report it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ChildServer::RunToEnd(const std::vector<std::string>& args, std::string& out,
                          const std::string& stderrPath)
{
    int fd = -1;
    pid_t pid = Spawn(args, stderrPath, fd);
    out.clear();
    std::string line;
    // The output is drained before waiting, because a child blocked on a full pipe would never
    // exit.
    while (ReadLine(fd, line))
        out += line + "\n";
    ::close(fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace stats::test
