// The game against a statistics service that misbehaves in every way a peer can: it keeps
// playing, its save changes only by the valid records it was sent and by the player's own
// answers, and each failed request leaves one line in the log.
#include "engine/http/HttpClient.h"
#include "engine/json/Mapper.h"
#include "engine/save/SaveStore.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Library/ContentLoader.h"
#include "game/Library/Database.h"
#include "game/Web/WebController.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <map>
#include <optional>
#include <thread>

using engine::LogLevel;
using Quillmere::Library::Database;
using Quillmere::Library::Library;
using Quillmere::Library::LibrarySavedInformation;
using Quillmere::Web::WebController;
using testing_support::HeadlessRun;
using testing_support::LoopbackReply;
using testing_support::LoopbackServer;
using testing_support::TempFolder;

namespace {

const std::string kCatalogue = std::string(DUALMIND_TEST_DATA) + "/content/good/catalogue.json";

struct Counts
{
    bool answered = false;
    bool answeredA = false;
    int32_t a = 0;
    int32_t b = 0;
    bool operator==(const Counts&) const = default;
};
// Pack ID -> round ID -> what its saved record holds.
using SavedState = std::map<std::string, std::map<std::string, Counts>>;

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << "{answered " << c.answered << ", A " << c.answeredA << ", " << c.a << "/" << c.b << "}";
}

int32_t PlusOne(int32_t votes)
{
    return votes == INT32_MAX ? votes : votes + 1;
}

// One run of the game against the peer: the catalogue restored from a save file, the statistics
// client pointed at the loopback server, a round flow to answer with.
class Game
{
public:
    Game(const LoopbackServer& server, const std::string& saveFile)
    {
        WebController::SetServiceBaseLinkOverride(server.BaseUrl());
        m_Run = std::make_unique<HeadlessRun>(engine::LanguageId::English, saveFile);
        auto content = Quillmere::Library::ContentLoader::LoadCatalogue(kCatalogue);
        EXPECT_FALSE(content.HasErrors());
        m_Database = std::move(content.database);
        WebController::Instance()->SetDatabase(m_Database.get());
        m_Gameplay = m_Run->Scene().CreateObject("Gameplay").AddComponent<Quillmere::Gameplay::Gameplay>();
    }
    ~Game()
    {
        m_Run.reset();
        WebController::SetServiceBaseLinkOverride({});
    }

    HeadlessRun& Run() { return *m_Run; }
    Database& Catalogue() { return *m_Database; }
    Library& Pack(const std::string& id)
    {
        for (const auto& pack : m_Database->Libraries())
            if (pack->ID() == id)
                return *pack;
        throw std::runtime_error("no pack " + id);
    }

    // A player's vote counts once, so a test that needs a post on every answer plays each as a
    // player who has voted on nothing yet: the record of voted rounds emptied, a fresh round flow.
    void AsNewPlayer()
    {
        m_Run->Store().SaveText(Quillmere::Gameplay::VotedRounds::Key, R"({"Packs":[]})");
        m_Gameplay = m_Run->Scene().CreateObject("Gameplay").AddComponent<Quillmere::Gameplay::Gameplay>();
    }

    // Answers A on the next unanswered round of the pack; the round's ID.
    std::string AnswerA(const std::string& packId)
    {
        Library& pack = Pack(packId);
        if (m_Gameplay->CurrentLibrary() != &pack || pack.RoundsNumberUnanswered() == 0)
            m_Gameplay->PreparePackage(&pack, pack.RoundsNumberUnanswered() > 0);
        std::string id = m_Gameplay->CurrentRound()->ID();
        m_Gameplay->GiveAnswer(true);
        m_Gameplay->GiveAnswer(true);
        return id;
    }

