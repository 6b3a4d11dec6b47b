/*
 * Runs a web controller in a headless engine against a local HTTP server and checks what it sends,
 * how served vote counts end up in the catalogue, what gets saved and what gets logged. A typical
 * fixture test registers a canned reply, triggers a request, steps frames until the controller is
 * quiet, then compares votes, save records, log lines and received requests. Cases that share one
 * fixture are separated by a reset, which also plants the values that the vote and save checks
 * compare against. The service address override is static state that outlives a test, so whoever
 * sets it clears it again.
 */
#include "game/Web/WebController.h"
#include "BuildSettings.h"
#include "engine/core/Jobs.h"
#include "engine/core/SceneObject.h"
#include "engine/http/HttpClient.h"
#include "engine/save/SaveStore.h"
#include "tests/game/Web/WebTestCatalogue.h"
#include "tests/support/Deadline.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using engine::LogLevel;
using Quillmere::Library::Rounds::Round;
using Quillmere::Web::WebController;
using testing_support::Deadline;
using testing_support::HeadlessRun;
using testing_support::LoopbackReply;
using testing_support::LoopbackRequest;
using testing_support::LoopbackServer;

namespace {

// Marks a pack record the merge has not written.
constexpr const char* kUntouched = "untouched";

// New counts of one round of the fixture's catalogue.
struct Votes
{
    // Positions in the catalogue rather than IDs, because packs 1 and 2 have the same ID and could
    // not be told apart by it.
    size_t pack, round;
    // Expected counts after the merge. The service sends a total and the votes for A, so b is the
    // difference: a total of 5 with 2 for A is written here as 2, 3.
    int32_t a, b;
};

// A controller on a headless run, talking to a loopback service, over this catalogue:
//   0 "a"   rounds b, c      (English and Russian names)
//   1 "dup" round r
//   2 "dup" rounds r, s      (shares its ID with pack 1)
//   3 "z"   round q          (a name with quotes and a backslash, no Russian one)
class WebControllerTest : public ::testing::Test
{
protected:
    WebControllerTest()
    {
        // The server member is already constructed here, so its address is known before the
        // controller exists and before anything can be sent.
        WebController::SetServiceBaseLinkOverride(m_Server.BaseUrl());
        m_Db = web_tests::MakeCatalogue({{"a", {"b", "c"}, "Food", "Еда и «напитки»"},
                                         {"dup", {"r"}, "First", ""},
                                         {"dup", {"r", "s"}, "Second", ""},
                                         {"z", {"q"}, "Zed \"the\" \\ last", ""}});
        engine::SceneObject& object = m_Run.Scene().CreateObject("WebController");
        m_Web = object.AddComponent<WebController>();
        m_Web->SetDatabase(m_Db.get());
    }
    // The override is static and would outlive this fixture, leaving the next test pointed at a
    // server that is gone.
    ~WebControllerTest() override { WebController::SetServiceBaseLinkOverride(std::nullopt); }

    engine::HttpClient& Client() { return engine::HttpClient::Of(m_Run.Engine()); }

    // Steps frames until no request, parse or merge of the controller is outstanding. Between
    // frames it waits for network activity, or for a worker's result; never sleeps. The deadline
    // only turns a controller that never settles into a failure instead of a hang.
    bool Settle()
    {
        // All three have to hold at once. A response can have left the client while its parse or
        // merge is still outstanding, so an idle network alone does not mean that the fetch has
        // ended.
        auto quiet = [this] {
            return m_Web->TasksInFlight() == 0 && Client().Pending() == 0 && m_Run.Engine().Queue().Idle();
        };
        for (Deadline deadline; !quiet();) {
            if (deadline.Passed())
                return false;
            // Wait on whichever source can make progress: the sockets while a request is pending,
            // otherwise the queue that worker results come back through. Both waits are bounded,
            // so the loop returns to its deadline check even when nothing happens.
            if (Client().Pending() > 0)
                Client().WaitForActivity(10);
            else
                m_Run.Engine().Queue().WaitUntilReady(10);
            // Waiting does not handle anything by itself; the step lets the engine act on what has
            // arrived.
            m_Run.Step();
        }
        return true;
    }

    // Steps frames, waiting for network activity between them, until `done` holds; false when it
    // still does not after the deadline.
    bool StepUntil(const std::function<bool()>& done)
    {
        // The condition is tested before the first wait, so one that already holds costs no frame.
        // Unlike Settle, this can stop in the middle of a fetch, which the tests of spread merges
        // and of vanishing controllers rely on.
        for (Deadline deadline; !done();) {
            if (deadline.Passed())
                return false;
            Client().WaitForActivity(10);
            m_Run.Step();
        }
        return true;
    }

    // Every round back to one vote each, round a/b answered A, every pack record replaced by a
    // marker so that the packs a merge saved can be told from the others, and a clean log.
    void ResetState()
    {
        for (const auto& pack : m_Db->Libraries()) {
            for (const auto& round : pack->Rounds()) {
                // One rather than zero, so that a merge that writes a zero count is visible as a
                // change.
                round->SetVotes_A(1);
                round->SetVotes_B(1);
                round->SetIsAnswered(false);
                round->SetWasAnsweredA(false);
            }
            m_Run.Store().SaveText(pack->SaveKey(), kUntouched);
        }
        // Gives the merge an answer it could damage. Both flags differ from the false that the
        // loop has just set everywhere, so a round that was rebuilt or cleared would be noticed.
        RoundAt(0, 0).SetIsAnswered(true);
        RoundAt(0, 0).SetWasAnsweredA(true);
        // Cleared last, so that nothing logged or received before this point counts towards the
        // next case. The exact line and request counts in the tests depend on it.
        m_Run.Log().Clear();
        m_Server.ClearRequests();
    }

    // Uses at(), so a wrong position in a test table throws instead of reading past the end.
    Round& RoundAt(size_t pack, size_t round) { return *m_Db->Libraries().at(pack)->Rounds().at(round); }

