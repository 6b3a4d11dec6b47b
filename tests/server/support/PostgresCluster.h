#pragma once

#include <string>

namespace stats::test {

// A throw-away PostgreSQL cluster for one test program: initdb into a temporary folder, the
// server listening only on a Unix socket in that folder (no TCP port at all), stopped and removed
// at the end. The server refuses to run as root, so under root every command runs as the
// unprivileged user "nobody". Not available (with the reason) when Debian's server binaries are
// not installed.
class PostgresCluster
{
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Available() const { return m_Why.empty(); }
    const std::string& Why() const { return m_Why; }
    // A connection URI for `database` (created on first use with CreateDatabase).
    std::string Uri(const std::string& database = "postgres") const;
    bool CreateDatabase(const std::string& name);
    // Stops the server at once (as a crash would) and starts it again.
    bool Stop();
    bool Start();

private:
    int Run(const std::string& program, const std::string& arguments);

    std::string m_Bin;
    std::string m_Folder;
    std::string m_Why;
};

} // namespace stats::test
