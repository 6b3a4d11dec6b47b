/*
 * Drives a real server through its HTTP endpoints and checks statuses, headers, exact bodies and
 * what ends up in the database. A typical test starts a RunningServer, sends requests through its
 * client and reads the tallies back from the rounds endpoint. Tests that open the database file a
 * second time, or read the access log, stop the server first so that its work is finished. The
 * tests of voting basics run once for each commit mode, and the one about leftover request bodies
 * talks over a raw connection, where every response can be counted.
 */
#include "server/StatsServer.h"
#include "server/FormBody.h"
#include "server/RoundsSnapshot.h"
#include "server/Validation.h"
#include "server/VoteWriter.h"
#include "tests/server/support/RawHttp.h"
#include "tests/server/support/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <regex>
#include <thread>

namespace stats {
namespace {

using test::PostForm;
using test::RunningServer;
using test::Vote;

// Without a response this records a failure and returns an empty string, which no expected body
// equals and which ParseRounds cannot parse: nlohmann::json throws on it.
std::string Rounds(httplib::Client& client)
{
    auto result = client.Get(GetRoundsPath);
    EXPECT_TRUE(result);
    if (!result)
        return {};
    EXPECT_EQ(result->status, 200);
    return result->body;
}

// votes_total and votes_A of every round in a get_rounds body, by (L_ID, R_ID).
using Tally = std::pair<int64_t, int64_t>;
using Key = std::pair<std::string, std::string>;

// The map drops the order of the items, so tests that care about order compare the raw body
// instead. Looking up a round that is absent gives {0, 0}, which shows up as a failed comparison
// and not as a crash.
std::map<Key, Tally> ParseRounds(const std::string& body)
{
    std::map<Key, Tally> rounds;
    nlohmann::json parsed = nlohmann::json::parse(body);
    for (const auto& item : parsed.at("Items"))
        rounds[{item.at("L_ID"), item.at("R_ID")}] = {item.at("votes_total"), item.at("votes_A")};
    return rounds;
}

// Opens the file through a store of its own, so it sees what was really written to the database
// and nothing that the server only holds in memory.
std::vector<StoredRound> StoredRounds(const std::string& dbPath)
{
    std::string error;
    auto store = SqliteVoteStore::Open(dbPath, error);
    EXPECT_TRUE(store) << error;
    std::vector<StoredRound> rounds;
    if (store) {
        EXPECT_TRUE(store->LoadRounds(rounds));
    }
    return rounds;
}

} // namespace

// GoogleTest finds this printer by argument-dependent lookup, which searches the namespace of
// CommitMode but not an unnamed namespace inside it. That is why the unnamed namespace is closed
// above and opened again below.
void PrintTo(CommitMode mode, std::ostream* os)
{
    *os << (mode == CommitMode::Group ? "group commit" : "one transaction per vote");
}

namespace {

// Each TEST_P of this suite runs twice, once with group commit and once with a transaction per
// vote, and must see the same behaviour both times. A test has to pass Options() to its server, or
// the parameter has no effect.
class EveryCommitMode : public testing::TestWithParam<CommitMode>
{
protected:
    ServerOptions Options() const
    {
        ServerOptions options = test::TestOptions();
        options.commitMode = GetParam();
        return options;
    }
};

INSTANTIATE_TEST_SUITE_P(StatsServer, EveryCommitMode, testing::Values(CommitMode::Group, CommitMode::Single),
                         [](const testing::TestParamInfo<CommitMode>& mode) {
                             // The suffix becomes part of the test's name, where GoogleTest allows
                             // no spaces, so the wording of PrintTo cannot be used here.
                             return mode.param == CommitMode::Group ? "Group" : "Single";
                         });

TEST_P(EveryCommitMode, GetRoundsAnswersTheExactWireBody)
{
    RunningServer server(Options());
    auto client = server.Client();
    auto empty = client->Get(GetRoundsPath);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_EQ(empty->body, R"({"Items":[]})");
    EXPECT_EQ(empty->get_header_value("Content-Type"), "application/json");

    // Two of the five answers are true, which gives the votes_total of 5 and votes_A of 2 expected
    // below.
    for (bool answeredA : {true, false, true, false, false}) {
        auto result = Vote(*client, "a", "b", answeredA);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 204);
        EXPECT_EQ(result->body, "");
    }
    ASSERT_EQ(Vote(*client, "L-food", "R-food-001", false)->status, 204);
    // Comparing the whole text pins the field order and the spacing as well as the numbers. The
    // round "a" comes before "L-food" although it sorts after it in byte order: rounds are listed
    // in the order of their first vote.
    EXPECT_EQ(Rounds(*client), R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":5,"votes_A":2},)"
                               R"({"L_ID":"L-food","R_ID":"R-food-001","votes_total":1,"votes_A":0}]})");
}

TEST_P(EveryCommitMode, EveryAcknowledgedVoteIsInTheNextAnswerAndReadersShareSnapshots)
{
    RunningServer server(Options());
    auto client = server.Client();
    for (int i = 1; i <= 20; ++i) {
        ASSERT_EQ(Vote(*client, "L", "R", i % 4 == 0)->status, 204);
        auto rounds = ParseRounds(Rounds(*client));
        // Every fourth vote is for A, so integer division gives the running count: after vote 7
        // the tally is {7, 1}, after vote 20 it is {20, 5}. Reading after each vote catches an
        // answer built from a stale snapshot.
        EXPECT_EQ((rounds[{"L", "R"}]), (Tally{i, i / 4}));
    }
    // Taken after the last vote has been read back, so the snapshot is already current and ten
    // more reads have no reason to rebuild it.
    uint64_t rebuilds = server.Server().Snapshot().Rebuilds();
    for (int i = 0; i < 10; ++i)
        Rounds(*client);
    EXPECT_EQ(server.Server().Snapshot().Rebuilds(), rebuilds) << "no vote, no new serialisation";
}

// Sixteen threads cast 120 votes each, 1920 in all. The client's own count of acknowledged votes
// is compared first with the served tally and then with the database file, so both a lost vote and
// one counted twice would show.
TEST_P(EveryCommitMode, ConcurrentVotesForOneRoundAllCountExactlyOnce)
{
    RunningServer server(Options());
    constexpr int Threads = 16;
    constexpr int VotesEach = 120;
    std::atomic<int64_t> acknowledged = 0;
    std::atomic<int64_t> acknowledgedA = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // are still running. Everything else is shared by reference, which is why the two counters
        // are atomic.
        threads.emplace_back([&, t] {
            auto client = server.Client();
            client->set_keep_alive(true);
            for (int i = 0; i < VotesEach; ++i) {
                // Shifting by the thread number makes the threads disagree at any given step. Each
                // still answers A 40 times out of 120, so a full run has 640 votes for A.
                bool answeredA = (i + t) % 3 == 0;
                auto result = Vote(*client, "L-hot", "R-hot", answeredA);
                if (result && result->status == 204) {
                    ++acknowledged;
                    acknowledgedA += answeredA ? 1 : 0;
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Checked before the tallies: if some votes were refused, the later comparisons could still
    // agree with each other on a smaller number.
    EXPECT_EQ(acknowledged, Threads * VotesEach);
    auto client = server.Client();
    auto rounds = ParseRounds(Rounds(*client));
    EXPECT_EQ((rounds[{"L-hot", "R-hot"}]), (Tally{acknowledged.load(), acknowledgedA.load()}));
    server.Stop();
    auto stored = StoredRounds(server.DatabasePath());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].counts, (RoundCounts{acknowledged.load(), acknowledgedA.load()}));
}

// One request that must be refused. The reason is kept without the line feed that ends the
// server's answer; the test adds it when comparing.
struct BadRequest
{
    const char* what;
    const char* path;
    std::string contentType;
    std::string body;
    int status;
    std::string reason;
};

TEST(StatsServer, BadInputIsRefusedWithOneLineReasonAndChangesNothing)
{
    // One byte over the limit, the smallest length that must be refused.
    std::string longId(MaxIdBytes + 1, 'x');
    std::string item = R"({"L_ID":"a","name_en":"b","name_ru":"c"})";
    std::string tooMany = "[";
    // The bound is inclusive, so the array holds one pack more than allowed. The items are kept
    // tiny so that the encoded form stays under the body limit; otherwise the answer would be 413
    // and the pack count would never be looked at.
    for (size_t i = 0; i <= MaxLibrariesPerRequest; ++i)
        tooMany += (i ? "," : "") + item;
    tooMany += "]";
    const std::string form = "application/x-www-form-urlencoded";
    // Some inputs need decoding by hand. "+1" is a space and a 1, and "R_ID" without "=" is
    // present but empty, not missing. For the bad name, two halves of the JSON are encoded as a
    // field "x", substr(2) cuts off "x=", and %FF goes between them. The 24 bytes before it make
    // it byte 25, counting from one. Likewise "%5B%7B" decodes to two bytes, so the error is at
    // byte 3, where the input ends.
    const BadRequest cases[] = {
        {"no fields", UpdateRoundPath, form, "", 400, "missing field L_ID"},
        {"no R_ID", UpdateRoundPath, form, "L_ID=a&was_Answered_A=1", 400, "missing field R_ID"},
        {"no answer", UpdateRoundPath, form, "L_ID=a&R_ID=b", 400, "missing field was_Answered_A"},
        {"empty L_ID", UpdateRoundPath, form, "L_ID=&R_ID=b&was_Answered_A=1", 400, "L_ID must not be empty"},
        {"empty R_ID", UpdateRoundPath, form, "L_ID=a&R_ID&was_Answered_A=1", 400, "R_ID must not be empty"},
        {"long L_ID", UpdateRoundPath, form, "L_ID=" + longId + "&R_ID=b&was_Answered_A=1", 400,
         "L_ID is longer than 128 bytes"},
        {"invalid UTF-8", UpdateRoundPath, form, "L_ID=a&R_ID=%FF&was_Answered_A=1", 400,
         "R_ID is not valid UTF-8"},
        {"overlong UTF-8", UpdateRoundPath, form, "L_ID=%C0%AF&R_ID=b&was_Answered_A=1", 400,
         "L_ID is not valid UTF-8"},
        {"raw invalid UTF-8", UpdateRoundPath, form, "L_ID=a\xFE&R_ID=b&was_Answered_A=1", 400,
         "L_ID is not valid UTF-8"},
        {"answer 2", UpdateRoundPath, form, "L_ID=a&R_ID=b&was_Answered_A=2", 400,
         "was_Answered_A must be \"0\" or \"1\""},
        {"answer true", UpdateRoundPath, form, "L_ID=a&R_ID=b&was_Answered_A=true", 400,
         "was_Answered_A must be \"0\" or \"1\""},
        {"answer 01", UpdateRoundPath, form, "L_ID=a&R_ID=b&was_Answered_A=01", 400,
         "was_Answered_A must be \"0\" or \"1\""},
        {"answer with space", UpdateRoundPath, form, "L_ID=a&R_ID=b&was_Answered_A=+1", 400,
         "was_Answered_A must be \"0\" or \"1\""},
        {"empty answer", UpdateRoundPath, form, "L_ID=a&R_ID=b&was_Answered_A=", 400,
         "was_Answered_A must be \"0\" or \"1\""},
        {"two answers", UpdateRoundPath, form, "L_ID=a&R_ID=b&was_Answered_A=1&was_Answered_A=0", 400,
         "field was_Answered_A appears more than once"},
        {"two L_IDs", UpdateRoundPath, form, "L_ID=a&L_ID=c&R_ID=b&was_Answered_A=1", 400,
         "field L_ID appears more than once"},
        {"broken escape", UpdateRoundPath, form, "L_ID=a%G1&R_ID=b&was_Answered_A=1", 400,
         "malformed percent-encoding in the form body"},
        {"cut escape", UpdateRoundPath, form, "L_ID=a&R_ID=b&was_Answered_A=1%", 400,
         "malformed percent-encoding in the form body"},
        {"plain text", UpdateRoundPath, "text/plain", "L_ID=a&R_ID=b&was_Answered_A=1", 400,
         "Content-Type must be application/x-www-form-urlencoded"},
        {"JSON body", UpdateRoundPath, "application/json", R"({"L_ID":"a","R_ID":"b","was_Answered_A":"1"})",
         400, "Content-Type must be application/x-www-form-urlencoded"},
        {"multipart", UpdateRoundPath, "multipart/form-data; boundary=xx",
         "--xx\r\nContent-Disposition: form-data; name=\"L_ID\"\r\n\r\na\r\n--xx--\r\n", 400,
         "Content-Type must be application/x-www-form-urlencoded"},
        {"other charset", UpdateRoundPath, form + "; charset=windows-1251", "L_ID=a&R_ID=b&was_Answered_A=1",
         400, "the form must be encoded as UTF-8"},
        {"no json", UpdateLibrariesPath, form, "L_ID=a", 400, "missing field json"},
        {"wrapped json", UpdateLibrariesPath, form, FormBody::Encode({{"json", R"({"Items":[]})"}}), 400,
         "json must be an array of objects"},
        {"number name", UpdateLibrariesPath, form,
         FormBody::Encode({{"json", R"([{"L_ID":"a","name_en":7,"name_ru":"c"}])"}}), 400,
         "json item 0: field name_en must be a string"},
        {"long pack ID", UpdateLibrariesPath, form,
         FormBody::Encode({{"json", R"([{"L_ID":")" + longId + R"(","name_en":"b","name_ru":"c"}])"}}), 400,
         "json item 0: L_ID is longer than 128 bytes"},
        {"bad UTF-8 name", UpdateLibrariesPath, form,
         "json=" + FormBody::Encode({{"x", R"([{"L_ID":"a","name_en":")"}}).substr(2) + "%FF" +
             FormBody::Encode({{"x", R"(","name_ru":"c"}])"}}).substr(2),
         400, "json is not valid JSON (at byte 25)"},
        {"too many packs", UpdateLibrariesPath, form, FormBody::Encode({{"json", tooMany}}), 400,
         "json holds more than 10000 packs"},
        {"not JSON", UpdateLibrariesPath, form, "json=%5B%7B", 400, "json is not valid JSON (at byte 3)"},
    };

    RunningServer server;
    auto client = server.Client();
    // The publish token goes with every case, so a refusal on the libraries endpoint is about the
    // form and not about a missing authorization.
    const httplib::Headers token = {{"Authorization", std::string("Bearer ") + test::TestPublishToken}};
    for (const BadRequest& c : cases) {
        auto result = client->Post(c.path, token, c.body, c.contentType);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
        EXPECT_EQ(result->body, c.reason + "\n") << c.what;
    }
    // All cases ran against this one server, so a single look at the end proves that none of them
    // left a vote behind.
    EXPECT_EQ(Rounds(*client), R"({"Items":[]})");
    std::vector<LibraryNames> names;
    // Stop leaves the store open for this object: the names can still be loaded through it
    // afterwards.
    server.Stop();
    EXPECT_TRUE(server.Server().Store().LoadLibraries(names));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(StoredRounds(server.DatabasePath()).empty());
}

TEST(StatsServer, SqlMetacharactersInIdsAreStoredLiterally)
{
    // The pairs are chosen to collide if an ID were ever used as a pattern or pasted into a
    // statement: as a LIKE pattern, "L_%" would also match "L_a". The last one is built with an
    // explicit length because a plain C string would end at its zero byte.
    const std::vector<std::pair<std::string, std::string>> ids = {
        {"L'; DROP TABLE rounds; --", "R-1"},
        {"L-1", "\" OR 1=1 --"},
        {"L_%", "R_%"},
        {"L_a", "R_a"},
        {"a' || 'b", "Robert'); DELETE FROM libraries;--"},
        {"back\\slash", "semi;colon"},
        {"nul", std::string("a\0b", 3)},
    };
    RunningServer server;
    auto client = server.Client();
    for (const auto& [libraryId, roundId] : ids)
        ASSERT_EQ(Vote(*client, libraryId, roundId, true)->status, 204) << libraryId;
    ASSERT_EQ(test::Publish(
                  *client,
                  FormBody::Encode(
                      {{"json", R"([{"L_ID":"x'); DROP TABLE rounds;--","name_en":"%_","name_ru":"'"}])"}}))
                  ->status,
              204);

    auto rounds = ParseRounds(Rounds(*client));
    ASSERT_EQ(rounds.size(), ids.size());
    // A tally of exactly one each shows that no two IDs were merged and that no vote landed on a
    // neighbour.
    for (const auto& key : ids)
        EXPECT_EQ(rounds[key], (Tally{1, 1})) << key.first;

    server.Stop();
    auto stored = StoredRounds(server.DatabasePath());
    ASSERT_EQ(stored.size(), ids.size());
    // Comparing by index relies on the store returning rounds in the order of their first vote,
    // which is the order of the list above.
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(stored[i].key.libraryId, ids[i].first);
        EXPECT_EQ(stored[i].key.roundId, ids[i].second);
    }
    std::vector<LibraryNames> names;
    ASSERT_TRUE(server.Server().Store().LoadLibraries(names));
    EXPECT_EQ(names, (std::vector<LibraryNames>{{"x'); DROP TABLE rounds;--", "%_", "'"}}));
}

TEST(StatsServer, PackNamesAreUpsertedAndKeepEveryLetter)
{
    RunningServer server;
    auto client = server.Client();
    auto publish = [&](const std::string& json) {
        auto result = test::Publish(*client, FormBody::Encode({{"json", json}}));
        // No response at all becomes -1, which no HTTP status equals, so the comparison fails
        // without dereferencing an empty result.
        return result ? result->status : -1;
    };
    EXPECT_EQ(
        publish(
            R"([{"L_ID":"L-a","name_en":"Food","name_ru":"Еда"},{"L_ID":"L-b","name_en":"Q \"x\" \\","name_ru":"Б"}])"),
        204);
    // Publishes one of the two packs again. The other is left out, which must not delete it.
    EXPECT_EQ(publish(R"([{"L_ID":"L-a","name_en":"Food & drink","name_ru":"Еда и питьё"}])"), 204);
    // The same pack twice in one request is accepted, and the later entry wins.
    EXPECT_EQ(
        publish(
            R"([{"L_ID":"L-c","name_en":"first","name_ru":"1"},{"L_ID":"L-c","name_en":"last","name_ru":"2"}])"),
        204);
    EXPECT_EQ(publish("[]"), 204);
    // The missing name_ru refuses the request, so L-a has to keep the names from the second
    // publish.
    EXPECT_EQ(publish(R"([{"L_ID":"L-a","name_en":"broken"}])"), 400);

    std::vector<LibraryNames> names;
    ASSERT_TRUE(server.Server().Store().LoadLibraries(names));
    EXPECT_EQ(names,
              (std::vector<LibraryNames>{
                  {"L-a", "Food & drink", "Еда и питьё"}, {"L-b", "Q \"x\" \\", "Б"}, {"L-c", "last", "2"}}));
}

TEST(StatsServer, BodiesOverOneMebibyteAreRefusedAndOneMebibyteIsNot)
{
    RunningServer server;
    auto client = server.Client();
    const std::string vote = "L_ID=a&R_ID=b&was_Answered_A=1&pad=";
    // The padding fills the body to exactly MaxBodyBytes. It sits in a field the endpoint does not
    // know, which is ignored, so this vote counts.
    std::string exact = vote + std::string(MaxBodyBytes - vote.size(), 'x');
    auto accepted = PostForm(*client, UpdateRoundPath, exact);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 204);

    // One more byte tips the same form over the limit, on both endpoints that take a body.
    for (const char* path : {UpdateRoundPath, UpdateLibrariesPath}) {
        auto refused = PostForm(*client, path, exact + "x");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 413) << path;
        EXPECT_EQ(refused->body, "the request body is larger than 1 MiB\n");
    }