    // The listed rounds hold their new counts, every other round still one vote each, and round
    // a/b keeps its answer whatever happened.
    void ExpectVotes(const std::vector<Votes>& changed, const std::string& label)
    {
        // Walks the whole catalogue instead of the listed rounds, so an empty list asserts that
        // nothing changed. ResetState must have run before: it sets the single votes and the
        // answer that are expected here.
        for (size_t p = 0; p < m_Db->Libraries().size(); ++p)
            for (size_t r = 0; r < m_Db->Libraries()[p]->Rounds().size(); ++r) {
                int32_t a = 1, b = 1;
                // The scan does not stop at a match, so if a round were listed twice its last
                // entry would count.
                for (const auto& v : changed)
                    if (v.pack == p && v.round == r)
                        a = v.a, b = v.b;
                const Round& round = RoundAt(p, r);
                EXPECT_EQ(round.Votes_A(), a) << label << ": pack " << p << " round " << round.ID();
                EXPECT_EQ(round.Votes_B(), b) << label << ": pack " << p << " round " << round.ID();
            }
        EXPECT_TRUE(RoundAt(0, 0).IsAnswered()) << label << ": the merge never touches the answer";
        EXPECT_TRUE(RoundAt(0, 0).WasAnsweredA()) << label;
    }
    // Compares with the marker that ResetState plants, so it means something only after that call:
    // a key with no record at all also differs from the marker and would read as saved.
    bool Saved(const std::string& id) { return m_Run.Store().LoadText("Library_" + id) != kUntouched; }

    // Serves `reply` for the rounds and runs the fetch to its end.
    void Fetch(LoopbackReply reply)
    {
        // Registered before the request is sent, so the reply is in place by the time the server
        // receives it.
        m_Server.Handle(WebController::GetRoundsPath, std::move(reply));
        WebController::LoadRounds();
        // A fatal assertion leaves this helper alone. The calling test goes on, so after a timeout
        // its own checks run against an unfinished fetch and may fail as well.
        ASSERT_TRUE(Settle()) << "the fetch never finished";
    }

    // Declared first and therefore destroyed last, so the server outlives the engine whose client
    // talks to it.
    LoopbackServer m_Server;
    HeadlessRun m_Run;
    std::unique_ptr<Quillmere::Library::Database> m_Db;
    // Not owned here: the component belongs to its scene object. A test that destroys that object
    // must not use this pointer afterwards.
    WebController* m_Web = nullptr;
};

// The counts are pasted in as raw JSON text, which lets a case pass 5.5, a quoted "5" or a number
// beyond 32 bits. The IDs go between quotes without escaping, so they must not contain quotes or
// backslashes.
std::string Record(const std::string& l, const std::string& r, const std::string& total, const std::string& a)
{
    return R"({"L_ID":")" + l + R"(","R_ID":")" + r + R"(","votes_total":)" + total + R"(,"votes_A":)" + a +
           "}";
}

// Joins raw JSON texts, so an element need not be an object: null or 5 works too. An empty list
// gives an empty array, not an absent key.
std::string Items(const std::vector<std::string>& items)
{
    std::string out = R"({"Items":[)";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out + "]}";
}

} // namespace

TEST_F(WebControllerTest, EachVoteIsOnePostOfItsThreeFormFieldsInOrder)
{
    struct Case
    {
        const char* name;
        std::string l, r;
        bool answeredA;
        std::string body;
    };
    // In the last case a space becomes %20 and not a plus, a real plus becomes %2B, and ü becomes
    // the two bytes of its UTF-8 form, %C3%BC. Left unescaped, the & and = inside the ID would be
    // read as the start of another field.
    const std::vector<Case> cases = {
        {"answer A", "a", "b", true, "L_ID=a&R_ID=b&was_Answered_A=1"},
        {"answer B", "a", "b", false, "L_ID=a&R_ID=b&was_Answered_A=0"},
        {"IDs that need escaping", "L 1&x=ü", "R+2", true,
         "L_ID=L%201%26x%3D%C3%BC&R_ID=R%2B2&was_Answered_A=1"},
    };
    m_Server.Handle(WebController::UpdateRoundPath, LoopbackReply::Answer(200, "ignored"));
    for (const auto& c : cases) {
        ResetState();
        // The escaped IDs of the last case belong to no pack of the catalogue, yet the vote is
        // expected to go out: posting does not depend on the round being known.
        WebController::UpdateRound(c.l, c.r, c.answeredA);
        ASSERT_TRUE(Settle()) << c.name;
        auto requests = m_Server.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        const LoopbackRequest& sent = requests[0];
        EXPECT_EQ(sent.method, "POST") << c.name;
        EXPECT_EQ(sent.target, WebController::UpdateRoundPath) << c.name;
        EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded") << c.name;
        EXPECT_EQ(sent.body, c.body) << c.name;
        // The raw body pins the exact escaping, while the decoded list shows that a form reader
        // gets the original IDs back, in the same order and with no extra field.
        const std::vector<LoopbackRequest::Pair> fields{
            {"L_ID", c.l}, {"R_ID", c.r}, {"was_Answered_A", c.answeredA ? "1" : "0"}};
        EXPECT_EQ(sent.FormFields(), fields) << c.name;
        EXPECT_TRUE(m_Run.Log().All().empty()) << c.name << ": a post that succeeds logs nothing";
    }
}

