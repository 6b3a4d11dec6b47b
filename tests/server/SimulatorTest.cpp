/*
 * Exercises the Simulator at three levels: loading a catalogue from disk, planning votes from a
 * seed, and a whole run over HTTP against a server in the same process. The shared fixture writes
 * two pack files and a catalogue before each test, which then loads the packs or hands the
 * catalogue's path on. The full run is checked against a plan computed again from the same player
 * count and seed, so it depends on planning being repeatable.
 */
#include "server/Simulator.h"
#include "tests/server/support/Files.h"
#include "tests/server/support/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>

namespace stats {
namespace {

using test::RunningServer;
using test::TempFolder;

// A catalogue of two packs in a temporary folder.
class SimulatorCatalogue : public testing::Test
{
protected:
    void SetUp() override
    {
        test::WriteFile(m_Folder.File("food.json"), R"({
          "id": "L-food", "icon": "Icons/Packs/food",
          "aliases": [{"language": "en", "name": "Food"}, {"language": "ru", "name": "Еда"}],
          "rounds": [{"id": "R-food-001"}, {"id": "R-food-002"}, {"id": "R-food-003"}]
        })");
        // This pack has no Russian alias on purpose: the loading test and the full run both rely
        // on the fallback to "Travel".
        test::WriteFile(m_Folder.File("travel.json"), R"({
          "id": "L-travel", "icon": "Icons/Packs/travel",
          "aliases": [{"language": "en", "name": "Travel"}],
          "rounds": [{"id": "R-travel-001"}, {"id": "R-travel-002"}]
        })");
        m_Catalogue =
            test::WriteFile(m_Folder.File("catalogue.json"), R"({"packs": ["food.json", "travel.json"]})");
    }

    // A failed load is reported with the loader's message and gives an empty list, so a test that
    // indexes the result has to assert its size first.
    std::vector<Simulator::Pack> Packs()
    {
        std::string error;
        auto packs = Simulator::LoadCatalogue(m_Catalogue, error);
        EXPECT_TRUE(packs) << error;
        return packs ? *packs : std::vector<Simulator::Pack>{};
    }

    TempFolder m_Folder;
    std::string m_Catalogue;
};

TEST_F(SimulatorCatalogue, ReadsPackIdsNamesAndRoundsInCatalogueOrder)
{
    auto packs = Packs();
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].id, "L-food");
    EXPECT_EQ(packs[0].nameEn, "Food");
    EXPECT_EQ(packs[0].nameRu, "Еда");
    EXPECT_EQ(packs[0].rounds, (std::vector<std::string>{"R-food-001", "R-food-002", "R-food-003"}));
    EXPECT_EQ(packs[1].nameRu, "Travel") << "a missing language falls back to the first name";
}

TEST_F(SimulatorCatalogue, RefusesCataloguesItCannotUse)
{
    struct Case
    {
        std::string catalogue;
        std::string message;
    };
    // These two files must exist so that the refusal comes from their contents: one is valid JSON
    // without an id, the other is cut short. "missing.json" is never written.
    test::WriteFile(m_Folder.File("noid.json"), R"({"rounds": []})");
    test::WriteFile(m_Folder.File("broken.json"), "{");
    const Case cases[] = {
        {R"({"packs": ["../food.json"]})", "leaves the catalogue's folder"},
        {R"({"packs": ["/etc/passwd"]})", "leaves the catalogue's folder"},
        {R"({"packs": ["noid.json"]})", "a pack needs a string \"id\""},
        {R"({"packs": ["broken.json"]})", "is not valid JSON"},
        {R"({"packs": ["missing.json"]})", "cannot read"},
        {R"({"files": []})", "\"packs\" must be an array"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Simulator::LoadCatalogue(test::WriteFile(m_Folder.File("bad.json"), c.catalogue), error))
            << c.catalogue;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(SimulatorCatalogue, TheSeedDecidesEveryVoteAndRoundsLeanDifferently)
{
    auto packs = Packs();
    auto plan = Simulator::Plan(packs, 400, 7);
    auto same = Simulator::Plan(packs, 400, 7);
    auto other = Simulator::Plan(packs, 400, 8);
    // A tuple of references compares votes field by field without copying the strings; the votes
    // outlive each comparison.
    auto key = [](const Simulator::Vote& v) { return std::tie(v.libraryId, v.roundId, v.answeredA); };
    ASSERT_EQ(plan.size(), same.size());
    EXPECT_TRUE(std::equal(plan.begin(), plan.end(), same.begin(),
                           [&](auto& a, auto& b) { return key(a) == key(b); }));
    // The sizes are compared first because this form of std::equal takes its length from the first
    // range and would read past the end of a shorter second one.
    EXPECT_FALSE(plan.size() == other.size() &&
                 std::equal(plan.begin(), plan.end(), other.begin(),
                            [&](auto& a, auto& b) { return key(a) == key(b); }));

    // More players never change what the first ones did, nor the rounds' leanings.
    auto fewer = Simulator::Plan(packs, 100, 7);
    // The 100-player plan must be a prefix of the 400-player one, so a plan has to list its votes
    // player by player and draw nothing from the total number of players.
    EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), plan.begin(),
                           [&](auto& a, auto& b) { return key(a) == key(b); }));

    std::map<std::string, std::pair<int, int>> split;
    for (const auto& vote : plan) {
        split[vote.roundId].first += 1;
        split[vote.roundId].second += vote.answeredA ? 1 : 0;
    }
    // Three food rounds and two travel rounds. The assertion also guarantees that the shares below
    // are not empty when their extremes are dereferenced.
    ASSERT_EQ(split.size(), 5u);
    std::vector<double> shares;
    for (const auto& [round, counts] : split) {
        // Three quarters of 400 players is about 300 votes a round, so 200 leaves wide room for
        // chance, while staying under 400 proves that some players skip a pack.
        EXPECT_GT(counts.first, 200) << round << ": about three players in four play each pack";
        EXPECT_LT(counts.first, 400) << round;
        shares.push_back(static_cast<double>(counts.second) / counts.first);
    }
    auto [low, high] = std::minmax_element(shares.begin(), shares.end());
    EXPECT_GT(*high - *low, 0.15) << "rounds should not all split the same way";
}

