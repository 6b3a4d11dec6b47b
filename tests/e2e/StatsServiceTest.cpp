// The game against the real companion service: the votes of one run are in the service's totals,
// exactly, and a second run with a fresh save folder shows them after its merge.

#include "engine/save/SaveStore.h"
#include "tests/e2e/GameProcess.h"
#include "tests/support/HeadlessEngine.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::vector<std::string> RoundIds(const std::string& packFile)
{
    std::ifstream in(std::string(DUALMIND_SOURCE_DIR) + "/assets/packs/" + packFile);
    const auto pack = nlohmann::json::parse(in);
    std::vector<std::string> ids;
    for (const auto& round : pack["rounds"])
        ids.push_back(round["id"].get<std::string>());
    return ids;
}

std::string BaseUrl(const e2e::BackgroundProcess& service)
{
    const std::string& line = service.ReadyLine();
    auto at = line.find("listening on ");
    std::string address = line.substr(at + 13);
    address = address.substr(0, address.find_first_of(" \r\n"));
    return "http://" + address;
}

TEST(StatsService, OneRunsVotesAreCountedExactlyAndAppearInTheNextRun)
{
    if (std::string(DUALMIND_STATS).empty())
        GTEST_SKIP() << "dualmind-stats is not built";
    testing_support::TempFolder folder;
    e2e::BackgroundProcess service(
        DUALMIND_STATS, {"--listen", "127.0.0.1:0", "--db", folder.File("stats.db")}, "listening on");
    const std::string url = BaseUrl(service);
    const auto ids = RoundIds("everyday.json");

    // First run: three rounds answered, A, B, A.
    testing_support::TempFolder first;
    auto played = e2e::RunGame(R"(wait 1.2
tap PlayButton
wait 1.2
settle
tap Pack_L-everyday
wait 0.6
tap PreviewInterface/Actions/Start
wait 3
key Up
settle
wait 2.2
key Up
wait 3
key Down
settle
wait 2.2
key Up
wait 3
key Up
settle
wait 2.2
quit
)",
                               first.Path(), {"--service-url", url});
    ASSERT_EQ(played.exitCode, 0) << played.err;

    // The service's totals hold exactly those votes.
    auto totals = e2e::RunGame("wait 1.2\ntap PlayButton\nwait 1.2\nsettle\nquit\n", folder.File("second"),
                               {"--service-url", url});
    ASSERT_EQ(totals.exitCode, 0) << totals.err;
    auto store = engine::SaveStore::OpenFile(folder.File("second") + "/save.db");
    auto pack = nlohmann::json::parse(store->LoadText("Library_L-everyday").value_or("{}"));
    const auto& stats = pack["RoundStatistics"];
    ASSERT_EQ(stats.size(), ids.size());
    // The three voted rounds now carry the service's counts, which replace the pack's shipped
    // ones; the rounds nobody voted on keep theirs.
    const int votesA[] = {1, 0, 1};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(stats[i]["ID"], ids[i]);
        EXPECT_EQ(stats[i]["Votes_A"], votesA[i]);
        EXPECT_EQ(stats[i]["Votes_B"], 1 - votesA[i]);
    }
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(stats[i]["IsAnswered"], false) << "the second player has answered nothing";
}

} // namespace