TEST_F(WebControllerTest, PublishingTheCatalogueSendsTheBareArrayOfNamesInCatalogueOrder)
{
    m_Server.Handle(WebController::UpdateLibrariesPath, LoopbackReply::Answer(200, "ignored"));
    m_Web->UpdateLibraries();
    ASSERT_TRUE(Settle());

    auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const LoopbackRequest& sent = requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, WebController::UpdateLibrariesPath);
    EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
    ASSERT_EQ(sent.FormFields().size(), 1u);
    EXPECT_EQ(sent.FormFields()[0].first, "json");
    // Decoded, this prefix is json=[{"L_ID":"a" and so shows the bare array at the top. Brackets,
    // braces, quotes and colons are all escaped.
    EXPECT_TRUE(sent.body.starts_with("json=%5B%7B%22L_ID%22%3A%22a%22")) << sent.body;

    const std::string json = sent.FormField("json");
    EXPECT_EQ(json, R"([{"L_ID":"a","name_en":"Food","name_ru":"Еда и «напитки»"},)"
                    R"({"L_ID":"dup","name_en":"First","name_ru":"First"},)"
                    R"({"L_ID":"dup","name_en":"Second","name_ru":"Second"},)"
                    R"({"L_ID":"z","name_en":"Zed \"the\" \\ last","name_ru":"Zed \"the\" \\ last"}])");

    // What a standard reader makes of it: the same names, keys in field order, no wrapper.
    auto parsed = nlohmann::ordered_json::parse(json);
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed[0]["name_ru"], "Еда и «напитки»");
    EXPECT_EQ(parsed[3]["name_en"], "Zed \"the\" \\ last");
    // The order-keeping JSON type matters here. The plain one sorts its keys, and L_ID, name_en,
    // name_ru is also their sorted order, so it would hide a wrong order in the text that was
    // sent.
    for (const auto& pack : parsed) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : pack.items())
            keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"L_ID", "name_en", "name_ru"}));
    }
    EXPECT_TRUE(m_Run.Log().All().empty());
}

TEST_F(WebControllerTest, RestoringTheCatalogueEndsWithOnePlainGetOfTheRounds)
{
    m_Server.Handle(WebController::GetRoundsPath,
                    LoopbackReply::Json(200, Items({Record("a", "c", "5", "2")})));
    // LoadRounds is not called here: loading the catalogue has to lead to the fetch by itself, so
    // the reply is registered first.
    m_Db->Load();
    ASSERT_TRUE(Settle());

    auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, WebController::GetRoundsPath);
    EXPECT_EQ(requests[0].body, "");
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
    // The served record for a/c has a total of 5 with 2 for A, which leaves 3 for B.
    EXPECT_EQ(RoundAt(0, 1).Votes_A(), 2) << "the world votes are merged over the restored progress";
    EXPECT_EQ(RoundAt(0, 1).Votes_B(), 3);
}

TEST_F(WebControllerTest, ServedRoundsAreMergedByTheRules)
{
    struct Case
    {
        const char* name;
        LoopbackReply reply;
        std::vector<Votes> changed;
        // Packs not listed must still hold the marker. The ID "dup" stands for the one record that
        // its two packs share.
        std::vector<std::string> saved; // pack IDs whose records were written
        // Compared with the start of the line, so a case may stop before the part that depends on
        // the parser's wording.
        std::string logMentions;        // empty: nothing is logged
    };
    const std::string one = Record("a", "b", "5", "2");
    // Counts replace the old ones and are not added: 5/2 followed by 9/1 for the same round ends
    // as 1 and 8. The range check comes before the subtraction that gives B. Without it, a total
    // of 2147483647 with -2147483648 for A would give 4294967295, which does not fit in 32 bits. A
    // refused record does not stop the good ones beside it, and an ID that matches nothing is
    // dropped without a log line.
    const std::vector<Case> cases = {
        {"one record", LoopbackReply::Json(200, Items({one})), {{0, 0, 2, 3}}, {"a"}, ""},
        {"the same record twice", LoopbackReply::Json(200, Items({one, one})), {{0, 0, 2, 3}}, {"a"}, ""},
        {"the later of two records wins",
         LoopbackReply::Json(200, Items({one, Record("a", "b", "9", "1")})),
         {{0, 0, 1, 8}},
         {"a"},
         ""},
        {"a round the pack does not have",
         LoopbackReply::Json(200, Items({Record("a", "missing", "5", "2")})),
         {},
         {},
         ""},
        {"unknown, empty and differently cased IDs",
         LoopbackReply::Json(200, Items({Record("nope", "b", "5", "2"), Record("", "", "5", "2"),
                                         Record("A", "b", "5", "2"), Record("a", "B", "5", "2")})),
         {},
         {},
         ""},
        {"two packs with one ID: only the first",
         LoopbackReply::Json(200, Items({Record("dup", "r", "10", "4"), Record("dup", "s", "10", "4")})),
         {{1, 0, 4, 6}},
         {"dup"},
         ""},
        // Counts are checked where they enter: 0 <= votes_A <= votes_total.
        {"more votes for A than in all",
         LoopbackReply::Json(200, Items({Record("a", "b", "3", "5")})),
         {},
         {},
         "get_rounds.php: left out 1 malformed item (a/b: votes_A 5 is outside 0 to votes_total 3)"},
        {"the 32-bit limits, A below zero",
         LoopbackReply::Json(200, Items({Record("a", "c", "2147483647", "-2147483648")})),
         {},
         {},
         "get_rounds.php: left out 1 malformed item (a/c: votes_A -2147483648 is outside"},
        {"a total below zero",
         LoopbackReply::Json(200, Items({Record("a", "c", "-1", "0"), one})),
         {{0, 0, 2, 3}},
         {"a"},
         "get_rounds.php: left out 1 malformed item (a/c: votes_A 0 is outside 0 to votes_total -1)"},
        {"the 32-bit limits, all for A or all for B",
         LoopbackReply::Json(
             200, Items({Record("a", "c", "2147483647", "2147483647"), Record("a", "b", "2147483647", "0")})),
         {{0, 1, INT32_MAX, 0}, {0, 0, 0, INT32_MAX}},
         {"a"},
         ""},
        {"a key without a field",
         LoopbackReply::Json(
             200, R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":5,"votes_A":2,"extra":[1]}],"more":1})"),
         {{0, 0, 2, 3}},
         {"a"},
         ""},
        {"an error status with a JSON body is parsed",
         LoopbackReply::Json(500, Items({one})),
         {{0, 0, 2, 3}},
         {"a"},
         ""},
        {"an error status with an HTML body",
         LoopbackReply::Answer(502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html"),
         {},
         {},
         "get_rounds.php: cannot read the response: "},
        {"no Items", LoopbackReply::Json(200, "{}"), {}, {}, ""},
        {"empty Items", LoopbackReply::Json(200, R"({"Items":[]})"), {}, {}, ""},
        {"null Items", LoopbackReply::Json(200, R"({"Items":null})"), {}, {}, ""},
    };
    for (const auto& c : cases) {
        ResetState();
        // The reset comes before the fetch in each pass, since votes or records left by the
        // previous case would otherwise pass for results of this one.
        Fetch(c.reply);
        ExpectVotes(c.changed, c.name);
        for (const char* id : {"a", "dup", "z"}) {
            // Checked in both directions: a listed pack must have been written, and an unlisted
            // one must not. A record for a round that pack "a" does not have therefore must not
            // cause a save of "a".
            bool expected = std::find(c.saved.begin(), c.saved.end(), id) != c.saved.end();
            EXPECT_EQ(Saved(id), expected) << c.name << ": pack " << id;
        }
        auto lines = m_Run.Log().All();
        if (c.logMentions.empty()) {
            EXPECT_TRUE(lines.empty()) << c.name << ": " << (lines.empty() ? "" : lines[0]);
        } else {
            // Fatal, because the next check reads the first line and needs it to exist.
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_TRUE(lines[0].starts_with(c.logMentions)) << c.name << ": " << lines[0];
        }
    }
    // The record of the shared ID is the first pack's, one round long.
    ResetState();
    // A total of 10 with 4 for A gives 4 and 6, the two counts looked for in the saved text below.
    Fetch(LoopbackReply::Json(200, Items({Record("dup", "r", "10", "4")})));
    auto saved = m_Run.Store().LoadText("Library_dup");
    // The result is dereferenced below, so the test has to stop here if there is no record.
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find(R"("ID":"r","IsAnswered":false,"WasAnsweredA":false,"Votes_A":4,"Votes_B":6)"),
              std::string::npos);
    // Round s exists only in the second pack with this ID. Finding it here would mean that the
    // second pack had been written over the first one's record.
    EXPECT_EQ(saved->find(R"("ID":"s")"), std::string::npos) << *saved;
}

