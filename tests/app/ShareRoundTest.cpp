// Sharing a revealed round in the whole game: the control shows only while a round stands
// revealed, the card is saved where the desktop keeps pictures, and the toast says where, or
// why not, in the player's language; the keyboard reaches it too.
#include "app/ShareAction.h"
#include "app/Toast.h"
#include "engine/render/sdl/PicturesFolderOffer.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Library/Rounds/Round.h"
#include "tests/app/WholeGameFixture.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <filesystem>

using app_tests::WholeGame;

namespace {

class ShareRound : public ::testing::Test
{
protected:
    // Replaces the picture service with one whose home is the temporary folder, so that cards land
    // there and not in the real user's pictures. This has to happen before the first press on
    // Share. With dataDir left empty there is no second place to save to.
    void Start(const std::string& language, const std::string& dataDir = {})
    {
        game = std::make_unique<WholeGame>(WholeGame::Config{.language = language});
        engine::PicturesFolder::Environment env;
        env.home = temp.Path();
        game->Session().Engine().SetService<engine::PictureOffer>(
            std::make_shared<engine::PicturesFolderOffer>(env, dataDir));
        game->OpenPackList();
        pack = game->UnlockedPacks().front()->ID();
        game->StartPack(pack);
        game->RunUntil([&] { return game->Clickable("GameplayInterface/TopButton"); });
    }
    bool ShareClickable() { return game->Clickable("GameplayInterface/ShareButton"); }
    // Answers with an empty list when Pictures is missing or is a plain file, where iterating
    // would throw. The names are sorted because directory order is unspecified.
    std::vector<std::string> Saved()
    {
        std::vector<std::string> files;
        if (std::filesystem::is_directory(temp.File("Pictures")))
            for (const auto& entry : std::filesystem::directory_iterator(temp.File("Pictures")))
                files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Declared before the game, so it is destroyed after it and the folder outlasts whatever
    // writes there.
    testing_support::TempFolder temp;
    std::unique_ptr<WholeGame> game;
    std::string pack;
};

TEST_F(ShareRound, TheControlShowsOnlyOnceTheRoundStandsRevealed)
{
    Start("en");
    EXPECT_FALSE(ShareClickable()) << "nothing to share before an answer";
    EXPECT_FLOAT_EQ(game->Alpha("GameplayInterface/ShareButton"), 0.0f);
    game->Press("GameplayInterface/TopButton");
    // Half a second falls inside the reveal's animation, when the control must not take a tap yet.
    game->Run(0.5);
    EXPECT_FALSE(ShareClickable()) << "not while the panels move";
    ASSERT_TRUE(game->RunUntil([&] { return ShareClickable(); }, 5.0));
    EXPECT_FLOAT_EQ(game->Alpha("GameplayInterface/ShareButton"), 1.0f);

    // The next round takes it away again.
    game->Press("GameplayInterface/BotButton");
    // The answer was given with the top button, yet the bottom one moves on too. A single frame
    // must be enough to make the control unclickable.
    game->Run(WholeGame::Frame);
    EXPECT_FALSE(ShareClickable());
}

TEST_F(ShareRound, TheCardOfTheRoundIsSavedInThePicturesFolderAndTheToastSaysWhere)
{
    Start("en");
    game->Press("GameplayInterface/TopButton");
    ASSERT_TRUE(game->RunUntil([&] { return ShareClickable(); }, 5.0));
    // The flow component is searched for in the scene that holds the button, which gives the test
    // the round now on screen to compare the card with.
    auto* flow = game->Get<app::ShareAction>("GameplayInterface/ShareButton")
                     .Object()
                     .GetScene()
                     .FindComponent<Quillmere::Gameplay::Gameplay>();
    ASSERT_NE(flow, nullptr);
    // The reference stays on the revealed round because nothing below moves the game on, so the
    // card, the file name and the toast are all checked against one round.
    const Quillmere::Library::Rounds::Round& round = *flow->CurrentRound();

    app::ShareCard::Content content;
    ASSERT_TRUE(game->Get<app::ShareAction>("GameplayInterface/ShareButton").CardOfRound(content));
    EXPECT_EQ(content.title, "Dualmind");
    EXPECT_EQ(content.answerA, round.Answer_A()->Text());
    EXPECT_EQ(content.answerB, round.Answer_B()->Text());
    EXPECT_TRUE(content.pickedA);
    EXPECT_EQ(content.shareA, round.VotesPrecentage_A());
    // Only the start of the split text is fixed, for example "70%" for a share of 70; what follows
    // it is left open.
    EXPECT_EQ(content.splitA.rfind(std::to_string(round.VotesPrecentage_A()) + "%", 0), 0u) << content.splitA;
    EXPECT_EQ(content.footer, flow->CurrentLibrary()->Alias());

    game->Press("GameplayInterface/ShareButton");
    const std::string file = "dualmind-" + round.ID() + ".png";
    EXPECT_EQ(Saved(), std::vector<std::string>{file});
    EXPECT_EQ(game->Text("Toast/Text"), "Card saved to " + temp.File("Pictures/" + file));
    EXPECT_FLOAT_EQ(game->Alpha("Toast"), 1.0f);

    // Pressed again, the first card stays and a second one is written beside it.
    game->Press("GameplayInterface/ShareButton");
    // Only the number of files is checked, so the name of the second card is free as long as it
    // does not replace the first.
    EXPECT_EQ(Saved().size(), 2u);
    // The extra frame carries the clock past the exact end of the fade, so the check does not hang
    // on rounding.
    game->Run(app::Toast::ShowSeconds + app::Toast::FadeSeconds + WholeGame::Frame);
    EXPECT_FLOAT_EQ(game->Alpha("Toast"), 0.0f) << "the toast goes by itself";
    EXPECT_TRUE(game->Clickable("GameplayInterface/BotButton")) << "and never stood in the way";
}

TEST_F(ShareRound, InRussianTheToastSpeaksRussianAndAFailureIsReported)
{
    // Pictures is a file and there is no data folder: the card cannot be kept anywhere.
    {
        // An empty file takes the name the folder would need, so neither creating the folder nor
        // writing into it can succeed.
        std::FILE* f = std::fopen(temp.File("Pictures").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    Start("ru");
    game->Press("GameplayInterface/TopButton");
    ASSERT_TRUE(game->RunUntil([&] { return ShareClickable(); }, 5.0));
    game->Press("GameplayInterface/ShareButton");
    const std::string text = game->Text("Toast/Text");
    // The fixed opening proves the language, and the path looked for next proves that the reason
    // names the place that failed. The wording between them is not checked.
    EXPECT_EQ(text.rfind("Не удалось сохранить карточку: ", 0), 0u) << text;
    EXPECT_NE(text.find(temp.File("Pictures")), std::string::npos) << "says why: " << text;
}

TEST_F(ShareRound, TheKeyboardReachesTheShareControl)
{
    Start("en");
    // Up answers the round from the keyboard, so this test reaches the reveal without a tap.
    EXPECT_TRUE(game->Key("Up"));
    ASSERT_TRUE(game->RunUntil([&] { return ShareClickable(); }, 5.0));
    engine::SceneObject* target = game->Find("GameplayInterface/ShareButton");
    bool focused = false;
    // Tab moves the focus until it lands on the very object found above. The limit of 30 presses
    // turns an unreachable control into a failed assertion instead of an endless loop.
    for (int i = 0; i < 30 && !focused; ++i) {
        ASSERT_TRUE(game->Key("Tab"));
        focused = game->Session().Focus().Focused(game->Scene()) == target;
    }
    ASSERT_TRUE(focused);
    EXPECT_TRUE(game->Key("Enter"));
    // One file shows that Enter on the focused control saves exactly one card.
    EXPECT_EQ(Saved().size(), 1u);
}

} // namespace
