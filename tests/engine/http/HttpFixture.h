#pragma once

#include "engine/http/HttpClient.h"
#include "tests/support/Deadline.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace http_tests {

// What a completion callback saw: how often it ran, the last answer, and where it ran.
struct Outcome
{
    int calls = 0;
    std::optional<engine::HttpResponse> response;
    std::thread::id thread;
    bool insideFrame = false;
};

// A headless run with its HTTP client and a loopback server. The server is declared first so
// that the client, and its kept-alive connections, go before it.
class HttpFixture : public ::testing::Test
{
protected:
    HttpFixture()
    {
        // Brackets every frame, so that a callback can tell whether it runs inside Step().
        Engine().AddSystem(-100000, [this](double) { m_InFrame = true; });
        Engine().AddSystem(100000, [this](double) { m_InFrame = false; });
    }

    engine::Engine& Engine() { return m_Run.Engine(); }
    engine::HttpClient& Client() { return engine::HttpClient::Of(m_Run.Engine()); }

    // Steps frames until `done` holds, waiting for network activity between frames instead of
    // sleeping. The deadline keeps a broken client from hanging the run.
    bool StepUntil(const std::function<bool()>& done)
    {
        for (testing_support::Deadline deadline; !deadline.Passed();) {
            if (done())
                return true;
            Client().WaitForActivity(10);
            m_Run.Step();
        }
        return done();
    }
    bool Settle()
    {
        return StepUntil([this] { return Client().Pending() == 0; });
    }

    engine::HttpClient::Callback Record(Outcome& outcome)
    {
        return [this, &outcome](const engine::HttpResponse& response) {
            ++outcome.calls;
            outcome.response = response;
            outcome.thread = std::this_thread::get_id();
            outcome.insideFrame = m_InFrame;
        };
    }

    // Sends and steps until the answer is in; fails the test when it never comes.
    engine::HttpResponse Fetch(engine::HttpRequest request)
    {
        Outcome outcome;
        engine::HttpTransfer transfer = Client().Send(std::move(request), Record(outcome));
        EXPECT_TRUE(StepUntil([&] { return outcome.calls > 0; })) << "the request never completed";
        EXPECT_EQ(outcome.calls, 1);
        return outcome.response ? *outcome.response : engine::HttpResponse::ConnectionFailure("no answer");
    }

    testing_support::LoopbackServer m_Server;
    testing_support::HeadlessRun m_Run;
    bool m_InFrame = false;
};

} // namespace http_tests