    // Steps frames until every request and merge is done, waiting for the network between frames.
    // Bounded, so that a client that never finishes fails the test instead of hanging it.
    bool Settle()
    {
        auto& client = engine::HttpClient::Of(m_Run->Engine());
        auto* web = WebController::Instance();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (client.Pending() == 0 && web->TasksInFlight() == 0)
                return true;
            // A large body is parsed on a worker; between frames the test waits for the network
            // or, while only that parse runs, just lets the worker have the processor.
            if (client.Pending() > 0)
                client.WaitForActivity(10);
            else
                std::this_thread::yield();
            m_Run->Step();
        }
        return false;
    }

    SavedState Saved()
    {
        SavedState state;
        for (const auto& pack : m_Database->Libraries()) {
            LibrarySavedInformation saved;
            auto text = m_Run->Store().LoadText(pack->SaveKey());
            EXPECT_TRUE(text && engine::json::FromJson(*text, saved).Clean()) << pack->SaveKey();
            if (!saved.RoundStatistics)
                continue;
            for (const auto& r : *saved.RoundStatistics)
                if (r)
                    state[pack->ID()][r->ID()] = {r->IsAnswered(), r->WasAnsweredA(), r->Votes_A(),
                                                  r->Votes_B()};
        }
        return state;
    }

    // Lines the game logged. The statistics client reports every failed request as one
    // informational line, so nothing else here logs at all.
    int Complaints()
    {
        return m_Run->Log().Count(LogLevel::Info) + m_Run->Log().Count(LogLevel::Warning) +
               m_Run->Log().Count(LogLevel::Error);
    }

private:
    std::unique_ptr<HeadlessRun> m_Run;
    std::unique_ptr<Database> m_Database;
    Quillmere::Gameplay::Gameplay* m_Gameplay = nullptr;
};

struct Merged
{
    std::string pack, round;
    int32_t a, b;
};

struct HostileRounds
{
    const char* name;
    std::function<LoopbackReply()> reply;
    // The records a correct client takes from the answer; nothing else may change the save.
    std::vector<Merged> merged;
    // Log lines the answer is worth: one for a failed request, none for a good one.
    int complaints;
};

std::string Wrapper(const std::string& items)
{
    return R"({"Items":[)" + items + "]}";
}

const char* kGood = R"({"L_ID":"L-first","R_ID":"R-first-003","votes_total":9,"votes_A":4})";
const std::string kGoodBody = Wrapper(kGood);

