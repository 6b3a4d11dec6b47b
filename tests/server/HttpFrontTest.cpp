#include "server/StatsServer.h"
#include "server/Validation.h"
#include "tests/server/support/RawClient.h"
#include "tests/server/support/ServerFixture.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace stats {
namespace {

using test::RawClient;
using test::RunningServer;

const std::string VoteForm = "L_ID=a&R_ID=b&was_Answered_A=1";
const std::string VoteHead = "POST /service/dualmind/update_round.php HTTP/1.1\r\nHost: x\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n";

struct FramingCase
{
    const char* what;
    std::string request;
    int status;
};

// Requests whose length or head a proxy in front could read differently from the service: each
// is refused with 400 and its connection closed, so nothing that follows on it is ever taken for
// a request.
TEST(HttpFront, AmbiguousFramingIsRefusedAndTheConnectionClosed)
{
    const FramingCase cases[] = {
        {"length and chunked",
         VoteHead + "Content-Length: 30\r\nTransfer-Encoding: chunked\r\n\r\n" + VoteForm, 400},
        {"chunked and length",
         VoteHead + "Transfer-Encoding: chunked\r\nContent-Length: 30\r\n\r\n" + VoteForm, 400},
        {"two different lengths",
         VoteHead + "Content-Length: 30\r\nContent-Length: 31\r\n\r\n" + VoteForm + "x", 400},
        {"two equal lengths", VoteHead + "Content-Length: 30\r\nContent-Length: 30\r\n\r\n" + VoteForm, 400},
        {"a list of lengths", VoteHead + "Content-Length: 30, 30\r\n\r\n" + VoteForm, 400},
        {"junk after the length", VoteHead + "Content-Length: 30abc\r\n\r\n" + VoteForm, 400},
        {"negative length", VoteHead + "Content-Length: -1\r\n\r\n" + VoteForm, 400},
        {"signed length", VoteHead + "Content-Length: +30\r\n\r\n" + VoteForm, 400},
        {"hexadecimal length", VoteHead + "Content-Length: 0x1e\r\n\r\n" + VoteForm, 400},
        {"space before the colon", VoteHead + "Content-Length : 30\r\n\r\n" + VoteForm, 400},
        {"unknown transfer coding",
         VoteHead + "Transfer-Encoding: gzip\r\nContent-Length: 30\r\n\r\n" + VoteForm, 400},
        {"chunked twice",
         VoteHead + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked, then another coding", VoteHead + "Transfer-Encoding: chunked, gzip\r\n\r\n0\r\n\r\n", 400},
        {"chunked in HTTP/1.0",
         "POST /service/dualmind/update_round.php HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400},
        {"no Host", "GET /healthz HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"bad chunk size", VoteHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + VoteForm + "\r\n0\r\n\r\n",
         400},
        {"not HTTP", "HELLO\r\n\r\n", 400},
        {"bare line feeds only", "GET /healthz HTTP/1.1\nHost: x\n\n", 400},
    };
    RunningServer server;
    for (const FramingCase& c : cases) {
        RawClient client(server.Port());
        ASSERT_TRUE(client.Connected());
        // The health check that follows must never be answered: the connection is closed first.
        client.Send(c.request + "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        auto response = client.Read();
        EXPECT_EQ(response.status, c.status) << c.what;
        EXPECT_EQ(response.headers["connection"], "close") << c.what;
        EXPECT_TRUE(client.ClosedByServer()) << c.what;
    }
    auto http = server.Client();
    auto rounds = http->Get(GetRoundsPath);
    ASSERT_TRUE(rounds);
    EXPECT_EQ(rounds->body, R"({"Items":[]})") << "no refused request was counted";
    // Every refusal is in the access log with the client's address.
    server.Stop();
    size_t refused = 0;
    for (const std::string& line : server.AccessLines())
        refused += line.find(" 127.0.0.1 ") != std::string::npos && line.find(" 400 ") != std::string::npos;
    EXPECT_EQ(refused, std::size(cases));
}

TEST(HttpFront, WellFramedRequestsOfEveryKindAreServed)
{
    RunningServer server;
    RawClient client(server.Port());
    std::string chunked =
        VoteHead +
        "Transfer-Encoding: chunked\r\n\r\n5\r\nL_ID=\r\n19\r\na&R_ID=b&was_Answered_A=1\r\n0\r\n\r\n";
    // Pipelined: all three sent before any answer is read.
    client.Send(test::FormRequest(UpdateRoundPath, VoteForm) + chunked +
                "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(client.Read().status, 204);
    EXPECT_EQ(client.Read().status, 204);
    auto health = client.Read();
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");
    // HTTP/1.0 without keep-alive is answered and closed.
    RawClient old(server.Port());
    old.Send("GET /healthz HTTP/1.0\r\n\r\n");
    EXPECT_EQ(old.Read().status, 200);
    EXPECT_TRUE(old.ClosedByServer());
    // A client that waits for 100 Continue gets it, then its answer.
    RawClient patient(server.Port());
    patient.Send(VoteHead + "Expect: 100-continue\r\nContent-Length: 30\r\n\r\n");
    EXPECT_EQ(patient.Read().status, 100);
    patient.Send(VoteForm);
    EXPECT_EQ(patient.Read().status, 204);
    auto http = server.Client();
    EXPECT_EQ(http->Get(GetRoundsPath)->body,
              R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":3,"votes_A":3}]})");
}

struct LimitCase
{
    const char* what;
    std::string request;
    int status;
};

TEST(HttpFront, OversizedHeadsUrisAndBodiesAreRefusedAndTheConnectionClosed)
{
    std::string manyFields = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 65; ++i)
        manyFields += "X-" + std::to_string(i) + ": y\r\n";
    const LimitCase cases[] = {
        {"too many header fields", manyFields + "\r\n", 431},
        {"a head over 16 KiB",
         "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(17 * 1024, 'y') + "\r\n\r\n", 431},
        {"an endless head", "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(2 * 1024 * 1024, 'y'),
         431},
        {"a long URI", "GET /" + std::string(5000, 'u') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"a body over 1 MiB, length given",
         VoteHead + "Content-Length: " + std::to_string(MaxBodyBytes + 1) + "\r\n\r\n" +
             std::string(1000, 'x'),
         413},
        {"a huge declared length", VoteHead + "Content-Length: 99999999999999\r\n\r\n", 413},
        {"a chunked body over 1 MiB",
         VoteHead + "Transfer-Encoding: chunked\r\n\r\n200000\r\n" + std::string(0x200000, 'x') +
             "\r\n0\r\n\r\n",
         413},
    };
    RunningServer server;
    for (const LimitCase& c : cases) {
        RawClient client(server.Port());
        client.Send(c.request);
        auto response = client.Read();
        EXPECT_EQ(response.status, c.status) << c.what;
        EXPECT_EQ(response.headers["connection"], "close") << c.what;
        EXPECT_TRUE(client.ClosedByServer()) << c.what;
    }
    EXPECT_EQ(server.Client()->Get(HealthPath)->status, 200);
}

TEST(HttpFront, ConnectionsOverThePerAddressLimitAreRefusedWhileOtherAddressesAreServed)
{
    ServerOptions options = test::TestOptions();
    options.http.maxConnectionsPerAddress = 3;
    RunningServer server(options);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(server.Port(), "127.0.0.9"));
        // A request answered proves the connection was accepted and counted.
        held.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_EQ(held.back()->Read().status, 200);
    }
    RawClient extra(server.Port(), "127.0.0.9");
    EXPECT_EQ(extra.Read().status, 503);
    EXPECT_TRUE(extra.ClosedByServer());
    RawClient other(server.Port(), "127.0.0.10");
    other.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(other.Read().status, 200);
    // Once one of the three goes (and the service has seen it go), the address may connect again.
    size_t open = server.Server().OpenConnections();
    held.pop_back();
    testing_support::Deadline deadline;
    while (server.Server().OpenConnections() >= open && !deadline.Passed())
        std::this_thread::yield();
    ASSERT_LT(server.Server().OpenConnections(), open) << "the closed connection was never released";
    RawClient again(server.Port(), "127.0.0.9");
    again.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(again.Read().status, 200);
}

TEST(HttpFront, AStopFinishesWhileClientsHoldConnectionsOpen)
{
    ServerOptions options = test::TestOptions();
    options.http.shutdownTimeout = std::chrono::milliseconds(300);
    RunningServer server(options);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 50; ++i) {
        clients.push_back(std::make_unique<RawClient>(server.Port()));
        // Half idle, half in the middle of a head, a few in the middle of a body.
        if (i % 2 == 0)
            clients.back()->Send("GET /healthz HTTP/1.1\r\nHo");
        if (i % 10 == 1)
            clients.back()->Send(VoteHead + "Content-Length: 30\r\n\r\nL_ID=");
    }
    // A request answered after all of them were opened: they have all been accepted.
    ASSERT_EQ(server.Client()->Get(HealthPath)->status, 200);
    server.Stop(); // returns only once the serving thread has finished
    // Every connection has ended (closed, or reset where the client's bytes were still unread).
    for (auto& client : clients)
        EXPECT_TRUE(client->Ended());
}

} // namespace
} // namespace stats
