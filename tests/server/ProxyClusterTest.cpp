// Three service processes on one throw-away PostgreSQL behind Debian's nginx, configured with the
// sample file that the deployment notes describe.
#include "server/StatsServer.h"
#include "tests/server/support/ChildServer.h"
#include "tests/server/support/Files.h"
#include "tests/server/support/PostgresCluster.h"
#include "tests/server/support/RawClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace stats {
namespace {

using test::ReadFile;
using test::TempFolder;
using Totals = std::map<std::string, std::pair<int64_t, int64_t>>;

constexpr int Rounds = 16;

std::string RoundId(int i)
{
    return "R-" + std::to_string(i % Rounds);
}

// A port the system has just handed out; nginx binds it right after.
int FreePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// True when something listens on the port. The probe's own port comes from the same range as the
// one handed out for nginx, so while nothing listens yet a probe may be given that very port and
// connect to itself (a simultaneous open): that is no listener.
bool Accepts(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    bool listening = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
                     ntohs(local.sin_port) != port;
    ::close(fd);
    return listening;
}

// nginx in the foreground with its own prefix, as "nobody" when the tests run as root, on a port
// the system has just handed out (another, should something take that one first).
class Nginx
{
public:
    Nginx(const std::string& prefix, const std::vector<int>& upstreams) : m_Prefix(prefix)
    {
        if (::geteuid() == 0 && ::chown(prefix.c_str(), 65534, 65534) != 0)
            return;
        for (int attempt = 0; attempt < 5 && !m_Running; ++attempt) {
            m_Port = FreePort();
            Start(upstreams);
            if (m_Running ||
                ReadFile(m_Prefix + "/error.log").find("Address already in use") == std::string::npos)
                break;
        }
    }
    ~Nginx()
    {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGQUIT);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }
    bool Running() const { return m_Running; }
    int Port() const { return m_Port; }
    std::string Log() const
    {
        std::string why = m_Exit == 127   ? "nginx is not installed (scripts/install-deps.sh installs it)\n"
                          : m_Exit == 126 ? "could not switch to the user nobody\n"
                          : m_Exit >= 0   ? "nginx exited with status " + std::to_string(m_Exit) + "\n"
                          : m_Signal > 0  ? "nginx was ended by signal " + std::to_string(m_Signal) + "\n"
                          : m_Pid > 0
                              ? "nginx runs but port " + std::to_string(m_Port) +
                                    (m_AcceptedOnce ? " accepted a connection, then refused the next\n"
                                                    : " never accepted a connection\n")
                              : "";
        return why + ReadFile(m_Prefix + "/stderr.log") + ReadFile(m_Prefix + "/error.log");
    }

private:
    void Start(const std::vector<int>& upstreams)
    {
        std::string servers;
        for (int upstream : upstreams)
            servers += "server 127.0.0.1:" + std::to_string(upstream) + " max_fails=1 fail_timeout=30s; ";
        std::string conf = ReadFile(DUALMIND_NGINX_CONF);
        auto fill = [&conf](const std::string& name, const std::string& value) {
            for (size_t at; (at = conf.find(name)) != std::string::npos;)
                conf.replace(at, name.size(), value);
        };
        fill("@PREFIX@", m_Prefix);
        fill("@LISTEN@", "127.0.0.1:" + std::to_string(m_Port));
        fill("@UPSTREAMS@", servers);
        std::string confPath = test::WriteFile(m_Prefix + "/nginx.conf", conf);
        std::string errors = m_Prefix + "/stderr.log";
        std::string errorLog = m_Prefix + "/error.log";
        ::unlink(errorLog.c_str());
        m_Pid = ::fork();
        if (m_Pid == 0) {
            // The test's working folder may be closed to the unprivileged user; the prefix is not.
            if (::chdir(m_Prefix.c_str()) != 0)
                ::_exit(125);
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(126);
            std::freopen(errors.c_str(), "w", stderr);
            // Debian puts it in /usr/sbin, which an unprivileged PATH often leaves out.
            for (const char* program : {"nginx", "/usr/sbin/nginx"})
                ::execlp(program, "nginx", "-p", m_Prefix.c_str(), "-c", confPath.c_str(), "-e",
                         errorLog.c_str(), "-g", "daemon off;", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Started once it accepts; the deadline only bounds a broken start.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool accepted = false;
        while (!(accepted = Accepts(m_Port)) && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = -1;
                m_Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                m_Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                return;
            }
        }
        m_AcceptedOnce = accepted;
        m_Running = accepted && Accepts(m_Port);
    }

    std::string m_Prefix;
    int m_Port = 0;
    pid_t m_Pid = -1;
    bool m_Running = false;
    int m_Exit = -1;
    // What a start that failed without an exit status saw (for the failure's message).
    int m_Signal = 0;
    bool m_AcceptedOnce = false;
};

std::string Show(const Totals& totals)
{
    std::string out;
    for (const auto& [round, counts] : totals)
        out += round + "=" + std::to_string(counts.first) + "/" + std::to_string(counts.second) + " ";
    return out;
}

std::string VoteRequest(const std::string& roundId, bool answeredA)
{
    std::string body = "L_ID=L-e2e&R_ID=" + roundId + "&was_Answered_A=" + (answeredA ? "1" : "0");
    return "POST /service/dualmind/update_round.php HTTP/1.1\r\nHost: stats.test\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

Totals Served(int port)
{
    httplib::Client client("127.0.0.1", port);
    Totals totals;
    auto result = client.Get(GetRoundsPath);
    if (!result || result->status != 200)
        return {{"unreachable", {0, 0}}};
    // Held in a variable: a range-for over a member of a temporary would outlive the temporary.
    nlohmann::json body = nlohmann::json::parse(result->body);
    for (const auto& item : body.at("Items"))
        totals[item.at("R_ID")] = {item.at("votes_total"), item.at("votes_A")};
    return totals;
}

// What a set of clients was told: votes acknowledged, and votes sent without an answer that says
// either way (the instance died, nginx answered 502), per round.
struct Tally
{
    std::mutex mutex;
    Totals acknowledged;
    Totals unknown;
    std::atomic<int> acknowledgedCount = 0;
    std::atomic<int> refused = 0;
};

// A client casting `votes` votes through nginx from network 127.N.0.0/8's addresses 127.N.H.1,
// moving to the next H (a new connection, another player for nginx's balancing by address) every
// `perAddress` votes, and reconnecting when a connection ends.
void Cast(int port, int network, int votes, Tally& tally, int perAddress = 5)
{
    auto source = [&](int i) {
        return "127." + std::to_string(network) + "." + std::to_string(i / perAddress) + ".1";
    };
    auto client = std::make_unique<test::RawClient>(port, source(0));
    for (int i = 0; i < votes; ++i) {
        if (i > 0 && i % perAddress == 0)
            client = std::make_unique<test::RawClient>(port, source(i));
        std::string round = RoundId(i + network);
        bool a = (i + network) % 3 == 0;
        test::RawClient::Response response;
        if (client->Connected() && client->Send(VoteRequest(round, a)))
            response = client->Read();
        std::lock_guard lock(tally.mutex);
        if (response.status == 204) {
            tally.acknowledged[round].first += 1;
            tally.acknowledged[round].second += a ? 1 : 0;
            ++tally.acknowledgedCount;
        } else if (response.status == 429 || response.status == 404 || response.status == 400) {
            ++tally.refused; // answered and refused: changes nothing
        } else {
            tally.unknown[round].first += 1;
            tally.unknown[round].second += a ? 1 : 0;
        }
        if (response.status < 0 || response.headers["connection"] == "close")
            client = std::make_unique<test::RawClient>(port, source(i));
    }
}

void Add(Totals& into, const Totals& more)
{
    for (const auto& [round, counts] : more) {
        into[round].first += counts.first;
        into[round].second += counts.second;
    }
}

TEST(ProxyCluster, ThreeInstancesBehindNginxCountEveryVoteAndSurviveAKilledInstanceAndADatabaseRestart)
{
    test::PostgresCluster cluster;
    if (!cluster.Available())
        GTEST_SKIP() << cluster.Why();
    TempFolder folder;
    std::string catalogue = folder.File("catalogue");
    std::filesystem::create_directories(catalogue);
    std::vector<std::string> rounds;
    for (int i = 0; i < Rounds; ++i)
        rounds.push_back(RoundId(i));
    test::WriteCatalogue(catalogue, {{"L-e2e", rounds}});

    // The abuse limits stay at their defaults: every client below is a network of its own, named
    // by nginx in X-Forwarded-For.
    std::vector<std::unique_ptr<test::ChildServer>> instances;
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        std::string log = folder.File("instance" + std::to_string(i) + ".log");
        instances.push_back(std::make_unique<test::ChildServer>(
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", cluster.Uri(), "--catalogue",
                                     catalogue, "--trusted-proxy", "127.0.0.1"},
            log));
        ASSERT_GT(instances.back()->Port(), 0) << ReadFile(log);
        ports.push_back(instances.back()->Port());
    }
    // A folder of its own: the test's folder may be closed to the unprivileged user nginx runs as.
    char prefixName[] = "/tmp/dualmind-nginx-XXXXXX";
    ASSERT_NE(::mkdtemp(prefixName), nullptr);
    std::string prefix = prefixName;
    struct RemoveFolder
    {
        std::string path;
        ~RemoveFolder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removePrefix{prefix};
    Nginx nginx(prefix, ports);
    ASSERT_TRUE(nginx.Running()) << nginx.Log();
    int port = nginx.Port();

