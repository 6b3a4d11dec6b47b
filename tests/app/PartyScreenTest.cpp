// Pass-and-play on the whole game: players named by typing (or left with their default names),
// a hand-over before every turn that shows nothing of the picks made, the reveal of who chose
// what beside the world split, the summary, and the keyboard all the way through.
#include "tests/app/WholeGameFixture.h"

#include <gtest/gtest.h>

using app_tests::WholeGame;

namespace {

// Takes the whole game through pass-and-play, from the pack list to the setup screen, the turns,
// the reveal and the summary. The helpers open the setup, type names into its rows and collect the
// text a player could read at that moment, which is how the tests prove that something is hidden.
// Turns follow a fixed order: the hand-over has to be taken before a pick counts, and the reveal
// comes after the last player's pick. Votes are checked both in the shown shares and in the
// requests that reached the test server.
void OpenSetup(WholeGame& game)
{
    game.OpenPackList();
    game.Press("SelectorInterface/Party");
    game.RunUntil([&] { return game.Clickable("PartySetupInterface/Play"); });
}

// Rows count from 1. Enter ends the typing, so that later keys act as keys again and do not end up
// in the name.
void Name(WholeGame& game, int row, const std::string& name)
{
    game.Press("PartySetupInterface/Players/Player_" + std::to_string(row) + "/Name");
    EXPECT_TRUE(game.Session().TypeText(name));
    EXPECT_TRUE(game.Key("Enter"));
}

// While a name is being typed the caption carries the caret as well, as in "Anny|".
std::string Caption(WholeGame& game, int row)
{
    return game.Text("PartySetupInterface/Players/Player_" + std::to_string(row) + "/Name/Caption");
}

// Every label of the party screen that can be seen now, joined.
std::string VisibleText(WholeGame& game)
{
    std::string text;
    // A label counts when its object and its parents are active and its alpha is above zero, so
    // text on a faded-out panel is left out. The line break keeps a search from matching across
    // two labels.
    game.Object("PartyInterface").Walk([&](engine::SceneObject& object) {
        auto* label = object.GetComponent<engine::Label>();
        if (label && object.ActiveInHierarchy() && game.Alpha(object.Path()) > 0.0f)
            text += label->PlainText() + "\n";
    });
    return text;
}

TEST(PartyScreen, NamesAreTypedRemovedAndAddedAndDefaultNamesNeedNoKeyboard)
{
    WholeGame game;
    OpenSetup(game);
    EXPECT_EQ(Caption(game, 1), "Player 1");
    EXPECT_EQ(Caption(game, 2), "Player 2");
    EXPECT_FALSE(game.Object("PartySetupInterface/Players/Player_3").ActiveInHierarchy());
    EXPECT_FALSE(game.Object("Player_1/Remove").ActiveInHierarchy()) << "two players at least";
    // The return value tells whether a field took the text; here and after Enter below nothing is
    // being edited, so it must be false.
    EXPECT_FALSE(game.Session().TypeText("x")) << "nothing takes text before a name is tapped";

    game.Press("PartySetupInterface/Players/Player_1/Name");
    EXPECT_TRUE(game.Session().TypeText("Anny"));
    EXPECT_EQ(Caption(game, 1), "Anny|") << "the name being typed shows a caret";
    // "Anny" loses its last letter and gains an "a", which gives "Anna".
    EXPECT_TRUE(game.Key("Backspace"));
    EXPECT_TRUE(game.Session().TypeText("a"));
    EXPECT_FALSE(game.Key("D")) << "a letter key types, it does not open the round of the day";
    EXPECT_TRUE(game.Key("Enter"));
    EXPECT_EQ(Caption(game, 1), "Anna");
    EXPECT_FALSE(game.Session().TypeText("x")) << "Enter ended the typing";

    // Two players at the start and four presses make six, the point at which the Add button
    // disappears.
    for (int i = 0; i < 4; ++i)
        game.Press("PartySetupInterface/Players/Add");
    EXPECT_EQ(Caption(game, 6), "Player 6");
    EXPECT_FALSE(game.Object("PartySetupInterface/Players/Add").ActiveInHierarchy()) << "six at most";
    game.Press("PartySetupInterface/Players/Player_2/Remove");
    // The third player moves up into row 2 and keeps the name: default names belong to the player
    // and are not renumbered by row.
    EXPECT_EQ(Caption(game, 2), "Player 3");
    EXPECT_TRUE(game.Object("PartySetupInterface/Players/Add").ActiveInHierarchy());

    // Play at once: the default names stand.
    game.Press("PartySetupInterface/Play");
    game.RunUntil([&] { return game.Clickable("PartyInterface/HandOver"); });
    EXPECT_EQ(game.Text("PartyInterface/HandOver/PassTo"), "Pass to Anna");
}

TEST(PartyScreen, TheHandOverHidesThePicksAndTheRevealShowsWhoChoseWhat)
{
    WholeGame game;
    OpenSetup(game);
    Name(game, 1, "Anna");
    Name(game, 2, "Ben");
    game.Press("PartySetupInterface/Players/Add");
    Name(game, 3, "Cleo");
    const std::string pack = game.UnlockedPacks().front()->ID();
    auto& round = *game.Pack(pack).Rounds()[0];
    // Chosen for round results: 57 + 40 = 97 votes, and the three picks below (two for A, one for
    // B) make 59 and 41 of exactly 100.
    round.SetVotes_A(57);
    round.SetVotes_B(40);
    game.Press("PartySetupInterface/Play");
    game.RunUntil([&] { return game.Clickable("PartyInterface/HandOver"); });

    const std::string a = round.Answer_A()->Text();
    const std::string b = round.Answer_B()->Text();
    for (const auto& [name, pickA] :
         std::vector<std::pair<std::string, bool>>{{"Anna", true}, {"Ben", false}, {"Cleo", true}}) {
        SCOPED_TRACE(name);
        // Collected before the hand-over is tapped, so it is what the next player sees on
        // receiving the device.
        const std::string shown = VisibleText(game);
        EXPECT_NE(shown.find("Pass to " + name), std::string::npos) << shown;
        EXPECT_EQ(shown.find(a), std::string::npos) << "no answer shows during the hand-over";
        // The comma matters: "Pass to Anna" is allowed on Anna's own hand-over, while "Anna, your
        // pick" or a list such as "Anna, Cleo" would give something away.
        EXPECT_EQ(shown.find("Anna,"), std::string::npos) << "nor anyone's pick";
        EXPECT_FALSE(game.Clickable("PartyInterface/Turn/AnswerA"))
            << "nor can anyone pick for the next player";
        game.Press("PartyInterface/HandOver");
        EXPECT_NE(VisibleText(game).find(name + ", your pick"), std::string::npos);
        // Up picks A and Down picks B, matching the place of the two cards.
        EXPECT_TRUE(game.Key(pickA ? "Up" : "Down"));
    }
    game.Settle();
    EXPECT_TRUE(game.Clickable("PartyInterface/Reveal/Next"));
    EXPECT_EQ(game.Text("Reveal/CardA/Text"), a);
    EXPECT_EQ(game.Text("Reveal/CardB/Text"), b);
    EXPECT_EQ(game.Text("Reveal/CardA/Names"), "Anna, Cleo");
    EXPECT_EQ(game.Text("Reveal/CardB/Names"), "Ben");
    EXPECT_EQ(game.Text("Reveal/CardA/Share"), "59% of the world · 59 votes") << "the party's votes count";
    EXPECT_EQ(game.Text("Reveal/CardB/Share"), "41% of the world · 41 votes");
    EXPECT_EQ(game.Text("Reveal/GroupSplit"), "You 2–1 · the world 59%–41%");
    // One request for each of the three picks.
    EXPECT_EQ(game.Server().RequestsTo("/service/dualmind/update_round.php").size(), 3u);

    // The next round hands over to the first player again, with nothing of this one left.
    EXPECT_TRUE(game.Key("Enter"));
    EXPECT_EQ(game.Text("PartyInterface/HandOver/PassTo"), "Pass to Anna");
    // Read while the hand-over is up: the names must already be cleared, not just covered.
    EXPECT_EQ(game.Text("Reveal/CardA/Names"), "");
    EXPECT_EQ(game.Text("PartyInterface/RoundText"),
              "Question 2 of " + std::to_string(game.Pack(pack).Rounds().size()));
}

TEST(PartyScreen, EndingShowsTheSummaryAndAReplayByTheSamePartyPostsNothing)
{
    WholeGame::Config config;
    // The summary texts expected below are the Russian ones, default player names included.
    config.language = "ru";
    WholeGame game(config);
    const std::string pack = game.UnlockedPacks().front()->ID();
    // Both are noted before the party plays and compared at the end, after two passes over the
    // same rounds.
    const int answered = game.Pack(pack).RoundsNumberAnswered();
    const int coins = Quillmere::Settings::Settings::Coins();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first pass" : "replay");
        // The setup is opened once; the second pass starts from the setup screen that the summary
        // returns to, with the same two players.
        if (pass == 0)
            OpenSetup(game);
        game.Press("PartySetupInterface/Play");
        // Two rounds, both players on A, then End: the summary.
        for (int r = 0; r < 2; ++r) {
            for (int player = 0; player < 2; ++player) {
                game.RunUntil([&] { return game.Clickable("PartyInterface/HandOver"); });
                // Enter takes the hand-over, and the key 1 then picks answer A for that player.
                EXPECT_TRUE(game.Key("Enter"));
                EXPECT_TRUE(game.Key("1"));
            }
            game.Settle();
            // Enter moves on after the first round only. After the second the reveal stays up, so
            // Escape ends the party there with two rounds played.
            if (r == 0) {
                EXPECT_TRUE(game.Key("Enter"));
            }
        }
        EXPECT_TRUE(game.Key("Escape"));
        game.Run(WholeGame::Frame);
        EXPECT_TRUE(game.Clickable("PartyInterface/Summary/Done"));
        // Both players chose A in both rounds, hence 2 of 2; with identical picks neither can be
        // the contrarian.
        EXPECT_EQ(game.Text("Summary/Pair"), "Чаще всех совпадали Игрок 1 и Игрок 2: 2 из 2");
        EXPECT_EQ(game.Text("Summary/Contrarian"), "Бунтаря нет: все были заодно с миром одинаково часто");
        // Two rounds by two players make four posts. The total must still be four after the
        // replay, not eight.
        EXPECT_EQ(game.Server().RequestsTo("/service/dualmind/update_round.php").size(), 4u)
            << "each player's vote posts once";
        EXPECT_TRUE(game.Key("Enter"));
        game.RunUntil([&] { return game.Clickable("PartySetupInterface/Play"); });
    }
    EXPECT_EQ(game.Pack(pack).RoundsNumberAnswered(), answered) << "the player's own progress is untouched";
    EXPECT_EQ(Quillmere::Settings::Settings::Coins(), coins) << "party rounds pay no coins";
}

} // namespace
