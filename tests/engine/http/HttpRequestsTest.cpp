/*
 * Checks the HTTP client from both ends: what bytes a request puts on the wire, and how an answer
 * or a failure shows in the response. Most tests register a reply on the fixture's loopback
 * server, run one request through Fetch, then compare the response with the expectation and, where
 * the wire matters, the request the server recorded. Two tests use Client().Send directly, because
 * they check what happens before a frame runs. Several tests walk a table of cases against one
 * server and one log, so recorded requests and warnings carry over between cases unless cleared or
 * counted from a baseline.
 */
#include "tests/engine/http/HttpFixture.h"

#include <set>
#include <string>
#include <vector>

using engine::HttpForm;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::LogLevel;
using http_tests::HttpFixture;
using testing_support::LoopbackReply;
using testing_support::LoopbackRequest;
using testing_support::LoopbackServer;

namespace {

// Drops values, order and repeats, so a comparison fails on a missing or an extra header name but
// not on a header sent twice.
std::set<std::string> HeaderNames(const LoopbackRequest& request)
{
    std::set<std::string> names;
    for (const auto& [name, value] : request.headers)
        names.insert(name);
    return names;
}

class HttpRequestsTest : public HttpFixture
{
};

TEST_F(HttpRequestsTest, APostSendsTheFormBytesInOrderAsAUrlEncodedForm)
{
    m_Server.Handle("/service/dualmind/update_round.php", LoopbackReply::Answer(200, "ok"));
    HttpForm form;
    form.Add("L_ID", "a").Add("R_ID", "b").Add("was_Answered_A", "1");

    HttpResponse response =
        Fetch(HttpRequest::Post(m_Server.Url("/service/dualmind/update_round.php"), form));

    ASSERT_FALSE(response.Failed()) << response.Error();
    // An assertion rather than an expectation: at(0) below would throw if nothing had been
    // recorded.
    ASSERT_EQ(m_Server.RequestCount(), 1u);
    LoopbackRequest seen = m_Server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/service/dualmind/update_round.php");
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.body, "L_ID=a&R_ID=b&was_Answered_A=1");
    // Counts the encoded body: "L_ID=a" is 6 bytes, "R_ID=b" 6, "was_Answered_A=1" 16, plus two
    // "&", which makes 30.
    EXPECT_EQ(seen.Header("Content-Length"), "30");
    std::vector<LoopbackRequest::Pair> expected = {{"L_ID", "a"}, {"R_ID", "b"}, {"was_Answered_A", "1"}};
    EXPECT_EQ(seen.FormFields(), expected);
}

TEST_F(HttpRequestsTest, FieldsKeepTheirOrderAndSurviveAStandardFormDecoder)
{
    // Names and values that a careless encoder breaks: text outside ASCII, the form's own
    // delimiters, "+" (which decoders read as a space), "%", and characters reserved in URLs.
    std::vector<LoopbackRequest::Pair> fields = {
        {"z_first", "Привет, мир"},
        {"json", R"([{"ID":"L-1","Alias_RU":"Котики & собаки"}])"},
        {"a+b", "1 + 1 = 2"},
        {"percent", "100% sure %41"},
        {"reserved", ":/?#[]@!$&'()*,;="},
        {"unreserved", "AZaz09-._~"},
        {"emoji", "😀 ok"},
        {"lines", "one\ntwo\r\n"},
        {"empty", ""},
        {"Ключ", "значение"},
        {"z_first", "repeated names stay"},
        {"a_last", "end"},
    };
    // Add must append and not overwrite: "z_first" occurs twice in the table, and both entries
    // have to reach the server in their places.
    HttpForm form;
    for (const auto& [name, value] : fields)
        form.Add(name, value);

    HttpResponse response = Fetch(HttpRequest::Post(m_Server.Url("/form"), form));

    ASSERT_EQ(response.Status(), 404); // No handler: the request still arrived whole.
    ASSERT_EQ(m_Server.RequestCount(), 1u);
    // Compares vectors of pairs, so a reordered, merged or lost field fails as surely as a wrongly
    // encoded one.
    EXPECT_EQ(m_Server.Requests().at(0).FormFields(), fields);
}