    // Every instance serves the same totals, and they are `expected` (within `unknown` above it).
    auto agree = [&](const std::vector<int>& at, const Totals& expected, const Totals& unknown) {
        Totals first = Served(at.front());
        for (int p : at) {
            if (Served(p) != first)
                return false;
        }
        for (int i = 0; i < Rounds; ++i) {
            auto want = expected.count(RoundId(i)) ? expected.at(RoundId(i)) : std::pair<int64_t, int64_t>{};
            auto extra = unknown.count(RoundId(i)) ? unknown.at(RoundId(i)) : std::pair<int64_t, int64_t>{};
            auto got = first.count(RoundId(i)) ? first.at(RoundId(i)) : std::pair<int64_t, int64_t>{};
            if (got.first < want.first || got.first > want.first + extra.first || got.second < want.second ||
                got.second > want.second + extra.second)
                return false;
        }
        return true;
    };
    auto waitForAgreement = [&](const std::vector<int>& at, const Totals& expected, const Totals& unknown) {
        auto start = std::chrono::steady_clock::now();
        // The deadline only bounds a broken feed; the instances agree within a second.
        while (!agree(at, expected, unknown) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        }
        return agree(at, expected, unknown);
    };

    // Votes spread over the three by nginx (each client address is one instance's, and there are
    // enough of them for every instance to get some): every one acknowledged, the totals exact
    // everywhere.
    Tally first;
    {
        std::vector<std::thread> clients;
        for (int c = 0; c < 8; ++c)
            clients.emplace_back([&, c] { Cast(port, 1 + c, 60, first); });
        for (auto& t : clients)
            t.join();
    }
    ASSERT_EQ(first.acknowledgedCount.load(), 8 * 60) << first.refused.load() << " refused\n" << nginx.Log();
    EXPECT_TRUE(waitForAgreement(ports, first.acknowledged, {}))
        << "totals differ between instances or from the votes acknowledged\nacknowledged "
        << Show(first.acknowledged) << "\nserved " << Show(Served(ports[0])) << "\n       "
        << Show(Served(ports[1])) << "\n       " << Show(Served(ports[2]));
    EXPECT_EQ(Served(port), Served(ports[0])) << "through nginx";