    // Without a length up front the limit still holds while the chunks arrive.
    size_t sent = 0;
    // The provider is called until it reports done. It first sends the start of a valid vote and
    // then pieces of 64 KiB, up to a little over twice the limit, so the server has to refuse
    // while data is still arriving.
    auto chunked = client->Post(
        UpdateRoundPath,
        [&](size_t, httplib::DataSink& sink) {
            if (sent > 2 * MaxBodyBytes) {
                sink.done();
                return true;
            }
            std::string chunk = sent == 0 ? vote : std::string(64 * 1024, 'x');
            sent += chunk.size();
            return sink.write(chunk.data(), chunk.size());
        },
        "application/x-www-form-urlencoded");
    // The server may close the connection while the client is still writing, and then the client
    // has no response to show. The status is therefore checked only if one came back.
    if (chunked) {
        EXPECT_EQ(chunked->status, 413);
    }
    // A new client is used because the refused upload may have ended the old connection. The only
    // vote is the one that fitted the limit exactly.
    EXPECT_EQ((ParseRounds(Rounds(*server.Client()))[{"a", "b"}]), (Tally{1, 1}));
}

TEST(StatsServer, WrongMethodsGet405WithTheAllowedOnes)
{
    struct Case
    {
        const char* method;
        const char* path;
        const char* allow;
    };
    const Case cases[] = {
        {"GET", UpdateRoundPath, "POST, OPTIONS"},       {"PUT", UpdateRoundPath, "POST, OPTIONS"},
        {"PATCH", UpdateRoundPath, "POST, OPTIONS"},     {"DELETE", UpdateRoundPath, "POST, OPTIONS"},
        {"GET", UpdateLibrariesPath, "POST, OPTIONS"},   {"DELETE", UpdateLibrariesPath, "POST, OPTIONS"},
        {"POST", GetRoundsPath, "GET, HEAD, OPTIONS"},   {"PUT", GetRoundsPath, "GET, HEAD, OPTIONS"},
        {"DELETE", GetRoundsPath, "GET, HEAD, OPTIONS"}, {"POST", HealthPath, "GET, HEAD, OPTIONS"},
    };
    RunningServer server;
    auto client = server.Client();
    for (const Case& c : cases) {
        httplib::Request request;
        request.method = c.method;
        request.path = c.path;
        // Every method but GET carries a form that would be a valid vote, so a request that
        // slipped past the method check would show up in the tallies at the end.
        if (std::string(c.method) != "GET") {
            request.body = "L_ID=a&R_ID=b&was_Answered_A=1";
            request.set_header("Content-Type", "application/x-www-form-urlencoded");
        }
        auto result = client->send(request);
        ASSERT_TRUE(result) << c.method << " " << c.path;
        EXPECT_EQ(result->status, 405) << c.method << " " << c.path;
        EXPECT_EQ(result->get_header_value("Allow"), c.allow);
        EXPECT_EQ(result->body,
                  std::string("method ") + c.method + " is not allowed here (allowed: " + c.allow + ")\n");
    }
    auto options = client->Options(UpdateRoundPath);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 204);
    EXPECT_EQ(options->get_header_value("Allow"), "POST, OPTIONS");
    auto head = client->Head(GetRoundsPath);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // A HEAD answer has the status of the matching GET but must not carry its body.
    EXPECT_TRUE(head->body.empty());
    EXPECT_EQ(Rounds(*client), R"({"Items":[]})");
}