std::vector<HostileRounds> HostileGetRounds()
{
    std::string manyUnknown;
    for (int i = 0; i < 20000; ++i)
        manyUnknown +=
            R"({"L_ID":"L-gone-)" + std::to_string(i) + R"(","R_ID":"R","votes_total":1,"votes_A":1},)";
    std::string deep = R"({"Items":[)" + std::string(300000, '[') + std::string(300000, ']') + "]}";
    return {
        {"garbage",
         [] { return LoopbackReply::Answer(200, std::string("\x00\xff\xfe<html>oops", 13)); },
         {},
         1},
        {"an empty body", [] { return LoopbackReply::Answer(200, ""); }, {}, 1},
        {"a top level that is not an object",
         [] { return LoopbackReply::Json(200, "[" + std::string(kGood) + "]"); },
         {},
         1},
        {"JSON cut short by the peer",
         [] { return LoopbackReply::Json(200, kGoodBody.substr(0, kGoodBody.size() / 2)); },
         {},
         1},
        {"a body shorter than its announced length",
         [] { return LoopbackReply::Cut(200, kGoodBody, kGoodBody.size() / 2); },
         {},
         1},
        {"a connection closed without an answer", [] { return LoopbackReply::Drop(); }, {}, 1},
        {"100 MiB with its length announced",
         [] { return LoopbackReply::Huge(200, 100ull << 20, true); },
         {},
         1},
        {"100 MiB without a length",
         [] { return LoopbackReply::Huge(200, 100ull << 20, false, '['); },
         {},
         1},
        {"a slow trickle of a good body",
         [] { return LoopbackReply::Trickle(200, kGoodBody, 3, std::chrono::milliseconds(1)); },
         {{"L-first", "R-first-003", 4, 5}},
         0},
        {"a slow trickle of garbage",
         [] { return LoopbackReply::Trickle(200, "{\"Items\":[{{{{{{", 1, std::chrono::milliseconds(1)); },
         {},
         1},
        {"items of the wrong types next to a good one",
         [] {
             return LoopbackReply::Json(
                 200,
                 Wrapper(R"({"L_ID":"L-first","R_ID":"R-first-001","votes_total":"5","votes_A":2},)"
                         R"({"L_ID":7,"R_ID":"R-first-002","votes_total":5,"votes_A":2},)"
                         R"({"L_ID":"L-first","R_ID":["R-first-002"],"votes_total":5,"votes_A":2},)"
                         R"({"L_ID":"L-second","R_ID":"R-second-001","votes_total":true,"votes_A":null},)"
                         R"("L-first",17,null,[],)" +
                         std::string(kGood)));
         },
         {{"L-first", "R-first-003", 4, 5}},
         1},
        {"Items that is not an array",
         [] { return LoopbackReply::Json(200, R"({"Items":{"L_ID":"L-first"}})"); },
         {},
         1},
        {"numbers beyond any count",
         [] {
             return LoopbackReply::Json(
                 200,
                 Wrapper(
                     R"({"L_ID":"L-first","R_ID":"R-first-001","votes_total":1e300,"votes_A":1},)"
                     R"({"L_ID":"L-first","R_ID":"R-first-001","votes_total":99999999999999999999999,"votes_A":1},)"
                     R"({"L_ID":"L-first","R_ID":"R-first-001","votes_total":2147483648,"votes_A":0},)"
                     R"({"L_ID":"L-first","R_ID":"R-first-001","votes_total":5,"votes_A":-2147483649},)"
                     R"({"L_ID":"L-first","R_ID":"R-first-001","votes_total":5.5,"votes_A":1},)" +
                     std::string(kGood)));
         },
         {{"L-first", "R-first-003", 4, 5}},
         1},
        {"counts at the very edge of the range",
         [] {
             return LoopbackReply::Json(
                 200,
                 Wrapper(
                     R"({"L_ID":"L-first","R_ID":"R-first-002","votes_total":2147483647,"votes_A":2147483647},)"
                     R"({"L_ID":"L-first","R_ID":"R-first-003","votes_total":-2147483648,"votes_A":2147483647})"));
         },
         // The second gives A more votes than there are in all: left out where it enters.
         {{"L-first", "R-first-002", INT32_MAX, 0}},
         1},
        {"an error status with a page for a body",
         [] { return LoopbackReply::Answer(500, "<h1>Internal Server Error</h1>"); },
         {},
         1},
        {"an error status with good records",
         [] { return LoopbackReply::Json(503, kGoodBody); },
         {{"L-first", "R-first-003", 4, 5}},
         0},
        {"a redirect, which is not followed",
         [] { return LoopbackReply::Answer(302, "").AddHeader("Location", "http://127.0.0.1:1/elsewhere"); },
         {},
         1},
        {"twenty thousand records of packs that do not exist",
         [manyUnknown] { return LoopbackReply::Json(200, Wrapper(manyUnknown + kGood)); },
         {{"L-first", "R-first-003", 4, 5}},
         0},
        {"nesting three hundred thousand deep", [deep] { return LoopbackReply::Json(200, deep); }, {}, 1},
    };
}

} // namespace

