#include "tests/engine/http/HttpFixture.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/http/HttpForm.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpTransfer;
using http_tests::HttpFixture;
using http_tests::Outcome;
using testing_support::LoopbackReply;
using testing_support::LoopbackServer;

namespace {

class HttpLifetimeTest : public HttpFixture
{
protected:
    HttpLifetimeTest()
    {
        m_Server.Handle("/held", LoopbackReply::Hold(200, "late"));
        m_Server.Handle("/ok", LoopbackReply::Answer(200, "ok"));
    }

    // Steps until the server has seen `count` requests: the transfers are then really in flight.
    void StepUntilServerHas(size_t count)
    {
        ASSERT_TRUE(StepUntil([&] { return m_Server.RequestCount() >= count; }))
            << "the server saw " << m_Server.RequestCount() << " of " << count << " requests";
    }

    // Lets the transfers advance between frames, without running one, until `done` holds.
    void WaitBetweenFramesUntil(const std::function<bool()>& done, const char* what)
    {
        for (testing_support::Deadline deadline; !done();) {
            ASSERT_FALSE(deadline.Passed()) << what;
            Client().WaitForActivity(10);
        }
    }

    // Lets held answers go and runs frames until a fresh request has completed and the server has
    // written every answer it owes, then until nothing is pending: a transfer that should be gone
    // but is not has its answer in its socket by then, and calls back.
    void DrainAfterRelease()
    {
        m_Server.ReleaseHeld();
        Outcome control;
        HttpTransfer transfer = Client().Send(HttpRequest::Get(m_Server.Url("/ok")), Record(control));
        ASSERT_TRUE(StepUntil([&] { return control.calls == 1; }));
        // A held request that reached the server only after the release waits for the next one:
        // release again until every request the server has seen is answered.
        for (testing_support::Deadline deadline;
             !m_Server.WaitForAnswers(m_Server.RequestCount(), std::chrono::milliseconds(50));) {
            ASSERT_FALSE(deadline.Passed()) << "the held answers never went out";
            m_Server.ReleaseHeld();
        }
        ASSERT_TRUE(Settle());
    }
};

// A component whose lifetime bounds the requests it sends.
class Asker : public engine::Component
{
};

// The test server's own promise: a release made once the server has seen a request lets its held
// reply go, even when the request's handler only reaches the hold after the release (a loaded
// machine); otherwise a test that saw the request and released it waits for the server to stop.
TEST_F(HttpLifetimeTest, AReleaseAfterTheRequestArrivedLetsItsHeldReplyGoThoughItsHandlerRanLater)
{
    std::promise<void> released;
    std::shared_future<void> releasedSeen = released.get_future().share();
    m_Server.Handle("/late-handler", [releasedSeen](const testing_support::LoopbackRequest&) {
        releasedSeen.wait_for(std::chrono::seconds(10));
        return LoopbackReply::Hold(200, "late");
    });
    Outcome outcome;
    HttpTransfer transfer = Client().Send(HttpRequest::Get(m_Server.Url("/late-handler")), Record(outcome));
    StepUntilServerHas(1);
    m_Server.ReleaseHeld();
    released.set_value();
    ASSERT_TRUE(StepUntil([&] { return outcome.calls == 1; })) << "the released reply stayed held";
    EXPECT_EQ(outcome.response->Status(), 200);
    EXPECT_EQ(outcome.response->Body(), "late");
}

TEST_F(HttpLifetimeTest, AnAbortedRequestNeverCallsBack)
{
    enum class When
    {
        BeforeAnyFrame,
        WhileTheServerHoldsIt,
        InsideAnotherCallback,
    };
    for (When when : {When::BeforeAnyFrame, When::WhileTheServerHoldsIt, When::InsideAnotherCallback}) {
        Outcome aborted;
        HttpTransfer transfer = Client().Send(HttpRequest::Get(m_Server.Url("/held")), Record(aborted));
        EXPECT_TRUE(transfer.Pending());
        if (when == When::BeforeAnyFrame) {
            transfer.Abort();
        } else if (when == When::WhileTheServerHoldsIt) {
            StepUntilServerHas(m_Server.RequestCount() + 1);
            transfer.Abort();
        } else {
            Outcome first;
            HttpTransfer other =
                Client().Send(HttpRequest::Get(m_Server.Url("/ok")), [&](const HttpResponse&) {
                    ++first.calls;
                    transfer.Abort();
                });
            ASSERT_TRUE(StepUntil([&] { return first.calls == 1; }));
        }
        EXPECT_FALSE(transfer.Pending());
        EXPECT_EQ(Client().Pending(), 0u);
        transfer.Abort(); // Twice is harmless.
        DrainAfterRelease();
        EXPECT_EQ(aborted.calls, 0) << static_cast<int>(when);
    }
}

TEST_F(HttpLifetimeTest, AbortingAfterTheAnswerArrivedButBeforeItsFrameStillPreventsTheCallback)
{
    Outcome outcome;
    HttpTransfer transfer = Client().Send(HttpRequest::Get(m_Server.Url("/ok")), Record(outcome));
    // Let the transfer run to its end between frames, without a single frame; its callback
    // waits for one.
    WaitBetweenFramesUntil([&] { return Client().Finished() == 1; }, "the answer was never read");
    transfer.Abort();
    m_Run.Step();
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(Client().Pending(), 0u);
}

TEST_F(HttpLifetimeTest, DroppingTheHandleAbortsTheRequest)
{
    Outcome outcome;
    {
        HttpTransfer transfer = Client().Send(HttpRequest::Get(m_Server.Url("/held")), Record(outcome));
        StepUntilServerHas(1);
    }
    EXPECT_EQ(Client().Pending(), 0u);

    // Moving a new request into a handle aborts the one it held.
    Outcome replaced;
    Outcome kept;
    HttpTransfer transfer = Client().Send(HttpRequest::Get(m_Server.Url("/held")), Record(replaced));
    transfer = Client().Send(HttpRequest::Get(m_Server.Url("/ok")), Record(kept));
    EXPECT_EQ(Client().Pending(), 1u);
    ASSERT_TRUE(StepUntil([&] { return kept.calls == 1; }));

    DrainAfterRelease();
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(replaced.calls, 0);
    EXPECT_EQ(kept.calls, 1);
}

TEST_F(HttpLifetimeTest, ARequestWhoseOwnerWentAwayNeverCompletes)
{
    // The owner goes while the server holds the answer, and after the answer is already there.
    // No frame runs in between, or the answer that is there would be delivered before the owner
    // goes.
    for (const std::string path : {"/held", "/ok"}) {
        auto owner = std::make_shared<int>(0);
        Outcome outcome;
        const size_t requests = m_Server.RequestCount();
        const size_t answers = m_Server.AnswerCount();
        Client().Send(HttpRequest::Get(m_Server.Url(path)), Record(outcome), owner).Detach();
        EXPECT_EQ(Client().Pending(), 1u);
        if (path == "/held")
            WaitBetweenFramesUntil([&] { return m_Server.RequestCount() > requests; },
                                   "the request never arrived");
        else
            WaitBetweenFramesUntil(
                [&] { return m_Server.AnswerCount() > answers && Client().Finished() == 1; },
                "the answer was never read");
        owner.reset();
        EXPECT_EQ(Client().Pending(), 0u) << path;
        DrainAfterRelease();
        EXPECT_EQ(outcome.calls, 0) << path;
    }
}

TEST_F(HttpLifetimeTest, ADestroyedComponentsRequestsAreDropped)
{
    engine::SceneObject& object = m_Run.Scene().CreateObject("Asker");
    Asker* asker = object.AddComponent<Asker>();
    Outcome outcome;
    Client().Send(HttpRequest::Get(m_Server.Url("/held")), Record(outcome), asker->LifetimeWatch()).Detach();
    StepUntilServerHas(1);

    object.Destroy();
    m_Run.Step();

    EXPECT_EQ(Client().Pending(), 0u);
    DrainAfterRelease();
    EXPECT_EQ(outcome.calls, 0);
}

TEST_F(HttpLifetimeTest, AnOwnerThatIsAlreadyGoneStartsNothing)
{
    std::weak_ptr<void> gone = std::make_shared<int>(0);
    Outcome outcome;
    HttpTransfer transfer = Client().Send(HttpRequest::Get(m_Server.Url("/ok")), Record(outcome), gone);
    EXPECT_FALSE(transfer.Pending());
    EXPECT_EQ(Client().Pending(), 0u);
    DrainAfterRelease();
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(m_Server.RequestsTo("/ok").size(), 1u); // Only the control request.
}

TEST_F(HttpLifetimeTest, CallbacksRunOnlyInsideAFrameOnTheMainThread)
{
    constexpr int kCount = 6;
    std::vector<Outcome> outcomes(kCount);
    std::vector<HttpTransfer> transfers;
    for (auto& outcome : outcomes)
        transfers.push_back(Client().Send(HttpRequest::Get(m_Server.Url("/ok")), Record(outcome)));

    // Transfers advance between frames, but nothing calls back there: not even once every answer
    // has been read.
    WaitBetweenFramesUntil([&] { return Client().Finished() == static_cast<size_t>(kCount); },
                           "not every answer was read");
    for (const auto& outcome : outcomes)
        EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(Client().Pending(), static_cast<size_t>(kCount));

    ASSERT_TRUE(Settle());
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.insideFrame);
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    }
}