    // nginx sends each client address to one instance, so a client's allowance is counted once,
    // not once per instance: of 360 votes from one address on 16 rounds, the 120 of the minute's
    // allowance (and what refills while they are sent) are taken, never more than the 160 the
    // per-round limit would let one instance take, where three instances would take all 360.
    Tally limited;
    Cast(port, 150, 360, limited, 360);
    EXPECT_GE(limited.acknowledgedCount.load(), 120);
    EXPECT_LE(limited.acknowledgedCount.load(), 160)
        << "the client's limits were counted by several instances";
    EXPECT_EQ(limited.acknowledgedCount.load() + limited.refused.load(), 360) << nginx.Log();
    Totals acknowledged = first.acknowledged;
    Add(acknowledged, limited.acknowledged);
    EXPECT_TRUE(waitForAgreement(ports, acknowledged, {}));

    // And a client that revalidates its world votes asks the instance that gave it the ETag: the
    // same body is not sent again.
    {
        test::RawClient reader(port, "127.151.0.1");
        std::string get = std::string("GET ") + GetRoundsPath +
                          " HTTP/1.1\r\nHost: stats.test\r\nAccept-Encoding: gzip\r\n";
        ASSERT_TRUE(reader.Send(get + "\r\n"));
        test::RawClient::Response whole = reader.Read();
        ASSERT_EQ(whole.status, 200);
        EXPECT_EQ(whole.headers["content-encoding"], "gzip");
        ASSERT_FALSE(whole.headers["etag"].empty());
        test::RawClient again(port, "127.151.0.1");
        ASSERT_TRUE(again.Send(get + "If-None-Match: " + whole.headers["etag"] + "\r\n\r\n"));
        EXPECT_EQ(again.Read().status, 304);
    }