TEST(StatsServer, ARefusedBodyIsNeverReadAsTheNextRequest)
{
    RunningServer server;
    // Bodies that hold requests, far longer than one read, so that a body left unread would
    // surface as extra responses.
    std::string smuggled;
    // Each repeated block is a complete vote request whose body is exactly 30 bytes. If the server
    // stopped reading early, what is left would parse as real votes for the round "s".
    while (smuggled.size() < 20000)
        smuggled += "POST /service/dualmind/update_round.php HTTP/1.1\r\nHost: x\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 30\r\n\r\n"
                    "L_ID=s&R_ID=s&was_Answered_A=1";
    // Builds a request with the true length of its body, so that the server can tell where the
    // next request begins.
    auto request = [&](const std::string& head, const std::string& body) {
        return head + "Host: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // Asks the server to close after answering, which ends the conversation, so its 200 must be
    // the last status.
    const std::string closing = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

    // A wrong method with a body, a wrong content type, a form the server refuses: each body is read
    // and dropped, and the connection carries on with the request that really follows.
    std::vector<std::string> conversation = {
        request("POST /service/dualmind/get_rounds.php HTTP/1.1\r\n", smuggled),
        request("PUT /service/dualmind/update_round.php HTTP/1.1\r\n", smuggled),
        request("POST /service/dualmind/update_round.php HTTP/1.1\r\nContent-Type: text/plain\r\n", smuggled),
        request("POST /service/dualmind/update_round.php HTTP/1.1\r\nContent-Type: multipart/form-data; "
                "boundary=b\r\n",
                "--b\r\nContent-Disposition: form-data; name=\"L_ID\"\r\n\r\n" + smuggled + "\r\n--b--\r\n"),
        request("POST /service/dualmind/update_round.php HTTP/1.1\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\n",
                "L_ID=a&R_ID=b&was_Answered_A=9&pad=" + std::string(20000, 'x')),
        closing,
    };
    // Six requests must give six statuses, in order. A further status would mean that part of a
    // body was taken for a request.
    EXPECT_EQ(test::RawConversation(server.Port(), conversation),
              (std::vector<int>{405, 405, 400, 400, 400, 200}));

    std::string large;
    // The loop goes on while the size equals the limit, so the result is always at least one byte
    // over it.
    while (large.size() <= MaxBodyBytes)
        large += smuggled;
    std::string chunked;
    for (size_t at = 0; at < large.size(); at += 50000) {
        std::string piece = large.substr(at, 50000);
        char size[16];
        // Chunk sizes are written in hexadecimal: a full piece of 50000 bytes is announced as
        // "c350".
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        chunked += size + piece + "\r\n";
    }
    // A chunk of size zero marks the end of a chunked body.
    chunked += "0\r\n\r\n";
    const std::string head = "POST /service/dualmind/update_round.php HTTP/1.1\r\nHost: x\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n";
    // A body over the limit is refused and the connection closed: nothing after it is read as a
    // request.
    EXPECT_EQ(test::RawConversation(server.Port(), {request(head, large), closing}), (std::vector<int>{413}));
    // Without a Content-Length the server learns the size only by counting chunks, yet the outcome
    // must be the same: one 413 and no answer to the request that follows.
    EXPECT_EQ(test::RawConversation(server.Port(),
                                    {head + "Transfer-Encoding: chunked\r\n\r\n" + chunked, closing}),
              (std::vector<int>{413}));

    auto client = server.Client();
    EXPECT_EQ(Rounds(*client), R"({"Items":[]})");
}

TEST(StatsServer, HealthAndUnknownPaths)
{
    RunningServer server;
    auto client = server.Client();
    auto health = client->Get(HealthPath);
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");
    // An X stands where the real path has a dot. If the route were matched as a regular expression
    // with an unescaped dot, this path would be accepted.
    auto missing = client->Get("/service/dualmind/get_roundsXphp");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "no such endpoint\n");
}

