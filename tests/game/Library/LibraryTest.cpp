/*
 * Checks a single pack without any content file: its names by language, its progress counts, its
 * price check, and what unlocking changes and saves. The tests fill a bare Library through its
 * setters, mostly with rounds from MakeRound, and compare the getters with values worked out by
 * hand. Language, coins and the save store belong to a HeadlessRun, so tests that depend on them
 * create one before the pack, which also makes it outlive the pack.
 */
#include "game/Library/Library.h"
#include "engine/save/SaveStore.h"
#include "game/Settings/Settings.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using engine::LanguageId;
using Quillmere::Library::Library;
using Quillmere::Library::LibraryAlias;
using Quillmere::Library::Requirements;
using Quillmere::Library::Reward;
using Quillmere::Library::Rounds::Round;
using Quillmere::Library::Rounds::RoundStatistics;
using Quillmere::Settings::Settings;
using testing_support::HeadlessRun;

namespace {

// The statistics get the same ID as the round and are attached last, once filled. Flags and votes
// are independent arguments, so a test can give a round votes and a chosen side without marking it
// answered.
std::unique_ptr<Round> MakeRound(const std::string& id, bool answered = false, bool wasA = false, int a = 0,
                                 int b = 0)
{
    auto round = std::make_unique<Round>(id);
    auto stats = std::make_shared<RoundStatistics>(id);
    stats->SetIsAnswered(answered);
    stats->SetWasAnsweredA(wasA);
    stats->SetVotes_A(a);
    stats->SetVotes_B(b);
    round->SetStatistics(stats);
    return round;
}

// A std::queue can't be iterated, so the IDs are read by popping. The queue is taken by value, so
// the caller's queue keeps its entries.
std::vector<std::string> Ids(std::queue<Round*> queue)
{
    std::vector<std::string> ids;
    for (; !queue.empty(); queue.pop())
        ids.push_back(queue.front()->ID());
    return ids;
}

} // namespace

TEST(Library, NamesFollowTheLanguageAndFallBackToTheFirstEntry)
{
    HeadlessRun run(LanguageId::Russian);
    Library pack;
    pack.SetAliases(
        {LibraryAlias(LanguageId::English, "Food", "Tasty"), LibraryAlias(LanguageId::Russian, "Еда", "")});
    // The fallback works field by field: the Russian entry supplies the name while its empty
    // description comes from the English one.
    EXPECT_EQ(pack.Alias(), "Еда");
    EXPECT_EQ(pack.Description(), "Tasty") << "an empty Russian description falls back";
    EXPECT_EQ(pack.Alias_EN(), "Food");
    EXPECT_EQ(pack.Alias_RU(), "Еда");

    pack.SetAliases(
        {LibraryAlias(LanguageId::English, "Food", ""), LibraryAlias(LanguageId::Russian, "", "")});
    EXPECT_EQ(pack.Alias(), "Food");
    EXPECT_EQ(pack.Alias_RU(), "Food");

    // The language changes on the live run. Now English is asked for and only a Russian entry
    // exists, so the first entry is used whatever its language.
    Settings::SetLanguage(LanguageId::English);
    pack.SetAliases({LibraryAlias(LanguageId::Russian, "Еда", "Вкусно")});
    EXPECT_EQ(pack.Alias(), "Еда");
    EXPECT_EQ(pack.Description(), "Вкусно");

    Library bare;
    EXPECT_EQ(bare.Alias(), "") << "no entries at all gives an empty name, not a crash";
}

TEST(Library, ProgressCountsAndTheQueueOfUnansweredRounds)
{
    HeadlessRun run;
    Library pack;
    std::vector<std::unique_ptr<Round>> rounds;
    for (int i = 1; i <= 5; ++i)
        rounds.push_back(MakeRound("R-" + std::to_string(i), i == 2 || i == 4));
    pack.SetRounds(std::move(rounds));
    EXPECT_EQ(Ids(pack.UnansweredRounds()), (std::vector<std::string>{"R-1", "R-3", "R-5"}));
    EXPECT_EQ(pack.RoundsNumberUnanswered(), 3);
    EXPECT_EQ(pack.RoundsNumberAnswered(), 2);
    EXPECT_EQ(pack.RoundsNumberTotal(), 5);
    // Index 0 is R-1, unanswered until now, so the answered count must go from 2 to 3.
    pack.Rounds()[0]->SetIsAnswered(true);
    EXPECT_EQ(pack.RoundsNumberAnswered(), 3) << "nothing is cached";
}