TEST_F(HttpLifetimeTest, ACallbackMaySendTheNextRequest)
{
    Outcome second;
    HttpTransfer next;
    HttpTransfer first = Client().Send(HttpRequest::Get(m_Server.Url("/ok")), [&](const HttpResponse&) {
        next = Client().Send(HttpRequest::Get(m_Server.Url("/ok")), Record(second));
    });
    ASSERT_TRUE(StepUntil([&] { return second.calls == 1; }));
    EXPECT_FALSE(first.Pending());
    EXPECT_EQ(second.response->Body(), "ok");
}

TEST_F(HttpLifetimeTest, ManyRequestsRunAtOnceAndEachGetsItsOwnAnswer)
{
    constexpr int kCount = 32;
    // Each answer waits until every request has reached the server, which only happens when
    // the client runs them side by side.
    std::mutex mutex;
    std::condition_variable arrived;
    int seen = 0;
    m_Server.SetFallback([&](const testing_support::LoopbackRequest& request) {
        std::unique_lock lock(mutex);
        ++seen;
        arrived.notify_all();
        bool all = arrived.wait_for(lock, std::chrono::seconds(5), [&] { return seen >= kCount; });
        return LoopbackReply::Answer(200, (all ? "together:" : "alone:") + request.path);
    });

    std::vector<Outcome> outcomes(kCount);
    std::vector<HttpTransfer> transfers;
    for (int i = 0; i < kCount; ++i)
        transfers.push_back(
            Client().Send(HttpRequest::Get(m_Server.Url("/n/" + std::to_string(i))), Record(outcomes[i])));
    EXPECT_EQ(Client().Pending(), static_cast<size_t>(kCount));

    ASSERT_TRUE(Settle());
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(outcomes[i].calls, 1) << i;
        EXPECT_FALSE(outcomes[i].response->Failed()) << outcomes[i].response->Error();
        EXPECT_EQ(outcomes[i].response->Body(), "together:/n/" + std::to_string(i));
    }
}