TEST(StatsServer, TheVoteLimitPerClientCountsOnlyValidVotes)
{
    ServerOptions options = test::TestOptions();
    options.maxVotesPerMinute = 3;
    RunningServer server(options);
    auto client = server.Client();
    // Sent before the valid votes, so if a refused vote used up part of the allowance, the third
    // valid one would already be turned away.
    EXPECT_EQ(PostForm(*client, UpdateRoundPath, "L_ID=a&R_ID=b&was_Answered_A=7")->status, 400);
    // Three different rounds, which shows that the limit belongs to the client and not to a round.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Vote(*client, "a", "r" + std::to_string(i), true)->status, 204);
    auto limited = Vote(*client, "a", "other", true);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(limited->get_header_value("Retry-After"), "60");
    EXPECT_EQ(limited->body, "too many votes from this address; try again later\n");
    // The vote answered with 429 was not stored: the round "other" is missing.
    EXPECT_EQ(ParseRounds(Rounds(*client)).size(), 3u);
}

TEST(StatsServer, ARoundAtTheLargestCountRefusesFurtherVotes)
{
    // Writes the round straight into the store, one vote below the largest count, because casting
    // that many votes over HTTP is out of the question. The next vote reaches the limit and is
    // accepted; the one after it gets 409 and changes neither number, so votes_A goes from 5 to 6
    // and stays there.
    RunningServer server({}, {}, [](VoteStore& store) {
        std::vector<RoundIncrement> batch = {{{"L", "full"}, {VoteWriter::MaxVotesPerRound - 1, 5}}};
        ASSERT_TRUE(store.AddVotes(batch));
    });
    auto client = server.Client();
    EXPECT_EQ(Vote(*client, "L", "full", true)->status, 204);
    auto refused = Vote(*client, "L", "full", true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 409);
    EXPECT_EQ(Rounds(*client),
              R"({"Items":[{"L_ID":"L","R_ID":"full","votes_total":2147483647,"votes_A":6}]})");
}

