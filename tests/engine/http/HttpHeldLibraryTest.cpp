#include "tests/engine/http/HttpFixture.h"

#include "engine/http/CurlLibrary.h"

#include <thread>

using engine::HttpRequest;
using engine::HttpTransfer;
using http_tests::HttpFixture;
using http_tests::Outcome;
using testing_support::LoopbackReply;

namespace {

// A window opens libcurl on a thread of its own once its first frame is up; what the game sends
// before that waits in the client. Nothing sent meanwhile may be lost, sent twice, or sent after
// it was aborted.
class HttpHeldLibraryTest : public HttpFixture
{
protected:
    HttpHeldLibraryTest()
    {
        m_Server.Handle("/first", LoopbackReply::Answer(200, "one"));
        m_Server.Handle("/second", LoopbackReply::Answer(200, "two"));
    }

    void StepFrames(int frames)
    {
        for (int i = 0; i < frames; ++i)
            m_Run.Step();
    }
};

TEST_F(HttpHeldLibraryTest, RequestsSentBeforeTheLibraryOpensGoOutOnceEachAfterIt)
{
    engine::CurlLibrary::ExpectBackgroundLoad();
    Outcome first, second, aborted, orphaned;
    HttpTransfer a = Client().Send(HttpRequest::Get(m_Server.Url("/first")), Record(first));
    HttpTransfer b = Client().Send(HttpRequest::Get(m_Server.Url("/second")), Record(second));
    HttpTransfer c = Client().Send(HttpRequest::Get(m_Server.Url("/first")), Record(aborted));
    {
        auto owner = std::make_shared<int>(0);
        HttpTransfer d = Client().Send(HttpRequest::Get(m_Server.Url("/second")), Record(orphaned), owner);
        d.Detach();
    }
    StepFrames(5);
    EXPECT_EQ(m_Server.RequestCount(), 0u) << "a request went out before the library was open";
    EXPECT_EQ(Client().Pending(), 3u) << "the held requests count as pending (the orphan does not)";
    EXPECT_TRUE(a.Pending());
    EXPECT_EQ(first.calls + second.calls, 0);
    c.Abort();

    std::jthread loader([] { engine::CurlLibrary::LoadNowInBackground(); });
    loader.join();
    ASSERT_TRUE(engine::CurlLibrary::Available());
    ASSERT_TRUE(Settle());

    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    ASSERT_TRUE(first.response && second.response);
    EXPECT_EQ(first.response->Body(), "one");
    EXPECT_EQ(second.response->Body(), "two");
    EXPECT_TRUE(first.insideFrame);
    EXPECT_EQ(aborted.calls, 0);
    EXPECT_EQ(orphaned.calls, 0);
    EXPECT_EQ(m_Server.RequestCount(), 2u) << "only the two live requests reach the server";
}

TEST_F(HttpHeldLibraryTest, WaitingForActivityOpensTheLibraryForTheHeldRequests)
{
    // The automation driver waits for the network between frames; a held request must not make
    // it wait for a background load that never comes.
    engine::CurlLibrary::ExpectBackgroundLoad();
    EXPECT_EQ(Fetch(HttpRequest::Get(m_Server.Url("/first"))).Body(), "one");
    // The process's later requests go out at once again.
    std::jthread loader([] { engine::CurlLibrary::LoadNowInBackground(); });
    loader.join();
    EXPECT_TRUE(engine::CurlLibrary::Available());
}

} // namespace
