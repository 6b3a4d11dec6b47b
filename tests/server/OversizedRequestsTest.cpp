#include "server/StatsServer.h"
#include "tests/server/support/ChildServer.h"
#include "tests/server/support/Files.h"
#include "tests/server/support/RawClient.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define DUALMIND_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUALMIND_TEST_ASAN 1
#endif
#endif

namespace stats {
namespace {

using test::ChildServer;
using test::RawClient;
using testing_support::Deadline;

// Resident memory of a process, in KiB.
long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Open sockets of a process: its listening socket, and one per connection it still holds.
size_t Sockets(pid_t pid)
{
    size_t sockets = 0;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code gone;
        if (std::filesystem::read_symlink(entry.path(), gone).string().rfind("socket:", 0) == 0)
            ++sockets;
    }
    return sockets;
}

// Waits, bounded, until the child holds no connection any more.
bool OnlyListening(pid_t pid)
{
    Deadline deadline;
    while (Sockets(pid) > 1) {
        if (deadline.Passed())
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The sanitizer build holds memory back on purpose: freed blocks in quarantine (to catch use after
// free) and, for stack checks, a stack of frames per thread that only grows. For this one child
// both are off, so what is measured is what the service itself keeps.
class AllocatorThatGivesBack
{
public:
    AllocatorThatGivesBack()
    {
#ifdef DUALMIND_TEST_ASAN
        const char* before = std::getenv("ASAN_OPTIONS");
        m_Had = before != nullptr;
        m_Before = before ? before : "";
        std::string now = m_Before + (m_Before.empty() ? "" : ":") +
                          "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:"
                          "allocator_release_to_os_interval_ms=0:detect_stack_use_after_return=0";
        ::setenv("ASAN_OPTIONS", now.c_str(), 1);
#endif
    }
    ~AllocatorThatGivesBack()
    {
#ifdef DUALMIND_TEST_ASAN
        if (m_Had)
            ::setenv("ASAN_OPTIONS", m_Before.c_str(), 1);
        else
            ::unsetenv("ASAN_OPTIONS");
#endif
    }

private:
    bool m_Had = false;
    std::string m_Before;
};

// An oversized request sent in two parts: the first stays within every limit, so that the
// service holds what it has read of all of them at once; the second crosses the limit.
struct OversizedCase
{
    const char* what;
    std::string first;
    std::string second;
    int status;
};

std::vector<OversizedCase> Cases()
{
    const std::string voteHead = "POST /service/dualmind/update_round.php HTTP/1.1\r\nHost: x\r\n"
                                 "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string bigHead = "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: ";
    // Chunks of 64 KiB: each within the body limit, fifteen of them just under it, two more over.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    std::string almostMegabyte;
    for (int i = 0; i < 15; ++i)
        almostMegabyte += chunk;
    std::string manyFields = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 60; ++i)
        manyFields += "X-" + std::to_string(i) + ": y\r\n";
    return {
        {"a head that never ends", bigHead + std::string(15 * 1024, 'y'), std::string(2 * 1024 * 1024, 'y'),
         431},
        {"a chunked body over 1 MiB", voteHead + "Transfer-Encoding: chunked\r\n\r\n" + almostMegabyte,
         chunk + chunk + "0\r\n\r\n", 413},
        {"too many header fields", manyFields, "X-a: 1\r\nX-b: 2\r\nX-c: 3\r\nX-d: 4\r\nX-e: 5\r\n\r\n", 431},
        {"a declared length over 1 MiB", voteHead + "Content-Length: 1048577\r\n",
         "\r\n" + std::string(64 * 1024, 'x'), 413},
    };
}

// A burst of oversized requests, all in progress at once: each is refused with its status and
// its connection closed, and once the service has let them all go its memory is back within a
// tenth of what it was before.
TEST(OversizedRequests, AreRefusedClosedAndTheirMemoryGivenBack)
{
    test::TempFolder folder;
    std::string catalogue = folder.File("catalogue");
    std::filesystem::create_directories(catalogue);
    test::WriteCatalogue(catalogue, {{"L-mem", {"R-1"}}});
    std::unique_ptr<ChildServer> child;
    {
        AllocatorThatGivesBack allocator;
        child = std::make_unique<ChildServer>(
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", folder.File("stats.db"),
                                     "--catalogue", catalogue, "--max-votes-per-minute", "0",
                                     "--max-votes-per-round-per-hour", "0"},
            folder.File("stderr.txt"));
    }
    ASSERT_GT(child->Port(), 0) << test::ReadFile(folder.File("stderr.txt"));
    pid_t pid = child->Pid();

    // The service warmed up as in use: a vote stored and read back, on several connections (so on
    // every event loop), all closed again.
    for (int i = 0; i < 8; ++i) {
        RawClient client(child->Port());
        client.Send(test::FormRequest(UpdateRoundPath, "L_ID=L-mem&R_ID=R-1&was_Answered_A=1"));
        ASSERT_EQ(client.Read().status, 204);
        client.Send("GET /service/dualmind/get_rounds.php HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_EQ(client.Read().status, 200);
    }
    ASSERT_TRUE(OnlyListening(pid));
    long start = ResidentKiB(pid);
    ASSERT_GT(start, 0);

    constexpr int PerCase = 24;
    const std::vector<OversizedCase> cases = Cases();
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < PerCase; ++i) {
        for (const OversizedCase& c : cases) {
            clients.push_back(std::make_unique<RawClient>(child->Port(), "127.0.5." + std::to_string(i + 1)));
            ASSERT_TRUE(clients.back()->Connected());
            ASSERT_TRUE(clients.back()->Send(c.first)) << c.what;
        }
    }
    for (size_t i = 0; i < clients.size(); ++i) {
        const OversizedCase& c = cases[i % cases.size()];
        clients[i]->Send(c.second);
        auto response = clients[i]->Read();
        EXPECT_EQ(response.status, c.status) << c.what;
        EXPECT_EQ(response.headers["connection"], "close") << c.what;
        EXPECT_TRUE(clients[i]->ClosedByServer()) << c.what;
    }
    clients.clear();
    ASSERT_TRUE(OnlyListening(pid)) << "the service still holds connections it refused";

    // Freed memory reaches the system a moment after the connections go; the wait is bounded.
    long now = ResidentKiB(pid);
    Deadline deadline(std::chrono::seconds(10));
    while (now > start + start / 10 && !deadline.Passed()) {
        std::this_thread::yield();
        now = ResidentKiB(pid);
    }
    EXPECT_LE(now, start + start / 10) << "resident memory was " << start << " KiB before the burst";

    // And the service goes on serving.
    RawClient after(child->Port());
    after.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(after.Read().status, 200);
    EXPECT_EQ(child->Stop(), 0);
}

} // namespace
} // namespace stats
