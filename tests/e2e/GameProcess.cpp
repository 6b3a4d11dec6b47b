/*
 * Starts child programs for the end-to-end tests and collects what they print and how they end.
 * RunProcess feeds standard input, drains both output streams and waits for the exit; RunGame is a
 * thin layer over it. BackgroundProcess starts its child in the same way but returns while it
 * still runs, holding the process id and the output pipe until Stop releases them. Both kinds of
 * start build the child's environment with ChildEnvironment, and their pipes are close-on-exec, so
 * a child keeps only the ends placed on its standard streams.
 */
#include "tests/e2e/GameProcess.h"

#include "tests/support/LoopbackServer.h"
#include <algorithm>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

// A last line without a newline still counts, and a final newline adds no empty entry: "a\nb\n"
// gives two lines.
std::vector<std::string> ProcessResult::OutLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

namespace {

// The test's environment without the locale settings, which pick the game's language, plus the
// extra entries: a child runs in English whatever the language of the machine that runs the tests,
// unless the test sets a locale itself.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("LC_") || entry.starts_with("LANG=") || entry.starts_with("LANGUAGE="))
            continue;
        // An added variable replaces the test's own of the same name.
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& extra) {
            // The comparison includes the equals sign, so an added HOME= does not displace
            // HOMEPATH=. An entry without one replaces nothing but is still appended.
            const size_t eq = extra.find('=');
            return eq != std::string::npos &&
                   entry.substr(0, eq + 1) == std::string_view(extra).substr(0, eq + 1);
        });
        if (!replaced)
            env.emplace_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return env;
}

// Builds the null-terminated array that posix_spawn expects. The pointers borrow the strings' own
// buffers, so the vector must outlive the array and stay unchanged until the spawn is done.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const std::vector<std::string>& extraEnv)
{
    // Index 0 is the read end, 1 the write end. Without O_CLOEXEC the child would inherit the
    // write end of its own standard input and never see it end; the copies made by dup2 do not
    // carry the flag.
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    // The program is also argv[0]. posix_spawn does not search PATH, so it must be given as a
    // path.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = ChildEnvironment(extraEnv);
    std::vector<char*> envp = Pointers(envStore);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop the child's ends: while it held a write end of an output pipe, the
    // read loop below would never reach end of file.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // posix_spawn returns its error number rather than setting errno, hence strerror(rc).
    if (rc != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    // Input is written on its own thread because a child may fill its output pipe before it has
    // read everything; writing first and reading afterwards could leave both sides waiting.
    // Closing the descriptor is what tells the child its input has ended.
    std::thread feeder([fd = inPipe[1], input] {
        size_t done = 0;
        while (done < input.size()) {
            ssize_t n = write(fd, input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fd);
    });

    ProcessResult result;
    // Both streams are polled together so that a full error pipe cannot stall a child while only
    // its output is being read. There is no time limit: the loop lasts until every holder of the
    // write ends, including processes the child started, has closed them.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips entries with a negative descriptor, so a finished stream is left out
                // while the other goes on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    feeder.join();
    int status = 0;
    // Waiting comes after draining, since a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    // A child killed by a signal is reported as shells do it: SIGSEGV, 11, gives 139.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string RefusingServiceUrl()
{
    return "http://127.0.0.1:" + std::to_string(testing_support::LoopbackServer::UnusedPort());
}

ProcessResult RunGame(const std::string& script, const std::string& dataDir,
                      const std::vector<std::string>& options)
{
    std::vector<std::string> args{"--headless", "--script", "-", "--data-dir", dataDir};
    args.insert(args.end(), options.begin(), options.end());
    return RunProcess(DUALMIND_GAME, args, script);
}

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::string& readyMarker)
{
    int outPipe[2];
    if (pipe2(outPipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    // Nobody reads this child's standard error, so it is discarded rather than piped.
    int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, devNull, 2);
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = ChildEnvironment({});
    std::vector<char*> envp = Pointers(envStore);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(devNull);
    if (rc != 0) {
        close(outPipe[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    m_Pid = pid;
    m_Out = outPipe[0];
    std::string seen;
    char buffer[4096];
    pollfd fd{m_Out, POLLIN, 0};
    // Only silent polls of 100 ms count, so the limit is 10 s of silence in total; time spent
    // receiving output is not added.
    for (int waited = 0; waited < 10000;) {
        int ready = poll(&fd, 1, 100);
        if (ready == 0) {
            waited += 100;
            continue;
        }
        ssize_t n = read(m_Out, buffer, sizeof buffer);
        // End of file means the program ended or closed its output, so there is no point in
        // waiting longer.
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(n));
        // The whole text so far is searched, because the marker may be split between two reads.
        size_t at = seen.find(readyMarker);
        if (at != std::string::npos) {
            // Cuts out the line around the marker. For "boot\nready on 8080\n" and the marker
            // "ready", at is 5, begin 5 and end 18, which gives "ready on 8080".
            size_t begin = seen.rfind('\n', at);
            begin = begin == std::string::npos ? 0 : begin + 1;
            size_t end = seen.find('\n', at);
            // The rest of the line has not arrived yet; returning now would cut ReadyLine short.
            if (end == std::string::npos)
                continue;
            m_ReadyLine = seen.substr(begin, end - begin);
            return;
        }
    }
    // The destructor does not run when a constructor throws, so the child and the pipe must be
    // released here.
    Stop();
    throw std::runtime_error(program + " did not get ready; it printed: " + seen);
}

BackgroundProcess::~BackgroundProcess()
{
    Stop();
}

// The exit code is available from the first call only; later calls, the destructor's among them,
// find no process and return 0. The wait has no time limit, so the program must end on SIGTERM.
int BackgroundProcess::Stop()
{
    if (m_Pid <= 0)
        return 0;
    kill(m_Pid, SIGTERM);
    int status = 0;
    waitpid(m_Pid, &status, 0);
    // Once waited for, the id may be given to another process, so it must not be signalled again.
    m_Pid = -1;
    if (m_Out >= 0)
        close(m_Out);
    m_Out = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace e2e