TEST_F(WebControllerTest, BadInputChangesNothingOfItsOwnAndIsLoggedOncePerResponse)
{
    struct Case
    {
        const char* name;
        // A std::string rather than a C string, because the binary case begins with a zero byte
        // and gives its length of 4 explicitly.
        std::string body;
        bool restApplied;        // the good record for a/c in the same response is merged
        std::string logMentions; // the one line, after "get_rounds.php: "
    };
    // A total of 7 with 3 for A, so when this record is merged a/c ends at 3 and 4.
    const std::string good = Record("a", "c", "7", "3");
    const std::string unreadable = "cannot read the response: ";
    // The parenthesis is left open on purpose: the text is matched as a prefix, so a case can give
    // just the beginning of a problem.
    auto bad = [](const std::string& problem) { return "left out 1 malformed item (" + problem; };
    // There are two kinds of failure. A body that cannot be read, or whose Items is not an array,
    // yields nothing at all, while a bad item costs just itself and the good record is still
    // merged. Integers one past either 32-bit limit are refused and not wrapped: 4294967296 cut to
    // 32 bits would pass for 0. For the overlong string, the text before its opening quote takes
    // 18 bytes, hence byte 19. The other one has 131074 backslashes, which decode to 65537
    // characters, so it is over the limit by either measure.
    const std::vector<Case> cases = {
        {"HTML", "<html>Service Unavailable</html>", false, unreadable},
        {"empty", "", false, unreadable},
        {"cut short", R"({"Items":[{"L_ID":"a","R_ID":"c","votes_)", false, unreadable},
        {"a bare array", "[" + good + "]", false, unreadable + "the top level is array"},
        {"a string", R"("Items")", false, unreadable + "the top level is string"},
        {"null", "null", false, unreadable + "the top level is null"},
        {"binary", std::string("\x00\xff\xfe{", 4), false, unreadable},
        {"Items an object", R"({"Items":)" + good + "}", false,
         bad("Items: expected an array, found object")},
        {"Items a string", R"({"Items":"a"})", false, bad("Items: expected an array, found string")},
        {"Items a number", R"({"Items":7})", false, bad("Items: expected an array, found number")},
        {"items that are not objects", Items({R"("a")", "5", "null", "[1]", "true", good}), true,
         "left out 5 malformed items (first: Items[0]: expected an object, found string)"},
        {"a count as a string", Items({Record("a", "b", R"("5")", "2"), good}), true,
         bad("Items[0].votes_total: expected an integer in range, found string")},
        {"votes_A as a string", Items({Record("a", "b", "5", R"("2")"), good}), true,
         bad("Items[0].votes_A: expected an integer in range, found string")},
        {"a fraction", Items({Record("a", "b", "5.5", "2"), good}), true,
         bad("Items[0].votes_total: expected an integer in range, found number")},
        {"votes_A a fraction", Items({Record("a", "b", "5", "2.5"), good}), true,
         bad("Items[0].votes_A: expected an integer")},
        {"a count past 2^31-1", Items({Record("a", "b", "2147483648", "2"), good}), true,
         bad("Items[0].votes_total")},
        {"a count below -2^31", Items({Record("a", "b", "5", "-2147483649"), good}), true,
         bad("Items[0].votes_A")},
        {"a count past 2^32", Items({Record("a", "b", "4294967296", "2"), good}), true,
         bad("Items[0].votes_total")},
        {"an exponent", Items({Record("a", "b", "1e10", "2"), good}), true, bad("Items[0].votes_total")},
        {"past 64 bits", Items({Record("a", "b", "99999999999999999999", "2"), good}), true,
         bad("Items[0].votes_total")},
        {"an ID that is a number", Items({R"({"L_ID":7,"R_ID":"b","votes_total":5,"votes_A":2})", good}),
         true, bad("Items[0].L_ID: expected a string, found number")},
        {"two bad fields in one item", Items({Record("a", "b", R"("5")", "true"), good}), true,
         bad("Items[0].votes_total: expected an integer in range, found string; Items[0].votes_A")},
        {"bad items after good ones", Items({good, Record("a", "b", "5", "0.5"), R"("x")"}), true,
         "left out 2 malformed items (first: Items[1].votes_A"},
        // A string far longer than any ID would cost the reader several times its size in memory.
        {"a string longer than 64 KiB", Items({Record(std::string(65537, 'x'), "b", "5", "2"), good}), false,
         unreadable + "a string of more than 65536 bytes begins at byte 19"},
        {"a long string of escapes in a key nobody reads",
         R"({"x":")" + std::string(2 * 65537, '\\') + R"(","Items":[)" + good + "]}", false,
         unreadable + "a string of more than 65536 bytes begins at byte 6"},
    };
    for (const auto& c : cases) {
        ResetState();
        Fetch(LoopbackReply::Json(200, c.body));
        std::vector<Votes> changed;
        // Pack 0, round 1 is a/c, the target of the good record. The bad records aimed at a/b must
        // leave its votes at one each.
        if (c.restApplied)
            changed.push_back({0, 1, 3, 4});
        ExpectVotes(changed, c.name);
        EXPECT_EQ(Saved("a"), c.restApplied) << c.name;
        EXPECT_FALSE(Saved("dup")) << c.name;
        auto lines = m_Run.Log().All();
        // One line per response, however many items are bad: the case with five wrong items
        // reports the number and describes the first of them.
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_TRUE(lines[0].starts_with("get_rounds.php: " + c.logMentions)) << c.name << ": " << lines[0];
    }
}