TEST(StatsServer, WritesOneAccessLogLinePerRequestThatCannotBeForged)
{
    RunningServer server;
    auto client = server.Client();
    Vote(*client, "a", "b", true);
    client->Get(GetRoundsPath);
    // The encoded line feed decodes to a real one, and the rest imitates a log entry. The log has
    // to write the line feed and the spaces as escapes, or this request would add a line or extra
    // fields.
    client->Get("/evil%0A2099-01-01T00:00:00.000Z 10.0.0.1 GET /healthz 200 3 0.01ms");
    PostForm(*client, UpdateRoundPath, "broken=%");
    // An answer can reach the client before its log line is written, so the server is stopped
    // before the lines are read.
    server.Stop();
    auto lines = server.AccessLines();
    ASSERT_EQ(lines.size(), 4u);
    // Each request is logged by its own thread after its answer went out, so the order may vary.
    auto count = [&](const std::string& fragment) {
        // Counts the lines that hold the fragment, not how often it occurs.
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(fragment) != std::string::npos;
        });
    };
    EXPECT_EQ(count(" 127.0.0.1 POST /service/dualmind/update_round.php 204 0 "), 1);
    EXPECT_EQ(count(" 127.0.0.1 GET /service/dualmind/get_rounds.php 200 "), 1);
    EXPECT_EQ(count(" GET /evil\\x0A2099-01-01T00:00:00.000Z\\x2010.0.0.1\\x20GET\\x20/healthz"), 1);
    EXPECT_EQ(count(" POST /service/dualmind/update_round.php 400 "), 1);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        // The pattern is anchored at both ends and allows no spaces inside the method or the path,
        // so an extra field anywhere in a line makes it fail.
        EXPECT_TRUE(std::regex_search(
            line,
            std::regex(
                R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 127\.0\.0\.1 \S+ \S+ \d{3} \d+ \d+\.\d\dms$)")))
            << line;
    }
}