TEST(HttpRunTest, TheEndOfARunAbortsWhatIsInFlight)
{
    LoopbackServer server;
    server.Handle("/held", LoopbackReply::Hold(200, "late"));
    int calls = 0;
    HttpTransfer outlives;
    {
        testing_support::HeadlessRun run;
        engine::HttpClient& client = engine::HttpClient::Of(run.Engine());
        EXPECT_EQ(engine::HttpClient::Current(), &client);
        outlives = client.Send(HttpRequest::Get(server.Url("/held")), [&](const HttpResponse&) { ++calls; });
        HttpTransfer second =
            client.Send(HttpRequest::Get(server.Url("/held")), [&](const HttpResponse&) { ++calls; });
        second.Detach();
        for (testing_support::Deadline deadline; server.RequestCount() < 2 && !deadline.Passed();) {
            client.WaitForActivity(10);
            run.Step();
        }
        ASSERT_EQ(server.RequestCount(), 2u);
    }
    // The handle outlived its client: it knows nothing is pending and aborting it is harmless.
    EXPECT_FALSE(outlives.Pending());
    outlives.Abort();
    server.ReleaseHeld();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(engine::HttpClient::Current(), nullptr);
}

} // namespace

// A peer that stops answering would otherwise hold a socket for the whole run. A transfer that
// moves no byte for a minute of the engine's clock completes once, as a connection failure, and
// is never sent again; one that moves, however slowly, is left alone.
TEST_F(HttpLifetimeTest, ATransferWithNoProgressForAMinuteFailsOnceAndIsNotSentAgain)
{
    const std::vector<HttpRequest> requests = {
        HttpRequest::Get(m_Server.Url("/held")),
        HttpRequest::Post(m_Server.Url("/held"), engine::HttpForm().Add("vote", "1")),
    };
    for (const HttpRequest& request : requests) {
        SCOPED_TRACE(request.RequestMethod() == HttpRequest::Method::Post ? "post" : "get");
        const size_t before = m_Server.RequestsTo("/held").size();
        Outcome outcome;
        const double sent = Engine().Time();
        HttpTransfer transfer = Client().Send(request, Record(outcome));
        StepUntilServerHas(m_Server.RequestCount() + 1);

        Engine().Advance(sent + engine::HttpClient::kStallSeconds - 0.5 - Engine().Time(), 1.0);
        Client().WaitForActivity(0);
        m_Run.Step();
        EXPECT_EQ(outcome.calls, 0) << "half a second short of the limit";
        EXPECT_TRUE(transfer.Pending());

        Engine().Advance(1.0, 1.0);
        ASSERT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.response->Failed());
        EXPECT_NE(outcome.response->Error().find("No progress for 60 seconds"), std::string::npos)
            << outcome.response->Error();
        EXPECT_FALSE(transfer.Pending());
        EXPECT_EQ(Client().Pending(), 0u);

        DrainAfterRelease();
        EXPECT_EQ(outcome.calls, 1) << "the late answer finds the transfer gone";
        EXPECT_EQ(m_Server.RequestsTo("/held").size(), before + 1) << "never sent again";
    }
}

