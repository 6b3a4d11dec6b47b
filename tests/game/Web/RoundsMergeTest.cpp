#include "game/Web/RoundsMerge.h"
#include "engine/save/SaveStore.h"
#include "game/Library/ContentLoader.h"
#include "tests/game/Web/WebTestCatalogue.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <random>

using Quillmere::Library::Database;
using Quillmere::Library::Rounds::Round;
using Quillmere::Web::RoundsMerge;
using Quillmere::Web::WebStatObj;
using testing_support::HeadlessRun;
using testing_support::TempFolder;

namespace {

// Packs of the given IDs and round counts, rounds "R-0" ... at one vote each.
std::unique_ptr<Database> MakeCatalogue(const std::vector<std::pair<std::string, int>>& packs)
{
    std::vector<web_tests::PackShape> shapes;
    for (const auto& [id, rounds] : packs)
        shapes.push_back({id, web_tests::RoundIds(rounds), "", ""});
    return web_tests::MakeCatalogue(shapes);
}

} // namespace

TEST(RoundsMerge, ReplacesBothCountsAndSavesThePack)
{
    HeadlessRun run;
    auto db = MakeCatalogue({{"a", 3}});
    db->Libraries()[0]->Rounds()[1]->SetIsAnswered(true);
    auto outcome = RoundsMerge::Apply(*db, {{"a", "R-1", 5, 2}});
    EXPECT_EQ(outcome.matched, 1);
    const Round& r = *db->Libraries()[0]->Rounds()[1];
    EXPECT_EQ(r.Votes_A(), 2);
    EXPECT_EQ(r.Votes_B(), 3);
    EXPECT_TRUE(r.IsAnswered()) << "the answer is not touched";
    auto saved = run.Store().LoadText("Library_a");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find(R"("ID":"R-1","IsAnswered":true,"WasAnsweredA":false,"Votes_A":2,"Votes_B":3)"),
              std::string::npos);
}

TEST(RoundsMerge, LaterRecordsWinAndUnknownOnesChangeNothing)
{
    HeadlessRun run;
    auto db = MakeCatalogue({{"a", 2}, {"b", 1}});
    auto outcome = RoundsMerge::Apply(*db, {{"a", "R-0", 5, 2},
                                            {"a", "R-0", 9, 1},
                                            {"a", "R-missing", 5, 2},
                                            {"zzz", "R-0", 5, 2},
                                            {"", "", 5, 2},
                                            {"A", "R-0", 5, 2}});
    EXPECT_EQ(outcome.matched, 2);
    EXPECT_EQ(outcome.skipped, 4);
    EXPECT_EQ(db->Libraries()[0]->Rounds()[0]->Votes_A(), 1);
    EXPECT_EQ(db->Libraries()[0]->Rounds()[0]->Votes_B(), 8);
    EXPECT_FALSE(run.Store().HasKey("Library_b")) << "a pack no record matched is not saved";
}

TEST(RoundsMerge, OfTwoPacksWithOneIdOnlyTheFirstIsEverUpdated)
{
    HeadlessRun run;
    auto db = MakeCatalogue({{"dup", 1}, {"dup", 2}});
    RoundsMerge::Apply(*db, {{"dup", "R-0", 10, 4}, {"dup", "R-1", 10, 4}});
    EXPECT_EQ(db->Libraries()[0]->Rounds()[0]->Votes_A(), 4);
    EXPECT_EQ(db->Libraries()[1]->Rounds()[0]->Votes_A(), 1);
    EXPECT_EQ(db->Libraries()[1]->Rounds()[1]->Votes_A(), 1)
        << "the second pack's own round is not looked for";
}

TEST(RoundsMerge, OfTwoRoundsWithOneIdInAPackOnlyTheFirstIsUpdated)
{
    HeadlessRun run;
    auto db = web_tests::MakeCatalogue({{"twice", {"R-0", "R-x", "R-0"}, "", ""}});
    auto outcome = RoundsMerge::Apply(*db, {{"twice", "R-0", 10, 4}});
    EXPECT_EQ(outcome.matched, 1);
    const auto& rounds = db->Libraries()[0]->Rounds();
    EXPECT_EQ(rounds[0]->Votes_A(), 4) << "the first wins";
    EXPECT_EQ(rounds[0]->Votes_B(), 6);
    EXPECT_EQ(rounds[1]->Votes_A(), 1);
    EXPECT_EQ(rounds[2]->Votes_A(), 1) << "the later round of the same ID keeps its counts";
    EXPECT_EQ(rounds[2]->Votes_B(), 1);
}

TEST(RoundsMerge, InconsistentCountsAreStoredAsTheyCome)
{
    HeadlessRun run;
    auto db = MakeCatalogue({{"a", 1}});
    RoundsMerge::Apply(*db, {{"a", "R-0", 3, 5}});
    EXPECT_EQ(db->Libraries()[0]->Rounds()[0]->Votes_B(), -2);
    EXPECT_EQ(RoundsMerge::VotesB({"a", "b", INT32_MIN, 1}), INT32_MAX) << "wraps, never undefined";
}

TEST(RoundsMerge, WhatLandsOnDiskEqualsTheLiteralAlgorithm)
{
    std::mt19937 rng(99);
    std::vector<WebStatObj> records;
    for (int i = 0; i < 3000; ++i) {
        int pack = std::uniform_int_distribution<int>(0, 6)(rng);
        int round = std::uniform_int_distribution<int>(-2, 60)(rng);
        int total = std::uniform_int_distribution<int>(0, 1000)(rng);
        records.push_back({"p" + std::to_string(pack), "R-" + std::to_string(round), total,
                           std::uniform_int_distribution<int>(0, total)(rng)});
    }
    std::vector<std::pair<std::string, int>> shape{{"p0", 50}, {"p1", 10}, {"p2", 50},
                                                   {"p1", 50}, {"p3", 0},  {"p4", 50}};

    auto dump = [&](bool literal) {
        TempFolder dir;
        HeadlessRun run(engine::LanguageId::English, dir.File("save.db"));
        auto db = MakeCatalogue(shape);
        auto outcome = literal ? RoundsMerge::ApplyLiterally(*db, records) : RoundsMerge::Apply(*db, records);
        std::map<std::string, std::string> disk;
        for (const auto& key : run.Store().Keys())
            disk[key] = *run.Store().LoadText(key);
        return std::make_pair(outcome.matched, disk);
    };
    auto fast = dump(false);
    auto literal = dump(true);
    EXPECT_EQ(fast.first, literal.first);
    EXPECT_EQ(fast.second, literal.second);
    EXPECT_EQ(fast.second.size(), 4u);
}