TEST_F(SimulatorCatalogue, CastsThePlannedVotesAndPublishesTheNamesThroughTheApi)
{
    ServerOptions serverOptions = test::TestOptions();
    serverOptions.catalogue = m_Catalogue;
    RunningServer server(serverOptions);
    Simulator::Options options;
    options.publishToken = test::TestPublishToken;
    options.url = "http://127.0.0.1:" + std::to_string(server.Port());
    options.players = 60;
    options.seed = 42;
    options.catalogue = m_Catalogue;
    options.connections = 3;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(Simulator::Run(options, out, err), 0) << err.str();

    // The same arguments as the run's options give the same votes, so this plan says what the
    // server must now hold.
    auto plan = Simulator::Plan(Packs(), 60, 42);
    std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>> expected;
    for (const auto& vote : plan) {
        auto& counts = expected[{vote.libraryId, vote.roundId}];
        counts.first += 1;
        counts.second += vote.answeredA ? 1 : 0;
    }
    EXPECT_EQ(out.str(), "simulate: 60 players cast " + std::to_string(plan.size()) +
                             " votes on 5 rounds of 2 packs at " + options.url + "; 0 failed\n");

    auto client = server.Client();
    auto result = client->Get(GetRoundsPath);
    ASSERT_TRUE(result);
    // Keyed by pack and round, because connections working side by side need not store the votes
    // in planned order.
    std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>> stored;
    nlohmann::json body = nlohmann::json::parse(result->body);
    for (const auto& item : body.at("Items"))
        stored[{item.at("L_ID"), item.at("R_ID")}] = {item.at("votes_total"), item.at("votes_A")};
    EXPECT_EQ(stored, expected);

    std::vector<LibraryNames> names;
    ASSERT_TRUE(server.Server().Store().LoadLibraries(names));
    EXPECT_EQ(names,
              (std::vector<LibraryNames>{{"L-food", "Food", "Еда"}, {"L-travel", "Travel", "Travel"}}));
}

TEST_F(SimulatorCatalogue, AnUnreachableServiceIsAFailure)
{
    // The inner scope starts a server only to learn a port and then destroys it, which leaves an
    // address where nothing should be listening.
    int port;
    {
        RunningServer gone;
        port = gone.Port();
    }
    Simulator::Options options;
    options.url = "http://127.0.0.1:" + std::to_string(port);
    options.players = 2;
    options.seed = 1;
    options.catalogue = m_Catalogue;
    options.publishToken = test::TestPublishToken;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(Simulator::Run(options, out, err), 1);
    // The first failure names update_libraries, so the pack names have to be sent ahead of the
    // votes.
    EXPECT_NE(err.str().find("first failure: update_libraries: request failed"), std::string::npos)
        << err.str();
}

} // namespace
} // namespace stats
