#include "game/Web/RoundsMerge.h"
#include "engine/core/Jobs.h"
#include "engine/json/Mapper.h"
#include "engine/save/SaveStore.h"
#include "game/Library/ContentLoader.h"
#include "tests/game/Web/WebTestCatalogue.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

namespace {

// A response of `count` records over packs p0..p5 (p1 twice in the catalogue, p3 with no rounds),
// rounds beyond a pack's own and packs the catalogue lacks among them.
std::vector<WebStatObj> MixedRecords(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<WebStatObj> records;
    for (int i = 0; i < count; ++i) {
        int pack = std::uniform_int_distribution<int>(0, 6)(rng);
        int round = std::uniform_int_distribution<int>(-2, 60)(rng);
        int total = std::uniform_int_distribution<int>(0, 1000)(rng);
        records.push_back({"p" + std::to_string(pack), "R-" + std::to_string(round), total,
                           std::uniform_int_distribution<int>(0, total)(rng)});
    }
    return records;
}

const std::vector<std::pair<std::string, int>> kMixedShape{{"p0", 50}, {"p1", 10}, {"p2", 50},
                                                           {"p1", 50}, {"p3", 0},  {"p4", 50}};

std::map<std::string, std::string> Disk(engine::SaveStore& store)
{
    std::map<std::string, std::string> disk;
    for (const auto& key : store.Keys())
        disk[key] = *store.LoadText(key);
    return disk;
}

// Every pack's text as its Save() would write it now.
std::map<std::string, std::string> Memory(const Database& db)
{
    std::map<std::string, std::string> texts;
    for (const auto& pack : db.Libraries())
        texts.try_emplace(pack->SaveKey(), engine::json::ToJson(pack->SavedInformation()));
    return texts;
}

} // namespace

