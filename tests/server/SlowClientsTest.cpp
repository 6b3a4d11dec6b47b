#include "server/FormBody.h"
#include "server/StatsServer.h"
#include "tests/server/support/RawClient.h"
#include "tests/server/support/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace stats {
namespace {

using test::RawClient;

// 2,000 connections on each side of loopback, and a few more.
void RaiseDescriptorLimit()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

// A thousand clients that send a request head one byte at a time and a thousand that connect
// and send nothing, from many addresses (as an attacker with a botnet would, so the per-address
// limit does not simply turn them away): a well-behaved client still has every vote and every
// read answered in between the drips, and every vote it was told was stored is stored.
TEST(SlowClients, DrippingAndIdleConnectionsDoNotStopTheService)
{
    RaiseDescriptorLimit();
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 4500)
        GTEST_SKIP() << "needs 4,500 descriptors; the limit here is " << files.rlim_cur;

    constexpr int Dripping = 1000;
    constexpr int Idle = 1000;
    ServerOptions options = test::TestOptions();
    // Long enough that the test, not the deadline, decides how long the drips go on.
    options.http.headTimeout = std::chrono::seconds(60);
    options.http.requestTimeout = std::chrono::seconds(60);
    options.http.idleTimeout = std::chrono::seconds(60);
    test::RunningServer server(options);

    auto source = [](int i) {
        return "127.3." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
    };
    std::vector<std::unique_ptr<RawClient>> dripping;
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < Dripping; ++i) {
        dripping.push_back(std::make_unique<RawClient>(server.Port(), source(i)));
        ASSERT_TRUE(dripping.back()->Connected()) << i;
    }
    for (int i = 0; i < Idle; ++i) {
        idle.push_back(std::make_unique<RawClient>(server.Port(), source(Dripping + i)));
        ASSERT_TRUE(idle.back()->Connected()) << i;
    }

    const std::string head = "POST /service/dualmind/update_round.php HTTP/1.1\r\nHost: x\r\nX-Slow: ";
    RawClient good(server.Port(), "127.0.0.1");
    int acknowledged = 0;
    constexpr int Rounds = 40;
    for (int step = 0; step < Rounds; ++step) {
        // One more byte from every dripping client...
        for (auto& client : dripping)
            client->Send(std::string_view(head).substr(step % head.size(), 1));
        // ...and in between, the well-behaved client is served as if they were not there.
        ASSERT_TRUE(good.Send(test::FormRequest(
            UpdateRoundPath, FormBody::Encode({{"L_ID", "a"}, {"R_ID", "b"}, {"was_Answered_A", "1"}}))));
        auto vote = good.Read();
        ASSERT_EQ(vote.status, 204) << "step " << step;
        ++acknowledged;
        ASSERT_TRUE(good.Send("GET /service/dualmind/get_rounds.php HTTP/1.1\r\nHost: x\r\n\r\n"));
        auto rounds = good.Read();
        ASSERT_EQ(rounds.status, 200);
        EXPECT_EQ(nlohmann::json::parse(rounds.body)["Items"][0]["votes_total"], acknowledged);
    }
    EXPECT_GE(server.Server().OpenConnections(), static_cast<size_t>(Dripping + Idle));

    // Stopping does not wait for any of them.
    server.Stop();
    std::vector<StoredRound> stored;
    ASSERT_TRUE(server.Server().Store().LoadRounds(stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].counts.votesTotal, acknowledged);
}

} // namespace
} // namespace stats