TEST_F(WebControllerTest, ALargeBodyIsParsedOffTheMainThreadAndMergedAlike)
{
    // Well over the size that moves parsing to a job, with one bad item among the good.
    std::vector<std::string> items;
    // The shortest of these records is 61 bytes long, so counting 60 for each underestimates the
    // body and guarantees at least twice the threshold. They name a pack that the catalogue does
    // not have, so they add size without changing votes.
    for (int i = 0; items.size() * 60 < 2 * WebController::BackgroundParseBytes; ++i)
        items.push_back(Record("elsewhere", "R-" + std::to_string(i), "5", "2"));
    // The good records for a/b stand on both sides of the bad one for a/c. The later one wins, 60
    // in total with 21 for A, giving 21 and 39, while a/c keeps its single votes because 5.5 is
    // not an integer.
    items.push_back(Record("a", "b", "50", "20"));
    items.push_back(Record("a", "c", "5.5", "1"));
    items.push_back(Record("a", "b", "60", "21"));
    std::string body = Items(items);
    // Guards the premise: with a smaller body the test would pass without reaching the path it is
    // about.
    ASSERT_GE(body.size(), WebController::BackgroundParseBytes);

    // On worker threads, and inline as a build without threads runs it.
    for (auto mode : {engine::Jobs::Mode::Threads, engine::Jobs::Mode::Inline}) {
        SCOPED_TRACE(mode == engine::Jobs::Mode::Threads ? "threads" : "inline");
        engine::Jobs::Of(m_Run.Engine()).SetMode(mode);
        ResetState();
        Fetch(LoopbackReply::Json(200, body));
        ExpectVotes({{0, 0, 21, 39}}, "large body");
        EXPECT_TRUE(Saved("a"));
        auto lines = m_Run.Log().All();
        ASSERT_EQ(lines.size(), 1u);
        // The index is left out of the expected text because it depends on how many filler records
        // the threshold called for.
        EXPECT_TRUE(lines[0].starts_with("get_rounds.php: left out 1 malformed item (Items[")) << lines[0];

        ResetState();
        // After the first brace a key or a closing brace must follow, so the text is not JSON. At
        // this size it must give the same single line as a small unreadable body.
        Fetch(LoopbackReply::Json(200, std::string(WebController::BackgroundParseBytes, '{')));
        ExpectVotes({}, "large garbage");
        lines = m_Run.Log().All();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("get_rounds.php: cannot read the response: ")) << lines[0];
    }
}

// A merge too large for one frame's budget goes on over the next frames: the fetch counts as in
// flight and not yet fresh until its last slice, and it ends as a merge in one frame does. The
// budget is a number of records and rounds, so the frames it takes do not depend on the clock.
TEST_F(WebControllerTest, AMergeLargerThanAFramesBudgetIsSpreadOverFramesAndEndsTheSame)
{
    // Two of the six records fall away: the first a/b is replaced by the later one, and "nope" is
    // no pack of the catalogue. The remaining four cover packs a, dup and z, so three records are
    // saved.
    const std::string body =
        Items({Record("a", "b", "5", "2"), Record("z", "q", "8", "8"), Record("dup", "r", "10", "4"),
               Record("a", "c", "7", "0"), Record("nope", "x", "1", "1"), Record("a", "b", "9", "1")});
    const std::vector<Votes> expected{{0, 0, 1, 8}, {0, 1, 0, 7}, {1, 0, 4, 6}, {3, 0, 8, 0}};
    for (auto mode : {engine::Jobs::Mode::Threads, engine::Jobs::Mode::Inline}) {
        SCOPED_TRACE(mode == engine::Jobs::Mode::Threads ? "threads" : "inline");
        engine::Jobs::Of(m_Run.Engine()).SetMode(mode);
        ResetState();
        // One unit of work a frame, the smallest step, so that the merge is certain to span many
        // frames.
        m_Web->SetMergeBudget({1});
        m_Server.Handle(WebController::GetRoundsPath, LoopbackReply::Json(200, body));
        // Waiting in the first pass; the second starts from the first one's fresh votes.
        const auto before = WebController::RoundsState();
        WebController::LoadRounds();
        // Stops once the client has its answer. Settle would run the merge to its end and leave
        // nothing to observe.
        ASSERT_TRUE(StepUntil([this] { return Client().Pending() == 0; })) << "the answer never came";
        // Four records in three steps each and three packs to write make 15 units. One is done in
        // the frame of the answer, which leaves about 14 frames to count here; the check below
        // asks for at least 12.
        int frames = 0;
        while (m_Web->TasksInFlight() > 0) {
            EXPECT_EQ(WebController::RoundsState(), before);
            EXPECT_FALSE(m_Run.Engine().Queue().Idle()) << "a driver waiting for quiet keeps stepping";
            m_Run.Step();
            // Turns a merge that makes no progress into a failure instead of an endless loop.
            ASSERT_LT(++frames, 1000);
        }
        // Four records (one per round of the catalogue, with its last counts) looked up, placed
        // and applied, three packs written: one unit a frame, the first in the answer's frame.
        EXPECT_GE(frames, 12);
        EXPECT_EQ(WebController::RoundsState(), WebController::RoundsFetch::Fresh);
        ExpectVotes(expected, "spread over frames");
        EXPECT_TRUE(Saved("a"));
        EXPECT_TRUE(Saved("dup"));
        EXPECT_TRUE(Saved("z"));
        // The writes are spread over frames too, so the store must not be left in a batch once the
        // last slice is done.
        EXPECT_FALSE(m_Run.Store().InBatch());
        m_Web->SetMergeBudget(WebController::FrameMergeBudget);
    }
}