TEST(Library, AgreementWithTheWorldCountsTiesAsALeading)
{
    HeadlessRun run;
    struct Case
    {
        int a, b;
        bool wasA;
        int counted;
    };
    // At 10:10 A counts as leading, so choosing A agrees with the world and choosing B does not.
    // At 3:9 B leads, so wasA = false is counted. The rounds are not marked answered; the chosen
    // side and the votes alone decide the result.
    const Case cases[] = {
        {10, 10, true, 1}, {10, 10, false, 0}, {3, 9, false, 1}, {9, 3, false, 0}, {9, 3, true, 1}};
    for (const auto& c : cases) {
        Library pack;
        std::vector<std::unique_ptr<Round>> rounds;
        rounds.push_back(MakeRound("R-1", false, c.wasA, c.a, c.b));
        pack.SetRounds(std::move(rounds));
        EXPECT_EQ(pack.RoundsAnsweredWithWorldOpinion(), c.counted) << c.a << ":" << c.b << " A=" << c.wasA;
    }
}

TEST(Library, CanBuyComparesTheBalanceWithThePrice)
{
    HeadlessRun run;
    Library pack;
    pack.SetRequirements(Requirements(50, true));
    // A balance equal to the price is enough: 50 coins buy a pack for 50, 49 do not.
    Settings::SetCoins(50);
    EXPECT_TRUE(pack.CanBuy());
    Settings::SetCoins(49);
    EXPECT_FALSE(pack.CanBuy());
    EXPECT_EQ(Settings::Coins(), 49) << "asking spends nothing";
}

TEST(Library, UnlockClearsAnswersKeepsVotesAndWritesTheRecord)
{
    HeadlessRun run;
    Library pack;
    pack.SetID("L-x");
    std::vector<std::unique_ptr<Round>> rounds;
    rounds.push_back(MakeRound("R-1", true, true, 7, 3));
    rounds.push_back(MakeRound("R-2", true, false, 1, 2));
    pack.SetRounds(std::move(rounds));
    pack.Unlock();
    EXPECT_TRUE(pack.Unlocked());
    for (const auto& r : pack.Rounds()) {
        EXPECT_FALSE(r->IsAnswered());
        EXPECT_FALSE(r->WasAnsweredA());
    }
    EXPECT_EQ(pack.Rounds()[0]->Votes_A(), 7);
    EXPECT_EQ(pack.Rounds()[1]->Votes_B(), 2);
    // No Save call comes before this, so Unlock itself must have written the record. The text is
    // compared whole, so a change in key order, spacing or field names fails here as well.
    EXPECT_EQ(
        run.Store().LoadText("Library_L-x"),
        R"({"Unlocked":true,"RoundStatistics":[{"ID":"R-1","IsAnswered":false,"WasAnsweredA":false,)"
        R"("Votes_A":7,"Votes_B":3},{"ID":"R-2","IsAnswered":false,"WasAnsweredA":false,"Votes_A":1,"Votes_B":2}]})");

    // The pack is unlocked at this point, so a default of false has to be applied too, locking it
    // again, and not just skipped.
    pack.SetUnlockedByDefault(false);
    pack.UnlockIfSetByDefault();
    EXPECT_FALSE(pack.Unlocked());
}

TEST(Library, Defaults)
{
    Requirements requirements;
    EXPECT_EQ(requirements.Coins(), 50);
    EXPECT_TRUE(requirements.Ads());
    EXPECT_EQ(requirements.GetAchievement(), nullptr);
    Reward reward;
    EXPECT_EQ(reward.Coins(), 25);
    EXPECT_EQ(reward.CoinsAds(), 50);
    Library pack;
    EXPECT_EQ(pack.ID(), "L-");
    EXPECT_FALSE(pack.Unlocked());
    EXPECT_EQ(pack.SaveKey(), "Library_L-");
}
