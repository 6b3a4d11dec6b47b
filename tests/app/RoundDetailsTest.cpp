// What the gameplay screen tells around a round in the whole game: where the round stands in its
// pack, and whether the world numbers of the revealed round are fresh.
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/MenuInterface.h"
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

using app_tests::WholeGame;
using testing_support::LoopbackReply;

namespace {

// Gives an empty string when no pack is open, so a caller can assert on it before using the ID.
std::string FirstPack(WholeGame& game)
{
    auto packs = game.UnlockedPacks();
    return packs.empty() ? std::string() : packs.front()->ID();
}

TEST(RoundDetails, TheCounterShowsTheRoundsPlaceInItsPack)
{
    WholeGame game;
    const std::string id = FirstPack(game);
    ASSERT_FALSE(id.empty());
    // The total comes from the pack itself, so the test holds when rounds are added or removed.
    const std::string total = std::to_string(game.Pack(id).Rounds().size());
    game.OpenPackList();
    game.StartPack(id);
    EXPECT_EQ(game.Text("GameplayInterface/RoundCounter"), "1/" + total);
    game.Press("GameplayInterface/TopButton");
    game.Settle();
    // Gives the reveal time to play out, so the counter is read while the answered round is still
    // on screen.
    game.Run(2.2);
    EXPECT_EQ(game.Text("GameplayInterface/RoundCounter"), "1/" + total)
        << "the revealed round keeps its number";
    // On a revealed round the same button moves on instead of answering. The counter is read with
    // no frame run between, so it must change within the press.
    game.Press("GameplayInterface/TopButton");
    EXPECT_EQ(game.Text("GameplayInterface/RoundCounter"), "2/" + total);
    // A skipped round does not count as played.
    game.Press("GameplayInterface/SkipButton");
    // The number is the answered rounds plus one: one answer gives 2, and a skip adds no answer,
    // so it stays 2.
    EXPECT_EQ(game.Text("GameplayInterface/RoundCounter"), "2/" + total);

    // A pack continued later counts on from its answers.
    game.Get<Quillmere::Interface::MenuInterface>("MenuInterface").ShowSelector();
    game.RunUntil([&] { return game.Alpha("SelectorInterface") >= 1.0f; });
    // Done while the pack list is showing, so StartPack meets a pack with one round left. With 10
    // rounds, 9 answers would give 10/10.
    WholeGame::AnswerAllButOne(game.Pack(id));
    game.StartPack(id);
    EXPECT_EQ(game.Text("GameplayInterface/RoundCounter"), total + "/" + total);
}

TEST(RoundDetails, ARevealedRoundSaysSoWhenTheWorldNumbersAreTheSavedOnes)
{
    struct Case
    {
        const char* service;
        LoopbackReply rounds;
        float noteAlpha;
    };
    // An empty item list still counts as fresh numbers, since the service did answer. A dropped
    // connection and a 500 reply both have to raise the note.
    const Case cases[] = {
        {"answers", LoopbackReply::Json(200, R"({"Items":[]})"), 0.0f},
        {"drops the connection", LoopbackReply::Drop(), 1.0f},
        {"answers with something unreadable", LoopbackReply::Answer(500, "<html>down</html>"), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        WholeGame::Config config;
        // The reply is part of the configuration the game is built from, so it is set first, and
        // each case gets a game of its own.
        config.rounds = c.rounds;
        WholeGame game(config);
        const std::string id = FirstPack(game);
        game.OpenPackList();
        game.StartPack(id);
        EXPECT_FLOAT_EQ(game.Alpha("GameplayInterface/OfflineNote"), 0.0f)
            << "nothing to say before a reveal";
        game.Press("GameplayInterface/TopButton");
        game.Settle();
        game.Run(2.2);
        EXPECT_FLOAT_EQ(game.Alpha("GameplayInterface/OfflineNote"), c.noteAlpha);
        // This press leaves the revealed round, and the wait after it lets the note fade before it
        // is read.
        game.Press("GameplayInterface/TopButton");
        game.Run(2.2);
        EXPECT_FLOAT_EQ(game.Alpha("GameplayInterface/OfflineNote"), 0.0f) << "the next round hides it";
    }
}

} // namespace
