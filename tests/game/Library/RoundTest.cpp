/*
 * These tests check how a round reports its vote shares, its answers and its player record.
 * Answers come from a list of per-language entries and are looked up against the language in
 * Settings at the time of the call. Votes and answered flags live in a separate shared statistics
 * record, so a round without one reads defaults and drops writes. The tests therefore attach a
 * record before setting votes, except where the lack of one is the point.
 */
#include "game/Library/Rounds/Round.h"
#include "game/Settings/Settings.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using engine::LanguageId;
using namespace Quillmere::Library::Rounds;
using testing_support::HeadlessRun;

namespace {
RoundInformation Entry(LanguageId language, const std::string& a, const std::string& b)
{
    RoundInformation info(language);
    info.SetAnswer_A(RoundAnswer(a));
    info.SetAnswer_B(RoundAnswer(b));
    return info;
}
} // namespace

TEST(Round, PercentagesFollowSinglePrecisionWithTiesToEven)
{
    // The two shares must add up to 100 in each row, so B behaves as 100 minus A: 0 and 0 votes
    // give 0 and 100. Halves go to the even number: 1 of 8 is 12.5 and becomes 12, while 3 of 8 is
    // 37.5 and becomes 38. A negative count is not clamped: 5 and -2 sum to 3, so A is 167 and B
    // is -67.
    struct Case
    {
        int32_t a, b, expectA, expectB;
    };
    const Case cases[] = {
        {1, 1, 50, 50}, {1, 2, 33, 67},    {2, 1, 67, 33},  {1, 7, 12, 88},   {3, 5, 38, 62},
        {5, 3, 62, 38}, {1, 199, 0, 100},  {7, 193, 4, 96}, {17, 183, 8, 92}, {1, 0, 100, 0},
        {0, 0, 0, 100}, {5, -2, 167, -67}, {0, 5, 0, 100},  {1, 3, 25, 75},   {1000000, 1, 100, 0},
    };
    HeadlessRun run;
    for (const auto& c : cases) {
        Round round("R-x");
        round.SetStatistics(std::make_shared<RoundStatistics>("R-x"));
        round.SetVotes_A(c.a);
        round.SetVotes_B(c.b);
        EXPECT_EQ(round.VotesPrecentage_A(), c.expectA) << c.a << " / " << c.b;
        EXPECT_EQ(round.VotesPrecentage_B(), c.expectB) << c.a << " / " << c.b;
        EXPECT_EQ(round.VotesPrecentage_A() + round.VotesPrecentage_B(), 100);
    }
}

TEST(Round, InconsistentCountsNeverCrashOrOverflow)
{
    // A zero sum with votes on one side has no finite share; it saturates.
    EXPECT_EQ(Round::Percentage(5, -5), INT32_MAX);
    EXPECT_EQ(Round::Percentage(-5, 5), INT32_MIN);
    Round round("R-x");
    round.SetStatistics(std::make_shared<RoundStatistics>());
    round.SetVotes_A(-5);
    round.SetVotes_B(5);
    // A's share is INT32_MIN here, and 100 minus that does not fit in an int32, so the complement
    // has to saturate as well.
    EXPECT_EQ(round.VotesPrecentage_B(), INT32_MAX);
    // The int32 sum wraps: INT32_MAX + 1 is negative.
    EXPECT_EQ(Round::Percentage(INT32_MAX, 1), -100);
}

TEST(Round, AnswersFollowTheCurrentLanguageWithTheFirstEntryAsFallback)
{
    HeadlessRun run(LanguageId::Russian);
    Round round("R-1",
                {Entry(LanguageId::English, "tea", "coffee"), Entry(LanguageId::Russian, "чай", "кофе")});
    ASSERT_NE(round.Answer_A(), nullptr);
    EXPECT_EQ(round.Answer_A()->Text(), "чай");
    EXPECT_EQ(round.Answer_B()->Text(), "кофе");
    Quillmere::Settings::Settings::SetLanguage(LanguageId::English);
    EXPECT_EQ(round.Answer_A()->Text(), "tea") << "nothing is cached";
    // No entry is German, so the first one in the list, English, is used.
    Quillmere::Settings::Settings::SetLanguage(LanguageId::German);
    EXPECT_EQ(round.Answer_B()->Text(), "coffee");

    Round russianOnly("R-2", {Entry(LanguageId::Russian, "да", "нет")});
    Quillmere::Settings::Settings::SetLanguage(LanguageId::English);
    EXPECT_EQ(russianOnly.Answer_A()->Text(), "да");
}

TEST(Round, BrokenContentGivesNoAnswersInsteadOfCrashing)
{
    HeadlessRun run;
    // An empty list leaves no first entry to fall back on, so the answer lookup must yield null.
    Round empty("R-e", {});
    EXPECT_EQ(empty.Answer_A(), nullptr);
    EXPECT_FALSE(empty.IsAnswered());
    empty.SetIsAnswered(true);
    empty.SetVotes_A(4);
    EXPECT_EQ(empty.Votes_A(), 0) << "no statistics record, nothing to write";
    // A default round takes a different path to null: it does have entries, but their answers were
    // never set.
    Round unset;
    EXPECT_EQ(unset.Answer_A(), nullptr) << "entries without answers";
}

TEST(Round, Defaults)
{
    Round round;
    EXPECT_EQ(round.ID(), "R-");
    // This is an ASSERT because the lines below index both entries.
    ASSERT_EQ(round.AllInformation().size(), 2u);
    EXPECT_EQ(round.AllInformation()[0].Language(), LanguageId::English);
    EXPECT_EQ(round.AllInformation()[1].Language(), LanguageId::Russian);
    EXPECT_EQ(round.AllInformation()[0].Answer_A(), nullptr);
    EXPECT_EQ(round.Statistics(), nullptr);

    RoundStatistics stats;
    EXPECT_EQ(stats.ID(), "R-");
    EXPECT_FALSE(stats.IsAnswered());
    EXPECT_FALSE(stats.WasAnsweredA());
    EXPECT_EQ(stats.Votes_A(), 0);
    EXPECT_EQ(stats.Votes_B(), 0);

    RoundAnswer answer;
    EXPECT_EQ(answer.Text(), "");
    EXPECT_EQ(answer.Type(), RoundType::Text);
}

TEST(Round, StatisticsAreSharedAndExchangedWhole)
{
    Round round("R-s");
    auto record = std::make_shared<RoundStatistics>("R-s");
    round.SetStatistics(record);
    round.SetIsAnswered(true);
    round.SetWasAnsweredA(true);
    round.SetVotes_B(9);
    EXPECT_TRUE(record->IsAnswered());
    EXPECT_TRUE(record->WasAnsweredA());
    EXPECT_EQ(record->Votes_B(), 9);
    // The flags belong to the record and not to the round, so swapping in a fresh record makes the
    // round unanswered again.
    auto replacement = std::make_shared<RoundStatistics>("R-s");
    round.SetStatistics(replacement);
    EXPECT_FALSE(round.IsAnswered());
}