// The IDs the parse reads are copied from the catalogue a slice a frame. A catalogue given to the
// controller meanwhile is copied from its start: the votes of its rounds reach it, whether the
// old catalogue had them or not.
TEST_F(WebControllerTest, ACatalogueReplacedWhileItsIdsAreCopiedIsCopiedAfresh)
{
    // Pack z is in both catalogues but at different positions, 3 in the old one and 0 here, so a
    // position remembered from the old catalogue would not fit.
    auto replacement = web_tests::MakeCatalogue({{"z", {"q"}, "Zed", ""}, {"new", {"n", "m"}, "New", ""}});
    m_Web->SetMergeBudget({1});
    m_Server.Handle(WebController::GetRoundsPath,
                    LoopbackReply::Json(200, Items({Record("a", "b", "5", "2"), Record("new", "m", "8", "3"),
                                                    Record("z", "q", "4", "4")})));
    WebController::LoadRounds();
    ASSERT_TRUE(StepUntil([this] { return Client().Pending() == 0; })) << "the answer never came";
    // Guards the premise: if the fetch had already ended, replacing the catalogue now would not
    // test anything.
    ASSERT_GT(m_Web->TasksInFlight(), 0u) << "one pack copied a frame: the copy goes on";
    m_Web->SetDatabase(replacement.get());
    ASSERT_TRUE(Settle());
    const auto& packs = replacement->Libraries();
    // Round z/q was served as 4 votes, all for A, and new/m as 8 with 3 for A, hence 3 and 5. No
    // record was served for new/n, so it keeps its single vote.
    EXPECT_EQ(packs[0]->Rounds()[0]->Votes_A(), 4);
    EXPECT_EQ(packs[1]->Rounds()[1]->Votes_A(), 3) << "a round only the new catalogue has";
    EXPECT_EQ(packs[1]->Rounds()[1]->Votes_B(), 5);
    EXPECT_EQ(packs[1]->Rounds()[0]->Votes_A(), 1);
    // The response does hold a record for a/b, with 2 votes for A, so a merge into the old
    // catalogue would show here.
    EXPECT_EQ(RoundAt(0, 0).Votes_A(), 1) << "the catalogue given up is not merged into";
    // The replacement is local and dies at the end of this test, before the fixture's controller
    // does, so the controller is given the fixture's catalogue back first.
    m_Web->SetDatabase(m_Db.get());
    m_Web->SetMergeBudget(WebController::FrameMergeBudget);
}

// Does without the fixture because each mode needs an engine and controller of its own: the
// controller is destroyed within the pass.
TEST(WebControllerParse, AControllerThatGoesAwayWhileALargeBodyIsParsedMergesNothing)
{
    LoopbackServer server;
    WebController::SetServiceBaseLinkOverride(server.BaseUrl());
    // The record that could change a vote comes first and filler follows, so a merge that ran in
    // spite of the destruction would be visible.
    std::vector<std::string> items{Record("a", "b", "50", "20")};
    while (items.size() * 60 < 2 * WebController::BackgroundParseBytes)
        items.push_back(Record("elsewhere", "R-" + std::to_string(items.size()), "5", "2"));
    for (auto mode : {engine::Jobs::Mode::Threads, engine::Jobs::Mode::Inline}) {
        SCOPED_TRACE(mode == engine::Jobs::Mode::Threads ? "threads" : "inline");
        HeadlessRun run;
        engine::Jobs::Of(run.Engine()).SetMode(mode);
        auto db = web_tests::MakeCatalogue({{"a", {"b"}, "Food", ""}});
        auto* web = run.Scene().CreateObject("WebController").AddComponent<WebController>();
        web->SetDatabase(db.get());
        server.Handle(WebController::GetRoundsPath, LoopbackReply::Json(200, Items(items)));
        // Read before the fetch, as there is no ResetState here to put a known value in place.
        const int32_t votesBefore = db->Libraries()[0]->Rounds()[0]->Votes_A();
        WebController::LoadRounds();
        // The answer arrives and its parse starts; the merge could run at the next frame at the
        // earliest, as the queue was drained before the answer was handled.
        auto& http = engine::HttpClient::Of(run.Engine());
        for (Deadline deadline; http.Pending() > 0 && !deadline.Passed();) {
            http.WaitForActivity(10);
            run.Step();
        }
        ASSERT_EQ(http.Pending(), 0u);
        // Guards the premise: if the parse had already been merged, destroying the controller
        // would prove nothing.
        ASSERT_EQ(web->TasksInFlight(), 1u) << "the parse is outstanding";

        // The controller is removed before the next step, so the result of the parse comes back to
        // an engine that no longer has it.
        web->Object().Destroy();
        run.Engine().FlushDestroyed();
        // Lets the outstanding parse finish and its result be delivered. Checking the votes
        // earlier would pass simply because nothing had come back yet.
        for (Deadline deadline; !run.Engine().Queue().Idle() && !deadline.Passed();) {
            run.Engine().Queue().WaitUntilReady(100);
            run.Step();
        }
        // The loop also ends at the deadline; this tells a drained queue from a timeout.
        ASSERT_TRUE(run.Engine().Queue().Idle());
        EXPECT_EQ(db->Libraries()[0]->Rounds()[0]->Votes_A(), votesBefore) << "no merge ran";
        // The store belongs to this run and holds no marker, so the mere presence of the key would
        // mean that a merge had saved the pack.
        EXPECT_FALSE(run.Store().HasKey("Library_a"));
    }
    WebController::SetServiceBaseLinkOverride(std::nullopt);
}

