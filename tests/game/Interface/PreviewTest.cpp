/*
 * Drives the pack preview through a full menu scene and checks what it shows, spends, saves and
 * starts. Each test plans its packs, hands one to Show, calls the same methods the buttons would,
 * and steps a simulated clock to let fades and the coin counter run. Show decides the active
 * controls from the pack's state. The actions then either change only the preview, or unlock the
 * pack and pass it to the flow, whose current library and round prove that play began. The coin
 * balance lives in the shared Settings, so tests that need one set it after Start and before the
 * action.
 */
#include "engine/save/SaveStore.h"
#include "tests/game/Interface/MenuFixture.h"

#include "game/Settings/SettingsValues.h"

#include <gtest/gtest.h>

namespace menu_tests {
namespace {

using engine::LanguageId;

// The balance as saved, not as held in memory.
int SavedCoins(MenuScene& scene)
{
    Quillmere::Settings::SettingsValues values;
    // The -1 is a marker: if Load finds nothing to fill in, the result cannot be mistaken for a
    // saved balance of 0.
    values.SetCoins(-1);
    scene.run.Store().Load("Settings", values);
    return values.Coins();
}

TEST(Preview, EachPackStateShowsExactlyTheActionsThatFitIt)
{
    // The plan gives id, unlocked, price and advertisement, then the number of rounds and how many
    // are answered. Continue and Restart share one expectation because they are offered together
    // or not at all.
    struct Case
    {
        const char* what;
        PackPlan pack;
        bool caption, buy, ads, start, continueAndRestart;
    };
    // A price or an advertisement matters only while the pack is locked: E, F and G carry both and
    // still show neither button. With 4 of 10 answered the pair Continue and Restart appears,
    // while 0 of 10 and 10 of 10 both give Start.
    const Case cases[] = {
        {"locked, price, no advertisement", {"A", false, 150, false}, true, true, false, false, false},
        {"locked, no price, advertisement", {"B", false, 0, true}, true, false, true, false, false},
        {"locked, price and advertisement", {"C", false, 150, true}, true, true, true, false, false},
        {"locked, neither", {"D", false, 0, false}, true, false, false, false, false},
        {"unlocked, none answered", {"E", true, 150, true, 10, 0}, false, false, false, true, false},
        {"unlocked, some answered", {"F", true, 150, true, 10, 4}, false, false, false, false, true},
        {"unlocked, all answered", {"G", true, 150, true, 10, 10}, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case keeps one pack's button states from leaking into the next.
        MenuScene scene;
        scene.Start({c.pack});
        scene.preview->Show(&scene.Pack(0));
        PreviewInterface& p = *scene.preview;
        EXPECT_EQ(p.LockedCaption()->Object().Active(), c.caption);
        EXPECT_FLOAT_EQ(p.LockedCaption()->Alpha(), 1.0f);
        EXPECT_EQ(p.GetBuy()->Active(), c.buy);
        EXPECT_EQ(p.GetAds()->Active(), c.ads);
        EXPECT_EQ(p.Start()->Active(), c.start);
        EXPECT_EQ(p.GetContinue()->Active(), c.continueAndRestart);
        EXPECT_EQ(p.GetRestart()->Active(), c.continueAndRestart);
        EXPECT_FALSE(p.AdsCaption()->Active());
        EXPECT_FALSE(p.BuyCaption()->Active());
        EXPECT_FALSE(p.BuyDialogueGroup()->Active());
        EXPECT_TRUE(p.Desc()->Object().Active());
        EXPECT_EQ(p.Desc()->Text(), "About " + c.pack.id);
        EXPECT_EQ(p.Icon()->Picture(), "Icons/Packs/food");
        // The price text is filled in even where the buy button is inactive, so pack B with price
        // 0 reads "-0".
        EXPECT_EQ(p.BuyPrice()->Text(), "-" + std::to_string(c.pack.price));
    }
}

TEST(Preview, TheHeaderColoursTheWordPackTheNameInQuotesAndARuleInTheRetroFont)
{
    MenuScene scene;
    scene.Start({{"P1"}});
    // A channel of 0.5 is written as hex 80, since 0.5 * 255 = 127.5 rounds up to 128; this grey
    // is therefore the #808080 expected for the rule.
    scene.preview->SetColHeaderSub(engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    scene.preview->Show(&scene.Pack(0));
    const std::string& title = scene.preview->Title()->Text();
    // Every letter gets its own colour tag. The letters of PACK alternate between two colours, the
    // name keeps one, each quote mark shares the tag of the letter beside it, and the space
    // between words stays untagged.
    EXPECT_EQ(title,
              "<size=66.15%><#FF0000>P</color><#00FF00>A</color><#FF0000>C</color><#00FF00>K</color></size>\n"
              "<#0000FF>\"N</color><#0000FF>A</color><#0000FF>M</color><#0000FF>E</color> "
              "<#0000FF>P</color><#0000FF>1\"</color>\n"
              "<font=\"PerfectDOSVGA437\"><size=66.15%><#808080>-----------</color></size></font>");
    EXPECT_EQ(scene.preview->Title()->PlainText(), "PACK\n\"NAME P1\"\n-----------");
}

TEST(Preview, AFullPurchaseSpendsTheCoinsBlinksTheCounterAndStartsThePackWhenItEnds)
{
    MenuScene scene;
    // P1 is unlocked, so the list puts it first and the locked M second; row 1 and Pack(1) are
    // then the same pack.
    scene.Start({{"P1", true}, {"M", false, 150, false, 10, 0}});
    Settings::SetCoins(150);
    scene.menu->ShowSelector();
    scene.run.Advance(1.2);
    ASSERT_EQ(scene.coinsValue->Text(), "150") << "the counter shows the balance before the purchase";
    scene.Rows()[1]->OnClick();
    // The fade-in takes half a second, so 0.6 s is enough for the controls to accept input.
    scene.run.Advance(0.6);
    PreviewInterface& p = *scene.preview;
    ASSERT_TRUE(p.Group()->Interactable());

    p.BuyDialogue(true);
    EXPECT_TRUE(p.BuyDialogueGroup()->Active());
    EXPECT_FALSE(p.Desc()->Object().Active());
    EXPECT_EQ(p.GetBuyDialogue()->Text(), "Unlock this pack for 150 coins?");
    EXPECT_FALSE(p.BuyCaption()->Active());

    // The coins, the saved record and the lock all change inside this call. Only the start of play
    // waits for the counter, which is why the flow still has no library below.
    p.Buy();
    Library& pack = scene.Pack(1);
    EXPECT_EQ(Settings::Coins(), 0);
    EXPECT_EQ(SavedCoins(scene), 0) << "the balance is saved at once";
    EXPECT_TRUE(pack.Unlocked());
    EXPECT_EQ(pack.RoundsNumberAnswered(), 0);
    EXPECT_FALSE(p.Group()->Interactable()) << "no control works while the purchase completes";
    EXPECT_EQ(scene.flow->CurrentLibrary(), nullptr);

    // The counter blinks the amount with its sign, the caption fades, and nothing starts yet.
    scene.run.Advance(1.125);
    EXPECT_EQ(scene.coinsSign->Text(), "-");
    EXPECT_EQ(scene.coinsValue->Text(), "150");
    EXPECT_NEAR(scene.coinsValue->Alpha(), 0.0f, 0.02f) << "half-way through, both labels are faded out";
    // 1.125 / 1.5 = 0.75 of the fade has run, and a quadratic ease out leaves (1 - 0.75)^2 =
    // 0.0625 of the alpha.
    EXPECT_NEAR(p.LockedCaption()->Alpha(), 0.0625f, 1e-4f)
        << "three quarters into its 1.5 s fade, quadratic out";
    EXPECT_EQ(p.GetLibrary(), &pack);
    // The total is now 2.225 s, just short of the end; the next step of 0.05 s brings it to 2.275
    // s and past it.
    scene.run.Advance(1.1);
    EXPECT_EQ(p.GetLibrary(), &pack) << "2.25 s have not passed yet";
    EXPECT_FLOAT_EQ(p.LockedCaption()->Alpha(), 0.0f);

    scene.run.Advance(0.05);
    EXPECT_EQ(scene.coinsValue->Text(), "0");
    EXPECT_EQ(scene.coinsSign->Text(), "+");
    EXPECT_EQ(p.GetLibrary(), nullptr) << "the counter's end ran Restart";
    EXPECT_FALSE(p.Group()->Interactable());
    // Long enough for the preview's half-second fade-out to finish.
    scene.run.Advance(0.7);
    EXPECT_FALSE(p.Group()->BlocksInput()) << "the preview has faded out";
    EXPECT_EQ(scene.flow->CurrentLibrary(), &pack);
    ASSERT_NE(scene.flow->CurrentRound(), nullptr);
    EXPECT_EQ(scene.flow->CurrentRound(), pack.Rounds()[0].get()) << "play starts from the first round";
    EXPECT_FLOAT_EQ(p.Group()->Alpha(), 0.0f);
}

TEST(Preview, ABalanceTooLowShowsTheCaptionAndSpendsNothing)
{
    MenuScene scene;
    scene.Start({{"M", false, 150, false}});
    Settings::SetCoins(100);
    scene.preview->Show(&scene.Pack(0));
    PreviewInterface& p = *scene.preview;
    EXPECT_EQ(p.BuyPrice()->Text(), "-150");
    p.BuyDialogue(true);
    EXPECT_TRUE(p.BuyCaption()->Active());
    EXPECT_FALSE(p.BuyDialogueGroup()->Active());
    EXPECT_TRUE(p.Desc()->Object().Active());
    EXPECT_EQ(p.Desc()->Text(), "About M");

    p.Buy(); // not reachable from the screen, and harmless all the same
    EXPECT_EQ(Settings::Coins(), 100);
    EXPECT_FALSE(scene.Pack(0).Unlocked());
    // Setting the balance does not write a record by itself, so a missing key shows that the
    // refused purchase saved nothing.
    EXPECT_FALSE(scene.run.Store().HasKey("Settings"));
}

TEST(Preview, ContinueKeepsTheAnswersAndRestartClearsThem)
{
    for (bool continuing : {true, false}) {
        SCOPED_TRACE(continuing ? "continue" : "restart");
        MenuScene scene;
        scene.Start({{"P", true, 0, false, 10, 4}});
        scene.preview->Show(&scene.Pack(0));
        scene.run.Advance(0.6);
        continuing ? scene.preview->Continue() : scene.preview->Restart();
        EXPECT_EQ(scene.preview->GetLibrary(), nullptr);
        EXPECT_FALSE(scene.preview->Group()->Interactable());
        scene.run.Advance(0.7);
        EXPECT_EQ(scene.flow->CurrentLibrary(), &scene.Pack(0));
        EXPECT_EQ(scene.Pack(0).RoundsNumberAnswered(), continuing ? 4 : 0);
        // With four of ten rounds answered, continuing resumes at index 4, while restarting clears
        // the answers and goes back to index 0.
        EXPECT_EQ(scene.flow->CurrentRound(), scene.Pack(0).Rounds()[continuing ? 4 : 0].get());
    }
    // A finished pack offers Start, and either way it plays all its rounds again.
    for (bool continuing : {true, false}) {
        MenuScene scene;
        scene.Start({{"P", true, 0, false, 10, 10}});
        scene.preview->Show(&scene.Pack(0));
        EXPECT_TRUE(scene.preview->Start()->Active());
        // There is no wait after Show here, so the preview is told to start while it is still
        // fading in.
        continuing ? scene.preview->Continue() : scene.preview->Restart();
        scene.run.Advance(0.7);
        EXPECT_EQ(scene.Pack(0).RoundsNumberAnswered(), 0);
        EXPECT_EQ(scene.flow->CurrentRound(), scene.Pack(0).Rounds()[0].get());
        // Ten rounds less the one now being played leave nine in the pool.
        EXPECT_EQ(scene.flow->RoundsPool().size(), 9u);
    }
}

TEST(Preview, ShowingAgainClosesTheDialogueAndReplacesAppendedLines)
{
    MenuScene scene;
    scene.Start({{"M", false, 50, true}});
    // 80 coins cover the price of 50, so BuyDialogue opens the dialogue and not the caption about
    // a low balance.
    Settings::SetCoins(80);
    PreviewInterface& p = *scene.preview;
    p.Show(&scene.Pack(0));
    p.BuyDialogue(true);
    ASSERT_TRUE(p.BuyDialogueGroup()->Active());
    p.Hide();
    p.Show(&scene.Pack(0));
    EXPECT_FALSE(p.BuyDialogueGroup()->Active());
    EXPECT_TRUE(p.Desc()->Object().Active());

    p.AdsCancelled();
    // Each cancelled advertisement appends its own line to the description, without checking
    // whether the line is already there.
    p.AdsCancelled();
    const std::string line = "The ad was closed early — no reward this time.";
    EXPECT_EQ(p.Desc()->Text(), "About M\n" + line + "\n" + line);
    // Show sets the description afresh, so appended lines do not pile up from one opening to the
    // next.
    p.Show(&scene.Pack(0));
    EXPECT_EQ(p.Desc()->Text(), "About M");

    p.BuyDialogue(true);
    p.BuyDialogue(false);
    EXPECT_FALSE(p.BuyDialogueGroup()->Active());
    EXPECT_TRUE(p.Desc()->Object().Active());
}

TEST(Preview, AWatchedAdvertisementUnlocksAndStartsThePackWithoutTheCounter)
{
    MenuScene scene;
    scene.Start({{"A", false, 0, true}});
    // Without a pack from Show there is nothing to unlock, and the call must leave the catalogue
    // alone.
    scene.preview->UnlockAfterAds(); // nothing held yet
    EXPECT_FALSE(scene.Pack(0).Unlocked());

    Settings::SetCoins(40);
    scene.coins->UpdateValue(false);
    scene.preview->Show(&scene.Pack(0));
    scene.run.Advance(0.6);
    scene.preview->UnlockAfterAds();
    EXPECT_TRUE(scene.Pack(0).Unlocked());
    // A purchase holds the pack until the counter ends; with no coins to count, the preview lets
    // go of it within the call.
    EXPECT_EQ(scene.preview->GetLibrary(), nullptr);
    EXPECT_FALSE(scene.coins->Animation().IsActive());
    EXPECT_EQ(Settings::Coins(), 40);
    scene.run.Advance(0.7);
    EXPECT_EQ(scene.flow->CurrentRound(), scene.Pack(0).Rounds()[0].get());
}

TEST(Preview, RussianTextsComeFromTheRussianTable)
{
    MenuScene scene(LanguageId::Russian);
    scene.Start({{"M", false, 150, false}});
    Settings::SetCoins(200);
    scene.preview->Show(&scene.Pack(0));
    // The name is put in capitals in Cyrillic too, so the conversion has to work on more than
    // ASCII letters.
    EXPECT_EQ(scene.preview->Title()->PlainText(), "НАБОР\n\"ИМЯ M\"\n-----------");
    scene.preview->BuyDialogue(true);
    EXPECT_EQ(scene.preview->GetBuyDialogue()->Text(), "Открыть этот набор? Будет списано монет: 150");
}

} // namespace
} // namespace menu_tests
