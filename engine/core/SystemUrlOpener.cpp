/*
 * Starts the opener program as a child process with its output discarded. Spawn does the work for
 * both ways of opening: Open leaves the waiting to a detached thread, OpenAndWait blocks for the
 * exit status.
 */
#include "engine/core/SystemUrlOpener.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

// POSIX leaves this declaration to the program; the child gets our environment through it.
extern char** environ;

namespace engine {

namespace {
std::string& ProgramStorage()
{
    static std::string program = "xdg-open";
    return program;
}
} // namespace

void SystemUrlOpener::SetProgram(std::string program)
{
    ProgramStorage() = std::move(program);
}

const std::string& SystemUrlOpener::Program()
{
    return ProgramStorage();
}

std::vector<std::string> SystemUrlOpener::Command(const std::string& url)
{
    return {Program(), url};
}

int SystemUrlOpener::Spawn(const std::string& url)
{
    std::vector<std::string> command = Command(url);
    std::vector<char*> argv;
    // The pointers lead into the strings of command, which therefore has to outlive the spawn
    // call. The null added below ends the vector.
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The opener's own output is not ours to show.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Returns the error number instead of setting errno, so the message is built from error.
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Log::Warning("Cannot start '" + command[0] + "' to open the address: " + std::strerror(error));
        return -1;
    }
    return static_cast<int>(pid);
}

namespace {
int Wait(pid_t pid)
{
    int status = 0;
    // A signal can interrupt the wait; only another error gives up.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // An exit with 3 gives 3, while a child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

bool SystemUrlOpener::Open(const std::string& url)
{
    // Success means that the program started, not that it opened the address; its exit status is
    // dropped.
    int pid = Spawn(url);
    if (pid < 0)
        return false;
    // The opener may take a while to hand the address over; waiting here would hold up the frame.
    std::thread([pid] { Wait(static_cast<pid_t>(pid)); }).detach();
    return true;
}

int SystemUrlOpener::OpenAndWait(const std::string& url)
{
    int pid = Spawn(url);
    return pid < 0 ? -1 : Wait(static_cast<pid_t>(pid));
}

void SystemUrlOpener::Install()
{
    Application::SetUrlOpener([](const std::string& url) { Open(url); });
}

} // namespace engine
