// A whole pack played by the real program, headless, against a loopback statistics service:
// title → pack list → preview → every round answered and revealed → results → collect. The
// service sees one vote per round; the save folder holds the answers and the reward afterwards.

#include "engine/save/SaveStore.h"
#include "tests/e2e/GameProcess.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackServer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using testing_support::LoopbackReply;
using testing_support::LoopbackServer;

struct PackRound
{
    std::string id;
    std::string answerA;
};

std::vector<PackRound> RoundsOf(const std::string& packFile)
{
    std::ifstream in(std::string(DUALMIND_SOURCE_DIR) + "/assets/packs/" + packFile);
    auto pack = nlohmann::json::parse(in);
    std::vector<PackRound> rounds;
    for (const auto& round : pack["rounds"])
        rounds.push_back({round["id"].get<std::string>(), round["answers"]["en"][0].get<std::string>()});
    return rounds;
}

int PlainReward(const std::string& packFile)
{
    std::ifstream in(std::string(DUALMIND_SOURCE_DIR) + "/assets/packs/" + packFile);
    return nlohmann::json::parse(in)["reward"]["coins"].get<int>();
}

// Answers every round (A for even, B for odd positions) and collects the plain reward.
std::string PackPassScript(const std::vector<PackRound>& rounds)
{
    std::ostringstream s;
    s << "wait 1.2\n"
         "tap PlayButton\n"
         "wait 1.2\n"
         "settle\n"
         "expect Pack_L-everyday/TextDescription contains "
      << rounds.size() << "\n"
      << "tap Pack_L-everyday\n"
         "wait 0.6\n"
         "tap PreviewInterface/Actions/Start\n"
         "wait 3\n";
    for (size_t i = 0; i < rounds.size(); ++i) {
        if (i % 8 == 7) {
            // Every eighth round opens with an interstitial: seven rounds are counted, the next
            // shows it. Its close control has appeared during the 3 s waited since.
            s << "expect AdOverlay fullscreen interstitial\n"
                 "expect AdOverlay close true\n"
                 "tap AdOverlay/Close\n"
                 "settle\n"
                 "expect AdOverlay fullscreen none\n";
        }
        s << "expect GameplayInterface/TopText text \"" << rounds[i].answerA << "\"\n";
        s << "key " << (i % 2 == 0 ? "Up" : "Down") << "\n";
        s << "settle\nwait 2.2\n";
        if (i == 0) {
            // The world's counts of the first round came from the service: 70 of 100 chose A,
            // and this player's vote for A makes it 71 of 101.
            s << "expect RightStatText contains 70%\n";
            s << "expect RightStatText contains 71\n";
        }
        s << "key Up\nwait 3\n";
    }
    s << "expect HeaderPreview alpha 1\n"
         "expect HeaderPreview/TextCompDescription contains \"of "
      << rounds.size()
      << "\"\n"
         "tap HeaderPreview/CollectButton\n"
         "settle\n"
         "wait 2\n"
         "expect SelectorInterface alpha 1\n"
         "expect Pack_L-everyday/IconTick active true\n"
         "quit\n";
    return s.str();
}

