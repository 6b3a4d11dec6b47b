#include "tests/engine/http/HttpFixture.h"
#include "tests/support/Gzip.h"

#include <zlib.h>

#include <memory>
#include <string>

using engine::HttpRequest;
using engine::HttpResponse;
using http_tests::HttpFixture;
using testing_support::LoopbackReply;
using testing_support::LoopbackRequest;

namespace {

std::string RoundsBody(int rounds)
{
    std::string body = R"({"Items":[)";
    for (int i = 0; i < rounds; ++i) {
        body += (i ? "," : "");
        body += R"({"L_ID":"L-food","R_ID":"R-food-)" + std::to_string(i) + R"(","votes_total":)" +
                std::to_string(i * 7) + R"(,"votes_A":)" + std::to_string(i * 3) + "}";
    }
    return body + "]}";
}

class HttpGzipTest : public HttpFixture
{
protected:
    // Answers gzip only to a client that asks for it, as a real service does.
    void ServeRounds(const std::string& plain)
    {
        std::string packed = testing_support::Gzip(plain, Z_BEST_COMPRESSION);
        m_Server.Handle("/service/dualmind/get_rounds.php", [plain, packed](const LoopbackRequest& request) {
            if (request.Header("Accept-Encoding").find("gzip") == std::string::npos)
                return LoopbackReply::Json(200, plain);
            return LoopbackReply::Json(200, packed).AddHeader("Content-Encoding", "gzip");
        });
    }
};

TEST_F(HttpGzipTest, AGetAsksForGzipAndGetsTheBodyDecoded)
{
    std::string plain = RoundsBody(2000);
    ServeRounds(plain);

    HttpResponse response = Fetch(HttpRequest::Get(m_Server.Url("/service/dualmind/get_rounds.php")));

    ASSERT_FALSE(response.Failed()) << response.Error();
    EXPECT_EQ(response.Status(), 200);
    EXPECT_EQ(response.Body(), plain);
    ASSERT_EQ(m_Server.RequestCount(), 1u);
    EXPECT_EQ(m_Server.Requests().at(0).Header("Accept-Encoding"), "gzip");
}

TEST_F(HttpGzipTest, TheBodyCapHoldsForTheDecodedBytes)
{
    // A few kilobytes on the wire that would unpack to a megabyte.
    std::string plain(1 << 20, ' ');
    ServeRounds(plain);

    HttpResponse response =
        Fetch(HttpRequest::Get(m_Server.Url("/service/dualmind/get_rounds.php")).SetMaxBodyBytes(64 * 1024));

    EXPECT_TRUE(response.BodyLimitExceeded()) << response.Error();
    EXPECT_TRUE(response.Body().empty());
}

TEST_F(HttpGzipTest, ALargeBodyIsTakenAPieceAPollAndArrivesWhole)
{
    // About 4 MB of varied text, sent plain and packed (a few wire bytes a poll that unpack to far
    // more). Held back and let go on poll after poll, every byte must arrive once and in order.
    const std::string plain = RoundsBody(60000);
    m_Server.Handle("/plain", LoopbackReply::Json(200, plain));
    ServeRounds(plain);
    auto frames = std::make_shared<size_t>(0);
    Engine().AddSystem(0, [frames](double) { ++*frames; });
    for (const char* path : {"/plain", "/service/dualmind/get_rounds.php"}) {
        *frames = 0;
        HttpResponse response = Fetch(HttpRequest::Get(m_Server.Url(path)));
        ASSERT_FALSE(response.Failed()) << path << ": " << response.Error();
        EXPECT_EQ(response.Body().size(), plain.size()) << path;
        EXPECT_TRUE(response.Body() == plain) << path;
        // A poll takes a quarter of a megabyte and at most one more of libcurl's pieces (16 KiB);
        // each frame here polls twice, once waiting for activity and once in its step.
        EXPECT_GE(*frames, plain.size() / (2 * (256 * 1024 + 16 * 1024))) << path;
    }
}

} // namespace
