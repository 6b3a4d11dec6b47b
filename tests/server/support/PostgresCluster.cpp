/*
 * Sets up a private PostgreSQL server in a temporary folder for the tests and removes it
 * afterwards. The constructor finds the installed programs, creates the folder, initialises the
 * data and starts the server; a step that fails leaves its reason in m_Why and ends the setup. The
 * server programs go through Run, which gives up root first, while CreateDatabase talks to the
 * running server through libpq.
 */
#include "tests/server/support/PostgresCluster.h"

#include <libpq-fe.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace stats::test {

namespace {

// PostgreSQL refuses to run as root, so these IDs are used when the tests themselves run as root.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// Quotes for the shell that Run starts; the text must not contain a single quote itself.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

PostgresCluster::PostgresCluster()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    std::error_code ec;
    // With an error code a missing directory gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        if (fs::exists(entry.path() / "bin" / "initdb"))
            found.push_back(entry.path() / "bin");
    }
    if (found.empty()) {
        m_Why = "PostgreSQL's server is not installed (scripts/install-deps.sh installs it)";
        return;
    }
    // Paths sort as text, so with versions 15 and 16 installed the last entry is 16.
    std::sort(found.begin(), found.end());
    m_Bin = found.back().string();
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char folder[] = "/tmp/dualmind-pg-XXXXXX";
    if (!::mkdtemp(folder)) {
        m_Why = "cannot make a temporary folder";
        return;
    }
    m_Folder = folder;
    // mkdtemp gives access to the owner alone, so the unprivileged user must own the folder to
    // work in it.
    if (::geteuid() == 0 && ::chown(folder, Nobody, NoGroup) != 0) {
        m_Why = "cannot hand the cluster's folder to nobody";
        return;
    }
    if (Run("initdb", "-D " + m_Folder + "/data -U dualmind -A trust --no-sync -E UTF8 --locale=C") != 0) {
        m_Why = "initdb failed (see " + m_Folder + "/initdb.log)";
        return;
    }
    if (!Start())
        m_Why = "the server did not start (see " + m_Folder + "/server.log)";
}

PostgresCluster::~PostgresCluster()
{
    // An empty folder name means that setup ended before anything was created or started.
    if (!m_Folder.empty()) {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }
}

int PostgresCluster::Run(const std::string& program, const std::string& arguments)
{
    std::string log = m_Folder + "/" + program + ".log";
    std::string command = m_Bin + "/" + program + " " + arguments + " >>" + log + " 2>&1";
    pid_t pid = ::fork();
    if (pid == 0) {
        // The test's working folder may be closed to the unprivileged user; the cluster's is not.
        if (::chdir(m_Folder.c_str()) != 0)
            ::_exit(125);
        if (::geteuid() == 0) {
            // The order matters: once the user ID is given up, the process may no longer change
            // its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0)
                ::_exit(126);
        }
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    // A program ended by a signal gives -1, the same as a failed fork or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PostgresCluster::Start()
{
    // No TCP at all: the socket lives in the cluster's folder, so no port is ever shared.
    return Run("pg_ctl", "-D " + m_Folder + "/data -l " + m_Folder + "/server.log -w -t 60 -o " +
                             Quoted("-c listen_addresses= -k " + m_Folder + " -c fsync=off") + " start") == 0;
}

bool PostgresCluster::Stop()
{
    // Immediate mode skips the orderly shutdown, so a later Start goes through crash recovery.
    return Run("pg_ctl", "-D " + m_Folder + "/data -m immediate -w stop") == 0;
}

std::string PostgresCluster::Uri(const std::string& database) const
{
    std::string host;
    // Slashes must be encoded in the URI: /tmp/x becomes %2Ftmp%2Fx. libpq takes a host that
    // begins with a slash as the folder of the socket.
    for (char c : m_Folder)
        host += c == '/' ? std::string("%2F") : std::string(1, c);
    return "postgresql://dualmind@/" + database + "?host=" + host;
}

bool PostgresCluster::CreateDatabase(const std::string& name)
{
    PGconn* conn = PQconnectdb(Uri().c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(conn, ("CREATE DATABASE \"" + name + "\"").c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    // The connection object has to be freed even when connecting failed.
    PQfinish(conn);
    return ok;
}

} // namespace stats::test