TEST(PackPass, AWholePackIsPlayedVotedSavedAndPaid)
{
    const auto rounds = RoundsOf("everyday.json");
    ASSERT_GE(rounds.size(), 15u);

    LoopbackServer service;
    service.Handle("/service/dualmind/get_rounds.php",
                   LoopbackReply::Json(200, R"({"Items":[{"L_ID":"L-everyday","R_ID":")" + rounds[0].id +
                                                R"(","votes_total":100,"votes_A":70}]})"));
    service.Handle("/service/dualmind/update_round.php", LoopbackReply::Answer(200, "OK"));
    service.Handle("/service/dualmind/update_libraries.php", LoopbackReply::Answer(200, "OK"));

    testing_support::TempFolder data;
    auto result = e2e::RunGame(PackPassScript(rounds), data.Path(), {"--service-url", service.BaseUrl()});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // One vote per round, in the order played, as the exact form the service expects.
    std::vector<testing_support::LoopbackRequest> votes;
    for (const auto& request : service.Requests())
        if (request.path == "/service/dualmind/update_round.php")
            votes.push_back(request);
    ASSERT_EQ(votes.size(), rounds.size());
    for (size_t i = 0; i < rounds.size(); ++i) {
        EXPECT_EQ(votes[i].method, "POST");
        EXPECT_EQ(votes[i].Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(votes[i].body,
                  "L_ID=L-everyday&R_ID=" + rounds[i].id + "&was_Answered_A=" + (i % 2 == 0 ? "1" : "0"));
    }

    // What the next run will find: every round answered as played, the merged world counts plus
    // the player's vote, and the 25 starting coins plus the pack's plain reward.
    auto store = engine::SaveStore::OpenFile(data.File("save.db"));
    auto pack = nlohmann::json::parse(store->LoadText("Library_L-everyday").value_or("{}"));
    ASSERT_EQ(pack["RoundStatistics"].size(), rounds.size());
    for (size_t i = 0; i < rounds.size(); ++i) {
        const auto& stats = pack["RoundStatistics"][i];
        EXPECT_EQ(stats["ID"], rounds[i].id);
        EXPECT_EQ(stats["IsAnswered"], true);
        EXPECT_EQ(stats["WasAnsweredA"], i % 2 == 0);
    }
    EXPECT_EQ(pack["RoundStatistics"][0]["Votes_A"], 71);
    EXPECT_EQ(pack["RoundStatistics"][0]["Votes_B"], 30);
    auto settings = nlohmann::json::parse(store->LoadText("Settings").value_or("{}"));
    EXPECT_EQ(settings["Coins"], 25 + PlainReward("everyday.json"));
}

} // namespace

namespace {

TEST(PackPass, ARewardedAdvertisementUnlocksALockedPackAndStartsIt)
{
    testing_support::TempFolder data;
    auto result = e2e::RunGame(R"(wait 1.2
tap PlayButton
wait 2
tap Pack_L-travel
wait 0.6
expect PreviewInterface/Actions/Ads clickable true
tap PreviewInterface/Actions/Ads
wait 1
expect AdOverlay fullscreen rewarded
expect AdOverlay reward false
expect AdOverlay close false
wait 5
expect AdOverlay reward true
tap AdOverlay/Close
settle
wait 2
expect GameplayInterface alpha 1
expect SelectorInterface alpha 0
quit
)",
                               data.Path(), {"--service-url", e2e::RefusingServiceUrl()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto store = engine::SaveStore::OpenFile(data.File("save.db"));
    auto pack = nlohmann::json::parse(store->LoadText("Library_L-travel").value_or("{}"));
    EXPECT_EQ(pack["Unlocked"], true);
    // An advertisement costs no coins: the balance was never touched, so never saved either.
    auto settings = nlohmann::json::parse(store->LoadText("Settings").value_or(R"({"Coins":25})"));
    EXPECT_EQ(settings["Coins"], 25);
}

TEST(PackPass, WithoutAdvertisementsTheLockedPackStaysLocked)
{
    testing_support::TempFolder data;
    auto result = e2e::RunGame(R"(wait 1.2
tap PlayButton
wait 2
tap Pack_L-travel
wait 0.6
tap PreviewInterface/Actions/Ads
wait 7
expect AdOverlay fullscreen none
expect GameplayInterface alpha 0
quit
)",
                               data.Path(), {"--service-url", e2e::RefusingServiceUrl(), "--ads", "fail"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto store = engine::SaveStore::OpenFile(data.File("save.db"));
    auto pack = nlohmann::json::parse(store->LoadText("Library_L-travel").value_or("{}"));
    EXPECT_EQ(pack["Unlocked"], false);
}

} // namespace