// The peer is a plain socket of the test's own, so that each piece of the answer goes out exactly
// when the test says: between pieces the engine's clock moves 50 s, three times in all.
TEST_F(HttpLifetimeTest, ASlowButLivelyTransferOutlastsTheStallLimit)
{
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/slow";

    Outcome outcome;
    const double sent = Engine().Time();
    HttpTransfer transfer = Client().Send(HttpRequest::Get(url), Record(outcome));
    m_Run.Step();
    int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    for (testing_support::Deadline deadline; peer < 0 && !deadline.Passed();) {
        Client().WaitForActivity(10);
        m_Run.Step(0.0);
        peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    }
    ASSERT_GE(peer, 0);
    std::string request;
    for (testing_support::Deadline deadline;
         request.find("\r\n\r\n") == std::string::npos && !deadline.Passed();) {
        Client().WaitForActivity(10);
        m_Run.Step(0.0);
        char buffer[4096];
        ssize_t got = ::read(peer, buffer, sizeof buffer);
        if (got > 0)
            request.append(buffer, static_cast<size_t>(got));
    }
    ASSERT_NE(request.find("\r\n\r\n"), std::string::npos);

    const std::vector<std::string> pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", "def", "ghi"};
    for (const std::string& piece : pieces) {
        ASSERT_EQ(::write(peer, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        // The bytes are in the socket before the wait begins: it returns as they can be read.
        Client().WaitForActivity(10000);
        m_Run.Step(0.0);
        EXPECT_EQ(outcome.calls, piece == pieces.back() ? 1 : 0);
        if (piece != pieces.back())
            m_Run.Step(50.0);
    }
    ::close(peer);
    ::close(listener);
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_FALSE(outcome.response->Failed()) << outcome.response->Error();
    EXPECT_EQ(outcome.response->Body(), "abcdefghi");
    EXPECT_GT(Engine().Time() - sent, engine::HttpClient::kStallSeconds)
        << "the transfer outlasted the limit";
}