TEST(RoundsMerge, ASlicedMergeSpansStepsAndEndsAsTheWholeMergeDoes)
{
    // More records than one stretch of work between looks at the clock.
    const auto records = MixedRecords(9000, 7);
    struct Expected
    {
        RoundsMerge::Outcome outcome;
        std::map<std::string, std::string> disk, memory;
    };
    auto literal = [&] {
        HeadlessRun run;
        auto db = MakeCatalogue(kMixedShape);
        Expected e{RoundsMerge::ApplyLiterally(*db, records), Disk(run.Store()), Memory(*db)};
        return e;
    }();
    ASSERT_EQ(literal.disk.size(), 4u);

    struct Case
    {
        size_t units;
        engine::Jobs::Mode mode;
        size_t fewestSteps;
    };
    // Nine thousand records looked up, placed and applied, and 160 rounds written; the last case
    // is the whole merge at once (Apply's budget).
    const std::vector<Case> cases{{3, engine::Jobs::Mode::Threads, 6000},
                                  {7, engine::Jobs::Mode::Inline, 2500},
                                  {500, engine::Jobs::Mode::Threads, 36},
                                  {500, engine::Jobs::Mode::Inline, 36},
                                  {RoundsMerge::Budget{}.units, engine::Jobs::Mode::Threads, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("units " + std::to_string(c.units));
        TempFolder dir;
        HeadlessRun run(engine::LanguageId::English, dir.File("save.db"));
        engine::Jobs::Of(run.Engine()).SetMode(c.mode);
        auto db = MakeCatalogue(kMixedShape);
        const auto before = Disk(run.Store());
        RoundsMerge merge(*db, records);
        size_t steps = 0;
        bool batchBegun = false;
        for (bool done = false; !done; ++steps) {
            done = merge.Step({c.units});
            batchBegun = batchBegun || run.Store().InBatch();
            if (!done && !batchBegun && steps % 101 == 0) {
                EXPECT_EQ(Disk(run.Store()), before) << "nothing is written before the batch";
            }
            ASSERT_LT(steps, 100'000u);
        }
        EXPECT_GE(steps, c.fewestSteps);
        EXPECT_FALSE(run.Store().InBatch());
        EXPECT_EQ(merge.Result().matched, literal.outcome.matched);
        EXPECT_EQ(merge.Result().skipped, literal.outcome.skipped);
        EXPECT_EQ(Memory(*db), literal.memory);
        EXPECT_EQ(Disk(run.Store()), literal.disk);
    }
}

// The game saves packs between the slices of a merge (a round answered): the merge's commit
// must not put an older text of those packs back.
TEST(RoundsMerge, SavesOfTheGameBetweenSlicesAreNotWrittenOver)
{
    const auto records = MixedRecords(1500, 8);
    // Packs of IDs of their own (the second "p1" shares its record with the first).
    const size_t answered[] = {0, 2, 5, 1};
    for (size_t units : {3u, 40u, 333u}) {
        SCOPED_TRACE("units " + std::to_string(units));
        TempFolder dir;
        const std::string file = dir.File("save.db");
        std::map<std::string, std::string> memory;
        {
            HeadlessRun run(engine::LanguageId::English, file);
            auto db = MakeCatalogue(kMixedShape);
            RoundsMerge merge(*db, records);
            // After every slice another pack gets a round answered and saved.
            for (size_t step = 0; !merge.Step({units}); ++step) {
                auto& pack = *db->Libraries()[answered[step % 4]];
                auto& round = *pack.Rounds()[step % pack.Rounds().size()];
                round.SetIsAnswered(!round.IsAnswered());
                pack.Save();
            }
            memory = Memory(*db);
        }
        HeadlessRun reopened(engine::LanguageId::English, file);
        auto disk = Disk(reopened.Store());
        for (const auto& [key, text] : disk)
            EXPECT_EQ(text, memory.at(key)) << key;
        EXPECT_EQ(disk.size(), 4u);
    }
}

TEST(RoundsMerge, AMergeLeftUnfinishedTakesBackItsWritesAndKeepsTheGamesOwn)
{
    TempFolder dir;
    const std::string file = dir.File("save.db");
    std::map<std::string, std::string> expected;
    {
        HeadlessRun run(engine::LanguageId::English, file);
        auto db = MakeCatalogue(kMixedShape);
        expected = Disk(run.Store());
        expected["Coins"] = "55";
        auto merge = std::make_unique<RoundsMerge>(*db, MixedRecords(3000, 9));
        while (!run.Store().InBatch())
            ASSERT_FALSE(merge->Step({1}));
        ASSERT_FALSE(merge->Step({60})) << "a pack is written, the others still to come";
        run.Store().SaveText("Coins", "55");
        merge.reset();
        EXPECT_FALSE(run.Store().InBatch());
    }
    HeadlessRun reopened(engine::LanguageId::English, file);
    EXPECT_EQ(Disk(reopened.Store()), expected);
}

namespace {

// The four packs the mixed records reach and the coins, each with the text expected of it.
void ExpectOnDisk(const std::map<std::string, std::string>& disk,
                  const std::map<std::string, std::string>& expected)
{
    for (const auto& [key, text] : disk) {
        auto it = expected.find(key);
        ASSERT_NE(it, expected.end()) << key;
        EXPECT_EQ(text, it->second) << key;
    }
    EXPECT_EQ(disk.size(), 5u);
}

} // namespace

// As the game runs it, the commit goes to another thread and the frames go on. Here the commit is
// held until the test lets it run, or until the run ends first (the game quits with it in
// flight): either way the disk ends with the whole merge and, over it, every save the game made
// meanwhile, as the literal walk followed by those saves would leave it.
TEST(RoundsMerge, TheGamesSavesWhileTheCommitIsInFlightAreKeptAndAQuitFinishesIt)
{
    const auto records = MixedRecords(1500, 10);
    // A budget of time that never runs out: the commit is looked at, not waited for, and the
    // slices do not depend on the clock.
    const RoundsMerge::Budget budget{40, 1e9};
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit with the commit in flight" : "commit run while the frames go on");
        TempFolder dir;
        const std::string file = dir.File("save.db");
        std::map<std::string, std::string> expected;
        {
            HeadlessRun run(engine::LanguageId::English, file);
            std::function<void()> held;
            run.Store().SetCommitRunner([&](std::function<void()> work) { held = std::move(work); });
            auto db = MakeCatalogue(kMixedShape);
            RoundsMerge merge(*db, records);
            size_t steps = 0;
            while (!held) {
                ASSERT_FALSE(merge.Step(budget));
                ASSERT_LT(++steps, 10'000u);
            }
            EXPECT_TRUE(run.Store().CommitInFlight());
            // A round answered in a pack the merge wrote, and a save of the game's own.
            auto& pack = *db->Libraries()[2];
            pack.Rounds()[3]->SetIsAnswered(true);
            pack.Save();
            run.Store().SaveText("Coins", "77");
            EXPECT_FALSE(merge.Step(budget)) << "the merge waits for its commit";
            EXPECT_FALSE(merge.Step(budget));
            expected = Memory(*db);
            expected["Coins"] = "77";
            if (!quit) {
                held();
                EXPECT_TRUE(merge.Step(budget));
                EXPECT_FALSE(run.Store().CommitInFlight());
                ExpectOnDisk(Disk(run.Store()), expected);
            }
        }
        HeadlessRun reopened(engine::LanguageId::English, file);
        ExpectOnDisk(Disk(reopened.Store()), expected);
    }
}