TEST(HostilePeer, EveryBadGetRoundsAnswerLeavesTheGamePlayingAndTheSaveAlone)
{
    for (const auto& c : HostileGetRounds()) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.Handle(WebController::GetRoundsPath,
                      [&c](const testing_support::LoopbackRequest&) { return c.reply(); });
        server.Handle(WebController::UpdateRoundPath, LoopbackReply::Answer(200, "ok"));
        TempFolder dir;
        Game game(server, dir.File("save.db"));

        game.Catalogue().Load();
        SavedState expected = game.Saved();
        int complaintsAtStart = game.Complaints();
        // The player answers while the answer is on its way (it arrives only in a frame), ...
        std::string first = game.AnswerA("L-first");
        expected["L-first"][first].answered = true;
        expected["L-first"][first].answeredA = true;
        expected["L-first"][first].a = PlusOne(expected["L-first"][first].a);
        ASSERT_TRUE(game.Settle()) << "the client never finished";
        for (const auto& m : c.merged) {
            expected[m.pack][m.round].a = m.a;
            expected[m.pack][m.round].b = m.b;
        }
        EXPECT_EQ(game.Complaints() - complaintsAtStart, c.complaints)
            << ::testing::PrintToString(game.Run().Log().All());
        // ... and after it, on a round the answer may have filled with the largest count there is.
        std::string second = game.AnswerA("L-first");
        expected["L-first"][second].answered = true;
        expected["L-first"][second].answeredA = true;
        expected["L-first"][second].a = PlusOne(expected["L-first"][second].a);
        ASSERT_TRUE(game.Settle());

        EXPECT_EQ(game.Saved(), expected);
        EXPECT_EQ(server.RequestsTo(WebController::UpdateRoundPath).size(), 2u) << "both votes were posted";
        EXPECT_EQ(game.Complaints() - complaintsAtStart, c.complaints);
    }
}

TEST(HostilePeer, EveryErrorStatusOnAPostIsOneLogLineAndChangesNothing)
{
    LoopbackServer server;
    server.Handle(WebController::GetRoundsPath, LoopbackReply::Json(200, R"({"Items":[]})"));
    TempFolder dir;
    Game game(server, dir.File("save.db"));
    game.Catalogue().Load();
    ASSERT_TRUE(game.Settle());
    int cases = 0;

    auto post = [&](const LoopbackReply& reply, const std::string& label) {
        SCOPED_TRACE(label);
        server.Handle(WebController::UpdateRoundPath, reply);
        server.Handle(WebController::UpdateLibrariesPath, reply);
        size_t logged = game.Run().Log().Lines().size();
        size_t votes = server.RequestsTo(WebController::UpdateRoundPath).size();
        size_t lists = server.RequestsTo(WebController::UpdateLibrariesPath).size();
        std::string pack = game.Catalogue().Libraries()[static_cast<size_t>(cases) % 3]->ID();
        game.AsNewPlayer();
        game.AnswerA(pack);
        // What the answer saved is what stays: the post's outcome changes nothing.
        SavedState afterAnswer = game.Saved();
        ASSERT_TRUE(game.Settle());
        EXPECT_EQ(game.Saved(), afterAnswer);
        WebController::Instance()->UpdateLibraries();
        ASSERT_TRUE(game.Settle());
        EXPECT_EQ(game.Saved(), afterAnswer);
        EXPECT_EQ(server.RequestsTo(WebController::UpdateRoundPath).size(), votes + 1)
            << "the vote is sent once";
        EXPECT_EQ(server.RequestsTo(WebController::UpdateLibrariesPath).size(), lists + 1)
            << "the list is sent once";
        auto lines = game.Run().Log().Lines();
        ASSERT_EQ(lines.size() - logged, 2u) << "one line for the vote, one for the pack list";
        for (size_t i = logged; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].level, LogLevel::Info);
            if (reply.kind == LoopbackReply::Kind::Answer) {
                EXPECT_EQ(lines[i].text.rfind("HTTP/1.1 " + std::to_string(reply.status) + " ", 0), 0u)
                    << lines[i].text;
            }
        }
        ++cases;
    };
    for (int status = 400; status <= 599; ++status)
        post(LoopbackReply::Answer(status, "refused"), "status " + std::to_string(status));
    post(LoopbackReply::Drop(), "a connection closed without an answer");
    post(LoopbackReply::Cut(200, "ok, all stored", 3), "an answer cut short");
    std::printf("hostile peer: %d failing posts of each kind, every one logged once\n", cases);
}