TEST_F(WebControllerTest, ABodyOverSixtyFourMebibytesIsAbortedWithOneLine)
{
    const std::string line =
        "get_rounds.php: Error: Response body exceeds the limit of 67108864 bytes; transfer aborted";
    // The limit is 64 * 1024 * 1024 = 67108864 bytes and the body is one byte longer. An announced
    // length gives the size away up front, an unannounced one shows it only as the bytes come in;
    // both must end in the same line.
    for (bool announced : {true, false}) {
        ResetState();
        Fetch(LoopbackReply::Huge(200, WebController::MaxResponseBytes + 1, announced, ' '));
        ExpectVotes({}, "huge");
        EXPECT_FALSE(Saved("a"));
        EXPECT_EQ(m_Run.Log().All(), std::vector<std::string>{line}) << "length announced: " << announced;
    }
}

TEST_F(WebControllerTest, AnUnreachableServiceGivesOneLineOfTheQuotedFormPerRequest)
{
    const int port = LoopbackServer::UnusedPort();
    // Replaces the fixture's own server address, so the requests go to a port where nobody
    // listens. The fixture's destructor clears this override as well.
    WebController::SetServiceBaseLinkOverride("http://127.0.0.1:" + std::to_string(port));
    struct Case
    {
        const char* name;
        std::function<void()> send;
        // The fetch puts the script name in front of its error, while the two posts log the bare
        // description.
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {"get rounds", [] { WebController::LoadRounds(); }, "get_rounds.php: Error: "},
        {"update round", [] { WebController::UpdateRound("a", "b", true); }, ""},
        {"update libraries", [this] { m_Web->UpdateLibraries(); }, ""},
    };
    for (const auto& c : cases) {
        ResetState();
        c.send();
        ASSERT_TRUE(Settle()) << c.name;
        auto lines = m_Run.Log().All();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // Fatal, because the prefix is cut off by its length on the next line.
        ASSERT_TRUE(lines[0].starts_with(c.prefix)) << c.name << ": " << lines[0];
        std::string error = lines[0].substr(c.prefix.size());
        // The port in the text shows that the description is about this connection and is not just
        // a general message.
        EXPECT_NE(error.find("port " + std::to_string(port)), std::string::npos)
            << c.name << ": " << lines[0];
        EXPECT_EQ(error.find(".php"), std::string::npos) << c.name << ": the description alone, " << lines[0];
        ExpectVotes({}, c.name);
        EXPECT_FALSE(Saved("a")) << c.name;
    }
}

TEST_F(WebControllerTest, AnErrorStatusOnAPostLogsItsDescriptionAlone)
{
    // On a post an error status is itself the failure and gives the log line. The fetch differs:
    // it parses a JSON body even with status 500, as the merge cases show.
    m_Server.Handle(WebController::UpdateRoundPath, LoopbackReply::Answer(500, "broken"));
    m_Server.Handle(WebController::UpdateLibrariesPath, LoopbackReply::Answer(403, "no"));
    struct Case
    {
        const char* name;
        std::function<void()> send;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"update round", [] { WebController::UpdateRound("a", "b", false); },
         "HTTP/1.1 500 Internal Server Error"},
        {"update libraries", [this] { m_Web->UpdateLibraries(); }, "HTTP/1.1 403 Forbidden"},
    };
    for (const auto& c : cases) {
        ResetState();
        c.send();
        ASSERT_TRUE(Settle()) << c.name;
        EXPECT_EQ(m_Run.Log().All(), std::vector<std::string>{c.line}) << c.name;
        // Counted after everything has settled, so a second attempt would have reached the server
        // by now.
        EXPECT_EQ(m_Server.RequestCount(), 1u) << c.name << ": never sent again";
    }
}