TEST(StatsServer, AServerStoppedBeforeServingGivesItsPortBack)
{
    test::TempFolder folder;
    auto open = [&](const std::string& name) {
        std::string error;
        auto store = SqliteVoteStore::Open(folder.File(name), error);
        EXPECT_TRUE(store) << error;
        return store;
    };
    ServerOptions options;
    // Port 0 lets the system pick a free port, which is read back after Start.
    options.port = 0;
    auto first = std::make_unique<StatsServer>(options, open("a.db"), [](std::string_view) {});
    std::string error;
    ASSERT_TRUE(first->Start(error)) << error;
    // The second server must get this very port. The first object is still alive when it starts,
    // so the port has to be released by Stop or Run and not by the destructor.
    options.port = first->Port();
    first->Stop();
    first->Run(); // returns at once: stopped before it served
    StatsServer second(options, open("b.db"), [](std::string_view) {});
    EXPECT_TRUE(second.Start(error)) << error;
}

TEST(StatsServer, VotesSurviveARestartOnTheSameDatabase)
{
    // The folder is declared outside the inner scope so that the database file outlives the first
    // server. That server is destroyed before the second one opens the file.
    test::TempFolder folder;
    std::string db = folder.File("stats.db");
    {
        RunningServer first({}, db);
        auto client = first.Client();
        Vote(*client, "L-1", "R-2", true);
        Vote(*client, "L-1", "R-1", false);
        Vote(*client, "L-1", "R-2", false);
    }
    RunningServer second({}, db);
    auto client = second.Client();
    // R-2 is still listed before R-1, so the order of first votes is kept across the restart as
    // well. Its two votes, one of them for A, give 2 and 1.
    EXPECT_EQ(Rounds(*client), R"({"Items":[{"L_ID":"L-1","R_ID":"R-2","votes_total":2,"votes_A":1},)"
                               R"({"L_ID":"L-1","R_ID":"R-1","votes_total":1,"votes_A":0}]})");
}

} // namespace
} // namespace stats
