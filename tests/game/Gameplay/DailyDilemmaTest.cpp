// The round of the day and the streak of days played: the same round for everyone on a date, no
// round twice within a cycle, and a streak that follows calendar days.
#include "game/Gameplay/DailyDilemma.h"
#include "engine/save/SaveStore.h"
#include "game/Gameplay/DailyStreak.h"
#include "game/Library/Database.h"
#include "game/Library/Library.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using Quillmere::Gameplay::DailyDilemma;
using Quillmere::Gameplay::DailyStreak;
using Quillmere::Library::Database;
using Quillmere::Library::Library;
using Quillmere::Library::Rounds::Round;

namespace {

// A catalogue of packs with the given numbers of rounds; round IDs are "P<pack>-R<round>".
std::unique_ptr<Database> Catalogue(const std::vector<int>& roundsPerPack)
{
    // {3, 0, 4, 2} makes P1 with three rounds, an empty P2, P3 with four and P4 with two, so the
    // first round of the third pack is "P3-R1". The caller owns the result, and the packs and
    // rounds belong to it.
    auto database = std::make_unique<Database>();
    std::vector<std::unique_ptr<Library>> packs;
    for (size_t p = 0; p < roundsPerPack.size(); ++p) {
        auto pack = std::make_unique<Library>();
        // Must be set before the rounds are made, because their IDs are built from pack->ID().
        pack->SetID("P" + std::to_string(p + 1));
        std::vector<std::unique_ptr<Round>> rounds;
        for (int r = 0; r < roundsPerPack[p]; ++r)
            rounds.push_back(
                std::make_unique<Round>(pack->ID() + "-R" + std::to_string(r + 1),
                                        std::vector<Quillmere::Library::Rounds::RoundInformation>{}));
        pack->SetRounds(std::move(rounds));
        packs.push_back(std::move(pack));
    }
    database->SetLibraries(std::move(packs));
    return database;
}

TEST(DailyDilemma, DayNumbersCountFromTheFirstOfJanuary1970)
{
    // 2000-03-01 checks the leap day of a century year: 30 x 365 days plus 7 leap days reach 1
    // January as 10957, and 31 + 29 more give 11017. The day before the epoch is -1, so numbering
    // runs on through zero.
    struct Case
    {
        int year;
        unsigned month, day;
        int64_t number;
    };
    for (const Case& c : {Case{1970, 1, 1, 0}, Case{1969, 12, 31, -1}, Case{2000, 3, 1, 11017},
                          Case{2024, 2, 29, 19782}, Case{2026, 12, 24, 20811}})
        EXPECT_EQ(DailyDilemma::DayNumber(c.year, c.month, c.day), c.number) << c.year << "-" << c.month;
}

TEST(DailyDilemma, FixedDatesGiveFixedRounds)
{
    // Every copy of the game must agree on these: a change of seed or shuffle shows here.
    testing_support::HeadlessRun run;
    // Nine rounds in all. The empty P2 sits between filled packs to show that it neither gets
    // picked nor upsets the choice among the others.
    auto database = Catalogue({3, 0, 4, 2});
    struct Case
    {
        int year;
        unsigned month, day;
        const char* round;
    };
    // 1969-12-31 is day -1, so the pick is pinned for negative day numbers as well.
    const std::vector<Case> cases = {
        {2026, 12, 24, "P1-R3"}, {2026, 12, 25, "P1-R1"}, {2026, 12, 26, "P4-R2"},
        {2027, 1, 1, "P3-R2"},   {2000, 1, 1, "P4-R1"},   {1969, 12, 31, "P4-R2"},
    };
    for (const Case& c : cases) {
        const auto pick =
            DailyDilemma::RoundOfDay(*database, DailyDilemma::DayNumber(c.year, c.month, c.day));
        ASSERT_NE(pick.round, nullptr);
        EXPECT_EQ(pick.round->ID(), c.round) << c.year << "-" << c.month << "-" << c.day;
        // Cuts the round ID to the length of the pack ID: "P4-R2" becomes "P4", which must be the
        // pack named in the pick.
        EXPECT_EQ(pick.round->ID().substr(0, pick.library->ID().size()), pick.library->ID())
            << "the pick names the pack that holds the round";
    }
    // No packs at all, and packs without rounds, both give a null round, so a caller has to test
    // for it.
    EXPECT_EQ(DailyDilemma::RoundOfDay(*Catalogue({}), 20811).round, nullptr);
    EXPECT_EQ(DailyDilemma::RoundOfDay(*Catalogue({0, 0}), 20811).round, nullptr);
}

TEST(DailyDilemma, NoRoundComesBackWithinACycle)
{
    for (size_t count : {size_t{1}, size_t{2}, size_t{7}, size_t{30}, size_t{211}}) {
        // Signed, because the cycles below include negative ones and an unsigned product would
        // wrap.
        const auto n = static_cast<int64_t>(count);
        std::vector<std::vector<size_t>> orders;
        for (int64_t cycle : {int64_t{-2}, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{97}}) {
            std::vector<size_t> order;
            std::set<size_t> seen;
            // Cycle -2 of 7 rounds covers days -14 to -8. An index below count that does not
            // repeat over count days means that each round comes up exactly once in a cycle.
            for (int64_t day = cycle * n; day < (cycle + 1) * n; ++day) {
                const size_t index = DailyDilemma::RoundIndex(day, count);
                ASSERT_LT(index, count);
                EXPECT_TRUE(seen.insert(index).second)
                    << count << " rounds, day " << day << " repeats " << index;
                order.push_back(index);
            }
            orders.push_back(order);
        }
        // Short cycles are left out, since a shuffle of one or two rounds can easily give the same
        // order twice. orders[2] and orders[3] are cycles 0 and 1 by their place in the list
        // above.
        if (count >= 30) {
            EXPECT_NE(orders[2], orders[3]) << "each cycle has its own order";
            std::vector<size_t> identity(count);
            for (size_t i = 0; i < count; ++i)
                identity[i] = i;
            EXPECT_NE(orders[2], identity) << "the order is shuffled";
        }
    }
    // With no rounds there is no valid index; the result is 0, so callers must check for an empty
    // catalogue themselves.
    EXPECT_EQ(DailyDilemma::RoundIndex(20811, 0), 0u);
}

TEST(DailyStreak, CountsConsecutiveDaysPlayed)
{
    const int64_t monday = DailyDilemma::DayNumber(2026, 12, 21);
    struct Case
    {
        const char* name;
        std::vector<int64_t> played; // days after monday
        // Counted from monday like the played days, so each case reads as small offsets.
        int64_t asOf;
        int32_t current;
        int32_t best;
    };
    // Played on days 0, 1 and 3, the streak grows to 2, then restarts at 1 because day 2 is
    // missing, while the best stays 2. With the last play on day 1, the streak still stands on day
    // 2 and is 0 on day 3.
    const std::vector<Case> cases = {
        {"nothing played", {}, 0, 0, 0},
        {"played today", {0}, 0, 1, 1},
        {"across midnight", {0, 1}, 1, 2, 2},
        {"yesterday's streak still stands today", {0, 1}, 2, 2, 2},
        {"a missed day ends it", {0, 1}, 3, 0, 2},
        {"after a missed day it starts again", {0, 1, 3}, 3, 1, 2},
        {"the same day twice counts once", {0, 0, 1, 1}, 1, 2, 2},
        {"a long run", {0, 1, 2, 3, 4}, 4, 5, 5},
        {"a play on a day already past changes nothing", {2, 2, 1}, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = engine::SaveStore::OpenInMemory();
        DailyStreak streak;
        streak.Load(*store);
        for (int64_t day : c.played)
            streak.Played(*store, monday + day);
        EXPECT_EQ(streak.Current(monday + c.asOf), c.current);
        EXPECT_EQ(streak.Best(), c.best);

        // A second object reads the same store with no save call in between, which proves that
        // Played itself wrote the record.
        DailyStreak reread;
        reread.Load(*store);
        EXPECT_EQ(reread.Current(monday + c.asOf), c.current) << "the streak is saved at once";
        EXPECT_EQ(reread.Best(), c.best);
    }
}

TEST(DailyStreak, AnUnreadableRecordMeansNoStreak)
{
    // The second text is valid JSON with an impossible negative streak, so values are checked as
    // well as syntax.
    for (const char* text : {"not json", "{\"LastDay\":20811,\"Streak\":-4,\"Best\":2}"}) {
        SCOPED_TRACE(text);
        auto store = engine::SaveStore::OpenInMemory();
        store->SaveText(DailyStreak::Key, text);
        DailyStreak streak;
        streak.Load(*store);
        EXPECT_EQ(streak.Current(20811), 0);
        // Day 20811 is also the LastDay of the rejected record. Had that date been kept, this
        // would pass for a second play on the same day and the streak would not start at 1.
        streak.Played(*store, 20811);
        EXPECT_EQ(streak.Current(20811), 1);
    }
}

} // namespace