TEST_F(HttpRequestsTest, PercentEncodingKeepsOnlyUnreservedCharacters)
{
    struct Case
    {
        std::string text;
        std::string encoded;
    };
    // Escapes work on bytes, not on characters: the six Cyrillic letters take two UTF-8 bytes each
    // and give twelve escapes. A space becomes %20 and never "+". The last case passes its length
    // explicitly, since a plain C string would end at the leading zero byte.
    const std::vector<Case> cases = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a+b", "a%2Bb"},
        {"k=v&x", "k%3Dv%26x"},
        {"100%", "100%25"},
        {"Привет", "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
        {"/?#", "%2F%3F%23"},
        {std::string("\0\xff", 2), "%00%FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpForm::PercentEncode(c.text), c.encoded) << c.text;

    // Names are encoded like values, while the "=" and "&" that join them stay literal.
    HttpForm form;
    form.Add("name one", "Привет").Add("k", "a+b");
    EXPECT_EQ(form.Encode(), "name%20one=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82&k=a%2Bb");
}

TEST_F(HttpRequestsTest, AGetHasNoBodyAndKeepsItsQuery)
{
    m_Server.Handle("/service/dualmind/get_rounds.php", LoopbackReply::Json(200, R"({"Items":[]})"));

    HttpResponse response = Fetch(HttpRequest::Get(m_Server.Url("/service/dualmind/get_rounds.php?since=3")));

    ASSERT_FALSE(response.Failed()) << response.Error();
    EXPECT_EQ(response.Status(), 200);
    EXPECT_EQ(response.Body(), R"({"Items":[]})");
    ASSERT_EQ(m_Server.RequestCount(), 1u);
    LoopbackRequest seen = m_Server.Requests().at(0);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/service/dualmind/get_rounds.php?since=3");
    EXPECT_EQ(seen.body, "");
    // A GET must leave these headers out altogether; a Content-Length of 0 would fail here too.
    EXPECT_FALSE(seen.HasHeader("Content-Length"));
    EXPECT_FALSE(seen.HasHeader("Content-Type"));
}

// The sets are compared for equality, so a default that libcurl adds by itself, such as "Accept",
// fails the test. Only the GET is expected to offer a compressed answer; the posts carry no
// Accept-Encoding.
TEST_F(HttpRequestsTest, TheClientAddsNoHeadersOfItsOwn)
{
    struct Case
    {
        const char* name;
        HttpRequest request;
        std::set<std::string> headers;
    };
    // Large enough for libcurl to want "Expect: 100-continue"; the server library refuses a form
    // that large after reading its header, which is all this case needs.
    HttpForm large;
    // The letter is unreserved, so encoding does not grow it: the body is 1,572,864 bytes plus the
    // 5 of "json=".
    large.Add("json", std::string(1536 * 1024, 'j'));
    const std::vector<Case> cases = {
        {"get", HttpRequest::Get(m_Server.Url("/h")), {"Host", "Accept-Encoding"}},
        {"post",
         HttpRequest::Post(m_Server.Url("/h"), HttpForm().Add("a", "1")),
         {"Host", "Content-Type", "Content-Length"}},
        {"empty post",
         HttpRequest::Post(m_Server.Url("/h"), HttpForm()),
         {"Host", "Content-Type", "Content-Length"}},
        {"large post",
         HttpRequest::Post(m_Server.Url("/h"), large),
         {"Host", "Content-Type", "Content-Length"}},
    };
    for (const auto& c : cases) {
        // Without this, the count of 1 and at(0) below would refer to requests left by earlier
        // cases.
        m_Server.ClearRequests();
        HttpResponse response = Fetch(c.request);
        // A refused request is recorded just after its answer went out.
        ASSERT_TRUE(m_Server.WaitForRequests(1)) << c.name << ": " << response.Error();
        ASSERT_EQ(m_Server.RequestCount(), 1u) << c.name;
        LoopbackRequest seen = m_Server.Requests().at(0);
        EXPECT_EQ(HeaderNames(seen), c.headers) << c.name;
        // The body is compared only when the server took the request; for a refused one the header
        // names are the whole check.
        if (seen.refusedWith == 0) {
            EXPECT_EQ(seen.body, c.request.Form().Encode()) << c.name;
        }
    }
}

TEST_F(HttpRequestsTest, StatusesFromFourHundredUpAreErrorsThatStillCarryTheirBody)
{
    struct Case
    {
        int status;
        std::string body;
        bool error;
        std::string errorText;
    };
    // The boundary lies between 302 and 400: a redirect counts as a success with no error text,
    // while from 400 up the error text is the status line and the body is still handed over.
    const std::vector<Case> cases = {
        {200, R"({"Items":[]})", false, ""},
        {201, "created", false, ""},
        {302, "moved", false, ""},
        {400, "bad request body", true, "HTTP/1.1 400 Bad Request"},
        {404, "<html><body>missing</body></html>", true, "HTTP/1.1 404 Not Found"},
        {500, R"({"Items":[{"L_ID":"a"}]})", true, "HTTP/1.1 500 Internal Server Error"},
        {503, "", true, "HTTP/1.1 503 Service Unavailable"},
    };
    for (const auto& c : cases) {
        std::string path = "/status/" + std::to_string(c.status);
        LoopbackReply reply = LoopbackReply::Answer(c.status, c.body);
        // The target is on the same server, so a client that followed the redirect would leave a
        // request to "/elsewhere" in the record.
        if (c.status == 302)
            reply.AddHeader("Location", m_Server.Url("/elsewhere"));
        m_Server.Handle(path, reply);

        HttpResponse response = Fetch(HttpRequest::Get(m_Server.Url(path)));

        EXPECT_FALSE(response.ConnectionFailed()) << c.status << ": " << response.Error();
        EXPECT_EQ(response.ErrorStatus(), c.error) << c.status;
        EXPECT_EQ(response.Failed(), c.error) << c.status;
        EXPECT_EQ(response.Status(), c.status);
        EXPECT_EQ(response.Body(), c.body) << c.status;
        EXPECT_EQ(response.Error(), c.errorText) << c.status;
    }
    // The redirect was reported, not followed.
    EXPECT_TRUE(m_Server.RequestsTo("/elsewhere").empty());
}

TEST_F(HttpRequestsTest, ConnectionLevelFailuresAreReportedWithLibcurlsDescription)
{
    struct Case
    {
        const char* name;
        std::string url;
        std::string errorMentions;
    };
    m_Server.Handle("/drop", LoopbackReply::Drop());
    m_Server.Handle("/cut", LoopbackReply::Cut(200, std::string(10000, 'c'), 100));
    // The port doubles as the text to look for: the error of a refused connection has to name it.
    int unused = LoopbackServer::UnusedPort();
    const std::vector<Case> cases = {
        {"refused", "http://127.0.0.1:" + std::to_string(unused) + "/x", std::to_string(unused)},
        {"closed without an answer", m_Server.Url("/drop"), ""},
        {"body cut short", m_Server.Url("/cut"), ""},
        {"https to a plain server", "https://127.0.0.1:" + std::to_string(m_Server.Port()) + "/x", ""},
        {"malformed address", "http://[not-closed/x", "Malformed"},
        {"unsupported scheme", "file:///etc/hostname", "file"},
    };
    for (const auto& c : cases) {
        HttpResponse response = Fetch(HttpRequest::Get(c.url));
        EXPECT_TRUE(response.ConnectionFailed()) << c.name;
        // A failure without a usable answer and an error status exclude each other, while Failed()
        // covers both.
        EXPECT_FALSE(response.ErrorStatus()) << c.name;
        EXPECT_TRUE(response.Failed()) << c.name;
        EXPECT_FALSE(response.BodyLimitExceeded()) << c.name;
        // Holds for the cut body as well: bytes received before the break are not passed on as if
        // they were an answer.
        EXPECT_EQ(response.Body(), "") << c.name;
        EXPECT_FALSE(response.Error().empty()) << c.name;
        EXPECT_NE(response.Error().find(c.errorMentions), std::string::npos)
            << c.name << ": " << response.Error();
    }
}

TEST_F(HttpRequestsTest, AFailureBeforeTheNetworkStillCompletesInALaterFrame)
{
    http_tests::Outcome outcome;
    // The handle has to stay in a variable, because dropping it aborts the request and the
    // callback would not run.
    engine::HttpTransfer transfer = Client().Send(HttpRequest::Get("not a url"), Record(outcome));
    // Even an address that cannot be parsed must not call back from inside Send, where the caller
    // does not have its handle yet. The request counts as pending until the next frame delivers
    // the failure.
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(Client().Pending(), 1u);
    m_Run.Step();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.insideFrame);
    ASSERT_TRUE(outcome.response);
    EXPECT_TRUE(outcome.response->ConnectionFailed());
}

TEST_F(HttpRequestsTest, ASelfSignedCertificateIsRefused)
{
    LoopbackServer tls(LoopbackServer::Transport::Tls);
    tls.Handle("/x", LoopbackReply::Answer(200, "secret"));

    HttpResponse response = Fetch(HttpRequest::Get(tls.Url("/x")));

    EXPECT_TRUE(response.ConnectionFailed());
    EXPECT_EQ(response.Body(), "");
    EXPECT_NE(response.Error().find("certificate"), std::string::npos) << response.Error();
    // The handshake fails before any HTTP is sent, so the server has no request to record.
    EXPECT_EQ(tls.RequestCount(), 0u);
}

TEST_F(HttpRequestsTest, ASlowBodyArrivesWhole)
{
    // Running numbers make a lost, repeated or swapped piece visible. The text is 690 bytes long:
    // 10 entries of 2, 90 of 3 and 100 of 4.
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += std::to_string(i) + ",";
    m_Server.Handle("/slow", LoopbackReply::Trickle(200, body, 64, std::chrono::milliseconds(2)));

    HttpResponse response = Fetch(HttpRequest::Get(m_Server.Url("/slow")));

    ASSERT_FALSE(response.Failed()) << response.Error();
    EXPECT_EQ(response.Body(), body);
}

TEST_F(HttpRequestsTest, ABodyOverItsLimitAbortsTheTransferAsAFailure)
{
    constexpr std::uint64_t kMiB = 1024 * 1024;
    struct Case
    {
        const char* name;
        LoopbackReply reply;
        std::uint64_t limit;
        bool exceeded;
        std::uint64_t bodyBytes;
    };
    // The limit is inclusive: 1000 bytes pass under a limit of 1000, and 1001 fail with an empty
    // body. It applies whether or not the length was announced, and a limit of 0 means none, so 3
    // MiB arrive in full.
    const std::vector<Case> cases = {
        {"announced length over the limit", LoopbackReply::Huge(200, 64 * kMiB, true), kMiB, true, 0},
        {"chunked body over the limit", LoopbackReply::Huge(200, 64 * kMiB, false), kMiB, true, 0},
        {"error status over the limit", LoopbackReply::Huge(500, 4 * kMiB, false), kMiB, true, 0},
        {"exactly the limit", LoopbackReply::Answer(200, std::string(1000, 'b')), 1000, false, 1000},
        {"one byte over", LoopbackReply::Answer(200, std::string(1001, 'b')), 1000, true, 0},
        {"no limit", LoopbackReply::Huge(200, 3 * kMiB, false), 0, false, 3 * kMiB},
    };
    for (const auto& c : cases) {
        m_Server.Handle("/big", c.reply);
        HttpResponse response = Fetch(HttpRequest::Get(m_Server.Url("/big")).SetMaxBodyBytes(c.limit));
        EXPECT_EQ(response.BodyLimitExceeded(), c.exceeded) << c.name;
        // An exceeded limit also reports as a connection failure, even for the 500 reply;
        // BodyLimitExceeded() is what tells the two apart.
        EXPECT_EQ(response.ConnectionFailed(), c.exceeded) << c.name;
        EXPECT_EQ(response.Body().size(), c.bodyBytes) << c.name;
        if (c.exceeded) {
            EXPECT_EQ(response.Error(), "Response body exceeds the limit of " + std::to_string(c.limit) +
                                            " bytes; transfer aborted")
                << c.name;
        }
    }
}

TEST_F(HttpRequestsTest, PlainHttpToAHostBeyondLoopbackWarnsOncePerHost)
{
    struct Case
    {
        std::string url;
        bool warns;
    };
    // Every request is aborted before a frame runs, so nothing here touches the network.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:1/x", false},  {"http://127.45.6.7/x", false},
        {"http://localhost:1/x", false},  {"http://LocalHost/x", false},
        {"http://[::1]:1/x", false},      {"https://192.0.2.10/x", false},
        {"http://192.0.2.10/x", true},    {"http://192.0.2.10:8080/other", false},
        {"http://stats.example/x", true}, {"http://STATS.example/y", false},
        {"http://[2001:db8::1]/x", true}, {"http://128.0.0.1/x", true},
    };
    int expected = 0;
    for (const auto& c : cases) {
        int before = m_Run.Log().Count(LogLevel::Warning);
        // The warning has to be logged within Send itself: no frame runs before the count is read.
        Client().Send(HttpRequest::Get(c.url), [](const HttpResponse&) {}).Abort();
        expected += c.warns ? 1 : 0;
        EXPECT_EQ(m_Run.Log().Count(LogLevel::Warning) - before, c.warns ? 1 : 0) << c.url;
    }
    // Four hosts warn in all. Comparing the total from zero also fails if anything else in the run
    // logged a warning.
    EXPECT_EQ(m_Run.Log().Count(LogLevel::Warning), expected);
    // The quotes are part of the search: the message names the bare host, without a port.
    EXPECT_EQ(m_Run.Log().CountContaining("\"192.0.2.10\""), 1);
    EXPECT_EQ(m_Run.Log().CountContaining("\"stats.example\""), 1);
    EXPECT_EQ(Client().Pending(), 0u);
}

} // namespace
