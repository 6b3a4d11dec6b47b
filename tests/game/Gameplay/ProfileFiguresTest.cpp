// How the player compares with the world: the figures of the profile worked out from a known
// history, and the history itself, kept apart from the pack records so that a restarted pack
// and a restarted game both keep every answer.
#include "game/Gameplay/ProfileFigures.h"
#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "game/Gameplay/AnswerHistory.h"
#include "game/Library/Database.h"
#include "tests/game/Interface/GameplayFixture.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using gameplay_tests::MakePack;
using gameplay_tests::RoundPlan;
using Quillmere::Gameplay::AnswerHistory;
using Quillmere::Gameplay::ProfileFigures;
using Quillmere::Library::Database;

namespace {

// Two packs: "L-a" with four rounds, "L-b" with three, at the world counts given.
std::unique_ptr<Database> Catalogue(const std::vector<std::pair<int, int>>& a,
                                    const std::vector<std::pair<int, int>>& b)
{
    // Turns the vote pairs into round plans with the texts A1/B1, A2/B2 and so on, so {70, 30} in
    // first place becomes {"A1", "B1", 70, 30}. The plan's other fields keep their defaults, which
    // leaves the rounds unanswered.
    auto plans = [](const std::vector<std::pair<int, int>>& votes) {
        std::vector<RoundPlan> rounds;
        for (size_t i = 0; i < votes.size(); ++i)
            rounds.push_back(
                {"A" + std::to_string(i + 1), "B" + std::to_string(i + 1), votes[i].first, votes[i].second});
        return rounds;
    };
    // Packs are handed over by unique_ptr and moved into the database, which owns them from then
    // on. The order they are pushed in, L-a before L-b, is the catalogue order that the figures
    // are checked against.
    std::vector<std::unique_ptr<Quillmere::Library::Library>> packs;
    packs.push_back(MakePack("L-a", plans(a), "Alpha"));
    packs.push_back(MakePack("L-b", plans(b), "Beta"));
    auto database = std::make_unique<Database>();
    database->SetLibraries(std::move(packs));
    return database;
}

// One answer to replay into the history: the IDs of the pack and the round, and true for A or
// false for B.
struct Pick
{
    const char* pack;
    const char* round;
    bool a;
};

// The catalogue is built once and shared by the cases, while each case gets its own store and
// history. The picks go into the history and not into the pack records, so one case cannot leak
// into the next.
TEST(ProfileFigures, FiguresFromAKnownHistory)
{
    testing_support::HeadlessRun run;
    // Alpha: A leads 70/30, B leads 20/80, a tie 50/50 (A's), no votes at all.
    // Beta: A leads 99/1, B leads 40/60, A leads 55/45.
    auto database = Catalogue({{70, 30}, {20, 80}, {50, 50}, {0, 0}}, {{99, 1}, {40, 60}, {55, 45}});
    struct Case
    {
        const char* name;
        std::vector<Pick> picks;
        // answered takes in the picks whose round is in the catalogue; counted only those whose
        // round also has votes. percent is withMajority out of counted, rounded.
        int answered, counted, withMajority, percent;
        std::vector<std::string> contrarian;    // round IDs, furthest from the world first
        std::vector<std::pair<int, int>> packs; // per listed pack: counted, with the majority
    };
    // In the six-pick case the shares of the picks are 30, 20, 50, 1, 40 and 45. Only A on the tie
    // is with the majority, so the percentage is 1 of 6, 16.7 rounded to 17. The other five sorted
    // by share are 1, 20, 30, 40 and 45, and the first three give L-b-R1, L-a-R2, L-a-R1.
    const std::vector<Case> cases = {
        {"nothing answered", {}, 0, 0, 0, 0, {}, {}},
        {"always with the world",
         {{"L-a", "L-a-R1", true}, {"L-a", "L-a-R2", false}, {"L-b", "L-b-R1", true}},
         3,
         3,
         3,
         100,
         {},
         {{2, 2}, {1, 1}}},
        {"a tie sides with A, B on a tie is against it",
         {{"L-a", "L-a-R3", false}},
         1,
         1,
         0,
         0,
         {"L-a-R3"},
         {{1, 0}}},
        {"a round without votes is listed but not counted",
         {{"L-a", "L-a-R4", false}, {"L-a", "L-a-R1", true}},
         2,
         1,
         1,
         100,
         {},
         {{1, 1}}},
        {"contrarian answers go smallest share first, three at most",
         {{"L-a", "L-a-R1", false},
          {"L-a", "L-a-R2", true},
          {"L-a", "L-a-R3", true},
          {"L-b", "L-b-R1", false},
          {"L-b", "L-b-R2", true},
          {"L-b", "L-b-R3", false}},
         6,
         6,
         1,
         17,
         {"L-b-R1", "L-a-R2", "L-a-R1"},
         {{3, 1}, {3, 0}}},
        {"answers to rounds no longer in the catalogue are left out",
         {{"L-gone", "R1", true}, {"L-a", "L-a-R9", true}, {"L-b", "L-b-R2", false}},
         1,
         1,
         1,
         100,
         {},
         {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = engine::SaveStore::OpenInMemory();
        // A readable but empty record is in place before Load, so the history starts from that and
        // not from the path taken when the key is missing.
        store->SaveText(AnswerHistory::Key, "{\"Packs\":[]}");
        AnswerHistory history;
        history.Load(*store, database.get());
        // IDs the catalogue does not have, such as L-gone or L-a-R9, are passed to Record like the
        // others; the counts below show that they stay out of the figures.
        for (const Pick& p : c.picks)
            history.Record(*store, p.pack, p.round, p.a);
        const ProfileFigures figures = ProfileFigures::Of(*database, history);
        EXPECT_EQ(figures.Answered(), c.answered);
        EXPECT_EQ(figures.Counted(), c.counted);
        EXPECT_EQ(figures.WithMajority(), c.withMajority);
        // With nothing counted there is no majority to take a percentage of, so the 0 in that case
        // is a filler and is not compared.
        if (c.counted > 0) {
            EXPECT_EQ(figures.MajorityPercent(), c.percent);
        }
        // Comparing the IDs as a list checks the order as well as the choice and the limit of
        // three.
        std::vector<std::string> contrarian;
        for (const auto& line : figures.Contrarian())
            contrarian.push_back(line.round->ID());
        EXPECT_EQ(contrarian, c.contrarian);
        // A pack with no listed answer has no entry here, so the first case expects an empty list.
        // A pack with an uncounted answer is listed with its counted rounds only: two answers in
        // L-a, one of them on 0/0, give {1, 1}.
        std::vector<std::pair<int, int>> packs;
        for (const auto& pack : figures.Packs())
            packs.emplace_back(pack.counted, pack.withMajority);
        EXPECT_EQ(packs, c.packs);
    }
}

// Both picks are A against the world: 20 of 100 votes gives a share of 20, and 1 of 4 gives 25.
TEST(ProfileFigures, EachRoundLineCarriesThePickAndTheWorldShareOfIt)
{
    testing_support::HeadlessRun run;
    auto database = Catalogue({{70, 30}, {20, 80}}, {{1, 3}});
    auto store = engine::SaveStore::OpenInMemory();
    store->SaveText(AnswerHistory::Key, "{\"Packs\":[]}");
    AnswerHistory history;
    history.Load(*store, database.get());
    // The L-b answer is recorded first on purpose: if the packs came out in the order of
    // answering, the check for L-a in front would fail.
    history.Record(*store, "L-b", "L-b-R1", true);
    history.Record(*store, "L-a", "L-a-R2", true);
    const ProfileFigures figures = ProfileFigures::Of(*database, history);
    ASSERT_EQ(figures.Packs().size(), 2u);
    EXPECT_EQ(figures.Packs()[0].pack->ID(), "L-a") << "packs in catalogue order";
    // L-a has two rounds but only R2 was answered, so a round without a pick gets no line. The
    // size is asserted because the next line indexes into the list.
    ASSERT_EQ(figures.Packs()[0].rounds.size(), 1u);
    const auto& line = figures.Packs()[0].rounds[0];
    EXPECT_TRUE(line.pickedA);
    EXPECT_TRUE(line.hasVotes);
    EXPECT_FALSE(line.withMajority);
    EXPECT_EQ(line.pickShare, 20);
    // One counted round and none with the majority: 0 of 1 is 0 percent.
    EXPECT_EQ(ProfileFigures::PackPercent(figures.Packs()[1]), 0);
    EXPECT_EQ(figures.Packs()[1].rounds[0].pickShare, 25);
}

TEST(AnswerHistory, KeepsTheLatestPickAcrossAPackRestartAndARestartOfTheStore)
{
    testing_support::HeadlessRun run;
    testing_support::TempFolder data;
    const std::string file = data.File("save.db");
    auto database = Catalogue({{70, 30}, {20, 80}}, {{1, 3}});
    {
        // The store and the history of the first run end with this block, before the file is
        // opened again, so what the second history knows can only have come from the file.
        auto store = engine::SaveStore::OpenFile(file);
        AnswerHistory history;
        history.Load(*store, database.get());
        history.Record(*store, "L-a", "L-a-R1", true);
        history.Record(*store, "L-a", "L-a-R2", true);
        history.Record(*store, "L-a", "L-a-R2", false); // answered again after a restart
    }
    // The pack's own record is cleared by a restart; the history is not.
    database->Libraries()[0]->Reset();
    auto store = engine::SaveStore::OpenFile(file);
    AnswerHistory history;
    history.Load(*store, database.get());
    // Three calls to Record touched two rounds; the second pick for L-a-R2 replaced the first
    // instead of adding an entry.
    EXPECT_EQ(history.Count(), 2u);
    EXPECT_EQ(history.Pick("L-a", "L-a-R1"), std::optional<bool>(true));
    EXPECT_EQ(history.Pick("L-a", "L-a-R2"), std::optional<bool>(false));
    // A round without an answer gives nullopt, which must stay distinct from false, the answer B.
    EXPECT_EQ(history.Pick("L-b", "L-b-R1"), std::nullopt);
}

TEST(AnswerHistory, APlayerFromBeforeTheHistoryStartsWithTheAnswersInThePackRecords)
{
    testing_support::HeadlessRun run;
    auto database = Catalogue({{70, 30}, {20, 80}}, {{1, 3}});
    auto& alpha = *database->Libraries()[0];
    // Both values are needed: the first marks the round as answered, the second says that the
    // answer was B.
    alpha.Rounds()[1]->SetIsAnswered(true);
    alpha.Rounds()[1]->SetWasAnsweredA(false);
    auto store = engine::SaveStore::OpenInMemory();
    AnswerHistory history;
    history.Load(*store, database.get());
    EXPECT_EQ(history.Count(), 1u);
    EXPECT_EQ(history.Pick("L-a", "L-a-R2"), std::optional<bool>(false));
    // No call to Record has been made, so it is Load itself that wrote the key.
    EXPECT_TRUE(store->HasKey(AnswerHistory::Key)) << "taken in once, then kept";
    // With the pack record cleared, the second history can find the pick only in the store.
    alpha.Reset();
    AnswerHistory reread;
    reread.Load(*store, database.get());
    EXPECT_EQ(reread.Pick("L-a", "L-a-R2"), std::optional<bool>(false));
}

TEST(AnswerHistory, APickThePackRecordHoldsOtherwiseIsTakenFromThePack)
{
    // The answer reached the pack's record but the run stopped before the history's write.
    testing_support::HeadlessRun run;
    auto database = Catalogue({{70, 30}, {20, 80}}, {{1, 3}});
    auto store = engine::SaveStore::OpenInMemory();
    // The saved history holds A for both rounds, while the pack record will hold only R2, as B.
    // That gives one round where the two disagree and one where the pack has nothing to say.
    store->SaveText(
        AnswerHistory::Key,
        R"({"Packs":[{"L_ID":"L-a","Picks":[{"R_ID":"L-a-R1","A":true},{"R_ID":"L-a-R2","A":true}]}]})");
    auto& round = *database->Libraries()[0]->Rounds()[1];
    round.SetIsAnswered(true);
    round.SetWasAnsweredA(false);
    AnswerHistory history;
    history.Load(*store, database.get());
    EXPECT_EQ(history.Pick("L-a", "L-a-R1"), std::optional<bool>(true)) << "kept from the history";
    EXPECT_EQ(history.Pick("L-a", "L-a-R2"), std::optional<bool>(false)) << "the pack's newer pick";
    AnswerHistory reread;
    // Clearing the pack before reading again shows that the corrected pick was written back by the
    // first Load and is not simply taken from the pack once more.
    database->Libraries()[0]->Reset();
    reread.Load(*store, database.get());
    EXPECT_EQ(reread.Pick("L-a", "L-a-R2"), std::optional<bool>(false)) << "and saved";
}

TEST(AnswerHistory, ADamagedRecordIsKeptAsideAndTheHistoryStartsAgainFromThePacks)
{
    testing_support::HeadlessRun run;
    auto database = Catalogue({{70, 30}}, {{1, 3}});
    // An answer in the pack record gives the fresh start something to take in; without it an empty
    // history would look the same as a failed recovery.
    database->Libraries()[1]->Rounds()[0]->SetIsAnswered(true);
    database->Libraries()[1]->Rounds()[0]->SetWasAnsweredA(true);
    // Three kinds of damage: JSON that breaks off, an object without the Packs array, and an array
    // where an object is expected.
    for (const char* text : {"{\"Packs\":[{\"L_ID\":", "{\"Other\":1}", "[1,2]"}) {
        SCOPED_TRACE(text);
        // The log belongs to the whole run, so it is emptied for each text; otherwise the count of
        // 1 below would fail from the second text on.
        run.Log().Clear();
        auto store = engine::SaveStore::OpenInMemory();
        store->SaveText(AnswerHistory::Key, text);
        AnswerHistory history;
        history.Load(*store, database.get());
        EXPECT_EQ(run.Log().CountContaining(AnswerHistory::UnreadableKey), 1);
        EXPECT_EQ(store->LoadText(AnswerHistory::UnreadableKey), text) << "kept for recovery";
        EXPECT_EQ(history.Pick("L-b", "L-b-R1"), std::optional<bool>(true));
    }
}

} // namespace
