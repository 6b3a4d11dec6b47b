// The profile reached from the pack list: every answered round with the pick and the world split,
// the figures around them, an empty state, the offline note, and a history that a pack's restart
// leaves whole. Played the way a player does, through taps and keys, in both languages.
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

using app_tests::WholeGame;

namespace {

const char* const Summary = "ProfileInterface/List/Content/Summary/SummaryText";

void OpenProfile(WholeGame& game)
{
    game.Press("SelectorInterface/Profile");
    game.RunUntil([&] { return game.Clickable("ProfileInterface/Back"); });
}

// Plays the first rounds of a pack with the picks given (A when true), on world counts that the
// test sets first, then leaves for the pack list.
void Play(WholeGame& game, const std::string& pack, const std::vector<std::pair<int, int>>& votes,
          const std::vector<bool>& picks)
{
    for (size_t i = 0; i < votes.size(); ++i) {
        game.Pack(pack).Rounds()[i]->SetVotes_A(votes[i].first);
        game.Pack(pack).Rounds()[i]->SetVotes_B(votes[i].second);
    }
    game.StartPack(pack);
    for (bool a : picks) {
        const char* button = a ? "GameplayInterface/TopButton" : "GameplayInterface/BotButton";
        game.Press(button);
        game.Settle();
        game.Press(button); // past the reveal
    }
    game.Press("GameplayInterface/BackButton");
    game.RunUntil([&] { return game.Clickable("SelectorInterface/Profile"); });
}

TEST(ProfileScreen, AnEmptyHistorySaysWhatToDoAndBackReturnsToThePackList)
{
    WholeGame game;
    game.OpenPackList();
    OpenProfile(game);
    EXPECT_EQ(game.Text(Summary), "Nothing answered yet. Play a pack, then come back to see how you compare "
                                  "with the world.");
    EXPECT_EQ(game.Text("ProfileInterface/List/Content/Summary/SummaryValue"), "—");
    EXPECT_FALSE(game.Find("ProfileSection_1")) << "no section without answers";
    EXPECT_TRUE(game.Key("Escape"));
    EXPECT_TRUE(game.RunUntil([&] { return game.Clickable("SelectorInterface/Profile"); }));
    EXPECT_FLOAT_EQ(game.Alpha("ProfileInterface"), 0.0f);
}

TEST(ProfileScreen, ShowsEachPickBesideTheWorldSplitAndSurvivesTheRestartOfThePack)
{
    WholeGame game;
    const std::string pack = game.UnlockedPacks().front()->ID();
    game.OpenPackList();
    // With the world, against it (A on a round B leads), with it; the player's own vote is counted.
    Play(game, pack, {{69, 30}, {10, 89}, {30, 69}}, {true, true, false});
    OpenProfile(game);
    EXPECT_EQ(game.Text("ProfileInterface/List/Content/Summary/SummaryValue"), "67%");
    EXPECT_EQ(game.Text(Summary), "With the majority in 67% of 3 questions");
    const auto& rounds = game.Pack(pack).Rounds();
    const std::string row = "ProfileRound_" + pack + "_";
    EXPECT_TRUE(game.Object(row + rounds[0]->ID() + "/MarkA").ActiveInHierarchy());
    EXPECT_FALSE(game.Object(row + rounds[0]->ID() + "/MarkB").ActiveInHierarchy());
    EXPECT_EQ(game.Text(row + rounds[0]->ID() + "/ShareA"), "70%");
    EXPECT_EQ(game.Text(row + rounds[1]->ID() + "/ShareA"), "11%");
    EXPECT_TRUE(game.Object(row + rounds[2]->ID() + "/MarkB").ActiveInHierarchy());
    EXPECT_FALSE(game.Find(row + rounds[3]->ID())) << "an unanswered round is not listed";
    EXPECT_EQ(game.Text("ProfileContrarian_1/Title"), rounds[1]->Answer_A()->Text());
    EXPECT_EQ(game.Text("ProfileContrarian_1/Detail"),
              "Only 11% of the world chose this · " + game.Pack(pack).Alias());
    EXPECT_FALSE(game.Find("ProfileContrarian_2"));
    EXPECT_EQ(game.Text("ProfilePack_" + pack + "/Detail"), "With the majority in 2 of 3 · 67%");

    // A restart clears the pack's answers; the profile keeps them.
    game.Press("ProfileInterface/Back");
    game.OpenPreview(pack);
    game.Press("PreviewInterface/Actions/Restart");
    game.RunUntil([&] { return game.Alpha("GameplayInterface") >= 1.0f; });
    EXPECT_EQ(game.Pack(pack).RoundsNumberAnswered(), 0);
    game.Press("GameplayInterface/BackButton");
    game.RunUntil([&] { return game.Clickable("SelectorInterface/Profile"); });
    OpenProfile(game);
    EXPECT_EQ(game.Text(Summary), "With the majority in 67% of 3 questions");
    EXPECT_TRUE(game.Find(row + rounds[2]->ID()));
}

TEST(ProfileScreen, IsReachedWithTheKeyboardAndReadsInRussianWithItsWordForms)
{
    WholeGame::Config config;
    config.language = "ru";
    WholeGame game(config);
    const std::string pack = game.UnlockedPacks().front()->ID();
    game.OpenPackList();
    Play(game, pack, {{50, 10}}, {true});
    engine::SceneObject* target = game.Find("SelectorInterface/Profile");
    bool focused = false;
    for (int i = 0; i < 40 && !focused; ++i) {
        game.Key("Tab");
        focused = game.Session().Focus().Focused(game.Scene()) == target;
    }
    ASSERT_TRUE(focused) << "the focus ring reaches the profile control";
    EXPECT_TRUE(game.Key("Enter"));
    game.RunUntil([&] { return game.Clickable("ProfileInterface/Back"); });
    EXPECT_EQ(game.Text(Summary), "Заодно с большинством в 100% из 1 вопроса");

    game.Key("Escape");
    game.RunUntil([&] { return game.Clickable("SelectorInterface/Profile"); });
    Play(game, pack, {}, {true});
    OpenProfile(game);
    EXPECT_EQ(game.Text(Summary), "Заодно с большинством в 50% из 2 вопросов");
}

TEST(ProfileScreen, SaysTheNumbersAreTheLastKnownOnesWhenTheFetchFailed)
{
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fetch failed" : "fetch done");
        WholeGame::Config config;
        if (fails)
            config.rounds = testing_support::LoopbackReply::Answer(500, "down");
        WholeGame game(config);
        const std::string pack = game.UnlockedPacks().front()->ID();
        game.OpenPackList();
        Play(game, pack, {{5, 1}}, {true});
        OpenProfile(game);
        EXPECT_EQ(game.Object("Summary/OfflineNote").ActiveInHierarchy(), fails);
    }
}

} // namespace