    // One instance killed while votes go on: nothing acknowledged is lost.
    Tally second;
    {
        std::vector<std::thread> clients;
        std::atomic<int> finished = 0;
        for (int c = 0; c < 8; ++c)
            clients.emplace_back([&, c] {
                Cast(port, 20 + c, 100, second);
                ++finished;
            });
        while (second.acknowledgedCount.load() < 200 && finished.load() < 8) {
        }
        instances[1]->Signal(SIGKILL);
        for (auto& t : clients)
            t.join();
    }
    instances[1]->Wait();
    Add(acknowledged, second.acknowledged);
    EXPECT_GT(second.acknowledgedCount.load(), 400) << "the other two went on serving";
    std::vector<int> survivors = {ports[0], ports[2]};
    EXPECT_TRUE(waitForAgreement(survivors, acknowledged, second.unknown))
        << "an acknowledged vote is missing, or the surviving instances disagree";
    EXPECT_EQ(Served(port), Served(ports[0])) << "through nginx";

    // The database stopped: every write is refused, none acknowledged; reads go on from the
    // snapshots. Started again, the instances reconnect by themselves.
    ASSERT_TRUE(cluster.Stop());
    Tally down;
    Cast(port, 40, 10, down);
    EXPECT_EQ(down.acknowledgedCount.load(), 0);
    EXPECT_EQ(Served(port).count("unreachable"), 0u) << "reads stop while the database is down";
    ASSERT_TRUE(cluster.Start());
    Tally after;
    // Reconnection waits out a pause that grows to at most 5 s; the deadline bounds a broken one.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int network = 41; after.acknowledgedCount.load() < 20 && std::chrono::steady_clock::now() < deadline;
         network = 41 + (network - 40) % 100)
        Cast(port, network, 1, after);
    EXPECT_GE(after.acknowledgedCount.load(), 20) << "the instances did not recover";
    Totals unknown = second.unknown;
    for (auto* tally : {&down, &after}) {
        Add(acknowledged, tally->acknowledged);
        Add(unknown, tally->unknown);
    }
    EXPECT_TRUE(waitForAgreement(survivors, acknowledged, unknown))
        << "after the database restart an acknowledged vote is missing, or the instances disagree";
}

} // namespace
} // namespace stats
