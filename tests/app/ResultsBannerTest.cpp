// The results banner as a player meets it in the whole game: it belongs to the pack it was shown
// for, it is the only thing that takes a key or a tap while it is up, and the reward it pays never
// overflows the balance.
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/HeaderPreview.h"
#include "game/Interface/MenuInterface.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

#include <limits>

using app_tests::WholeGame;
using Quillmere::Settings::Settings;

namespace {

class ResultsBanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto packs = game.UnlockedPacks();
        ASSERT_GE(packs.size(), 2u) << "two packs open to a new player are needed";
        first = packs[0]->ID();
        second = packs[1]->ID();
        game.OpenPackList();
    }

    WholeGame game;
    std::string first;
    std::string second;
};

TEST_F(ResultsBanner, LeavingTheScreenPutsTheBannerAwaySoTheNextPackPlaysItsRounds)
{
    game.FinishPack(first);
    const int32_t coins = Settings::Coins();
    // Leaving without collecting, as Back did when it stood in front of the banner.
    game.Get<Quillmere::Interface::MenuInterface>("MenuInterface").ShowSelector();
    game.RunUntil([&] { return game.Alpha("SelectorInterface") >= 1.0f; });
    EXPECT_FLOAT_EQ(game.Alpha("HeaderPreview"), 0.0f);

    game.StartPack(second);
    game.Run(2.5);
    EXPECT_FLOAT_EQ(game.Alpha("HeaderPreview"), 0.0f);
    EXPECT_FALSE(game.Clickable("HeaderPreview/CollectButton"));
    EXPECT_TRUE(game.Clickable("GameplayInterface/TopButton")) << "the new pack's rounds take taps";
    EXPECT_EQ(Settings::Coins(), coins);
}

TEST_F(ResultsBanner, BackIsBehindTheBannerAndEveryKeyOnItCollects)
{
    struct Case
    {
        const char* how;
        std::function<void(WholeGame&)> act;
    };
    const Case cases[] = {
        {"Escape", [](WholeGame& g) { EXPECT_TRUE(g.Key("Escape")); }},
        {"Enter", [](WholeGame& g) { EXPECT_TRUE(g.Key("Enter")); }},
        {"a tap on Back",
         [](WholeGame& g) {
             EXPECT_NE(g.Tap("GameplayInterface/BackButton").outcome, app::TapReport::Outcome::Clicked);
             // Nothing was lost: the banner is still up and Collect still pays.
             EXPECT_TRUE(g.Clickable("HeaderPreview/CollectButton"));
             g.Press("HeaderPreview/CollectButton");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        game.FinishPack(first);
        EXPECT_FALSE(game.Clickable("GameplayInterface/BackButton"));
        const int32_t before = Settings::Coins();
        c.act(game);
        game.Run(2.0);
        EXPECT_EQ(Settings::Coins(), before + game.Pack(first).Reward().Coins());
        EXPECT_GE(game.Alpha("SelectorInterface"), 1.0f);
        EXPECT_FLOAT_EQ(game.Alpha("HeaderPreview"), 0.0f);
    }
}

TEST_F(ResultsBanner, ARewardStopsAtTheTopOfTheBalancesRange)
{
    const int32_t max = std::numeric_limits<int32_t>::max();
    for (int32_t start : {max - 1, max}) {
        SCOPED_TRACE(start);
        Settings::SetCoins(start);
        Settings::Save();
        game.FinishPack(first);
        game.Press("HeaderPreview/CollectButton");
        game.Run(2.0);
        EXPECT_EQ(Settings::Coins(), max);
    }
}

} // namespace