// A service that takes each request and then says nothing: after a minute of the game's clock
// without a byte, each request is one failed request in the log and its socket is closed; none is
// sent again, and an answer that comes later changes nothing.
TEST_F(WebControllerTest, AServiceThatStallsCostsOneLinePerRequestAfterAMinuteAndNoSocket)
{
    // The held body is valid and would set a/b to 9 and 0, so a late answer that was still merged
    // would show in the votes.
    for (const char* path :
         {WebController::GetRoundsPath, WebController::UpdateRoundPath, WebController::UpdateLibrariesPath})
        m_Server.Handle(path, LoopbackReply::Hold(
                                  200, R"({"Items":[{"L_ID":"a","R_ID":"b","votes_total":9,"votes_A":9}]})"));
    struct Case
    {
        const char* name;
        std::function<void()> send;
        std::string line;
    };
    const std::string stalled = "No progress for 60 seconds: the transfer was given up";
    const std::vector<Case> cases = {
        {"get rounds", [] { WebController::LoadRounds(); }, "get_rounds.php: Error: " + stalled},
        {"update round", [] { WebController::UpdateRound("a", "b", true); }, stalled},
        {"update libraries", [this] { m_Web->UpdateLibraries(); }, stalled},
    };
    for (const auto& c : cases) {
        ResetState();
        // Taken before sending, because the steps below that wait for the server move the game's
        // clock as well.
        const double sent = m_Run.Engine().Time();
        c.send();
        // Waits until the server has the request, so that the silence being timed is that of a
        // request already delivered.
        ASSERT_TRUE(StepUntil([this] { return m_Server.RequestCount() > 0; })) << c.name;
        ASSERT_EQ(m_Server.RequestCount(), 1u) << c.name;
        // Advances to one second before the limit, counted from the time of sending. With a limit
        // of 60 and half a second already gone, that is 58.5 more.
        m_Run.Engine().Advance(sent + engine::HttpClient::kStallSeconds - 1.0 - m_Run.Engine().Time(), 1.0);
        EXPECT_EQ(m_Web->TasksInFlight(), 1u) << c.name << ": still waiting a second before the limit";
        // Two more seconds take the clock from one before the limit to one past it.
        m_Run.Engine().Advance(2.0, 1.0);
        EXPECT_EQ(m_Web->TasksInFlight(), 0u) << c.name;
        EXPECT_EQ(Client().Pending(), 0u) << c.name << ": the socket is closed";
        EXPECT_EQ(m_Run.Log().All(), std::vector<std::string>{c.line}) << c.name;

        // The answer is let go only after the request was given up. The five further limits of
        // game time leave room for a retry or a second log line to show up.
        m_Server.ReleaseHeld();
        m_Run.Engine().Advance(5 * engine::HttpClient::kStallSeconds, 1.0);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(m_Server.RequestCount(), 1u) << c.name << ": never sent again";
        EXPECT_EQ(m_Run.Log().All().size(), 1u) << c.name;
        ExpectVotes({}, c.name);
    }
}

TEST_F(WebControllerTest, AControllerThatGoesAwayDropsItsRequests)
{
    // The two held replies would leave different traces if they got through: this one changes
    // votes, and the 500 for the post adds a log line. The checks at the end look for both.
    m_Server.Handle(WebController::GetRoundsPath,
                    LoopbackReply::Hold(200, Items({Record("a", "b", "5", "2")})));
    m_Server.Handle(WebController::UpdateRoundPath, LoopbackReply::Hold(500, "late"));
    ResetState();
    WebController::LoadRounds();
    WebController::UpdateRound("a", "b", true);
    // Both requests count as in flight as soon as the calls return, before any frame has run.
    EXPECT_EQ(m_Web->TasksInFlight(), 2u);
    // Both must have reached the server first, so that the destruction hits requests that are
    // really under way and not ones still to be sent.
    ASSERT_TRUE(StepUntil([this] { return m_Server.RequestCount() >= 2; }));
    ASSERT_EQ(m_Server.RequestCount(), 2u);

    m_Web->Object().Destroy();
    m_Run.Step();
    EXPECT_EQ(Client().Pending(), 0u) << "both requests were aborted";
    // Once the server has written both late answers, a request that was still alive would have
    // its answer in the client's socket: stepping until nothing is pending delivers it.
    const size_t answered = m_Server.AnswerCount();
    // The count of answers was taken before this release, so waiting for two more means exactly
    // these held ones.
    m_Server.ReleaseHeld();
    ASSERT_TRUE(m_Server.WaitForAnswers(answered + 2)) << "the held answers never went out";
    // StepUntil with its own condition instead of Settle, which asks the controller for its tasks,
    // and the controller no longer exists.
    ASSERT_TRUE(StepUntil([this] { return Client().Pending() == 0 && m_Run.Engine().Queue().Idle(); }));
    ExpectVotes({}, "gone");
    EXPECT_FALSE(Saved("a"));
    EXPECT_TRUE(m_Run.Log().All().empty());
}

TEST(WebControllerLinks, TheBaseAddressIsTheOverrideElseTheEnvironmentElseTheBuildSetting)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> override;
        // A null pointer leaves the variable unset and an empty string sets it to nothing. Both
        // must fall back to the build setting, but they are different states of the environment.
        const char* env;
        std::string base;
    };
    // The expected address is the build setting without its trailing slashes, however many there
    // are. The emptiness test has to come first, since back() on an empty string is undefined.
    std::string built = BuildSettings::ServiceUrl;
    while (!built.empty() && built.back() == '/')
        built.pop_back();
    // The last case sets the environment as well, to show that the override beats it. One trailing
    // slash on the environment's address and two on the override's are dropped, so that the joined
    // links do not contain a doubled slash.
    const std::vector<Case> cases = {
        {"build setting", std::nullopt, nullptr, built},
        {"environment", std::nullopt, "https://env.example.org/", "https://env.example.org"},
        {"empty environment", std::nullopt, "", built},
        {"override", "http://127.0.0.1:9//", "https://env.example.org", "http://127.0.0.1:9"},
    };
    for (const auto& c : cases) {
        if (c.env)
            setenv("DUALMIND_SERVICE_URL", c.env, 1);
        else
            unsetenv("DUALMIND_SERVICE_URL");
        WebController::SetServiceBaseLinkOverride(c.override);
        // Created after the environment and the override are in place, and anew for each case, so
        // an engine from the previous case cannot carry anything over.
        HeadlessRun run;
        EXPECT_EQ(WebController::ServiceBaseLink(), c.base) << c.name;
        EXPECT_EQ(WebController::GetRoundsLink(), c.base + "/service/dualmind/get_rounds.php") << c.name;
        EXPECT_EQ(WebController::UpdateRoundLink(), c.base + "/service/dualmind/update_round.php") << c.name;
        EXPECT_EQ(WebController::UpdateLibrariesLink(), c.base + "/service/dualmind/update_libraries.php")
            << c.name;
    }
    // Environment and override belong to the whole process, so both are cleared before other tests
    // run in it.
    unsetenv("DUALMIND_SERVICE_URL");
    WebController::SetServiceBaseLinkOverride(std::nullopt);
}
