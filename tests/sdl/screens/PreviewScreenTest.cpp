/*
 * Drives the pack preview as a player reaches it: through the list, a tap on a row, then taps on
 * the card, with the clock moved by hand in between. Each test calls Build first, and Open then
 * leaves the card on the screen. The checks read texts and visibility from the scene, colours from
 * the rendered picture, and the results from the settings, the packs and the flow. A purchase
 * changes the balance at once, while the counter and the start of the game follow over the next
 * seconds.
 */
#include "tests/sdl/screens/MenuScreensFixture.h"

namespace screen_tests {
namespace {

// Holds no state of its own. Open relies on the menu and the screens that Build makes, so a test
// must call Build before it.
class PreviewScreenTest : public MenuScreensTest
{
protected:
    // Opens a pack's preview from the list, scrolled to its end for the packs shown there.
    void Open(const std::string& id, bool fromTheEnd = false)
    {
        menu->ShowSelector();
        Advance(1.2);
        // Scroll value 1 is the top of the list and 0 its end. L-money is the ninth of ten rows,
        // and a row outside the viewport takes no taps.
        if (fromTheEnd)
            set.selector->Scroll()->SetValue(0.0f);
        Tap("SelectorInterface/List/Content/Pack_" + id);
        Advance(0.6);
    }
    // A path that finds nothing counts as not shown, and so does an active object under an
    // inactive parent. An EXPECT_FALSE on it therefore holds for a missing object as well as for a
    // hidden one.
    bool Shown(const std::string& path) const
    {
        engine::SceneObject* object = Find(path);
        return object && object->ActiveInHierarchy();
    }
};

TEST_F(PreviewScreenTest, ALockedPackIsBoughtThroughTheDialogueAndStartsWhenTheCounterSettles)
{
    Build();
    // Exactly the price of the pack: a balance equal to the price is enough, and the purchase
    // leaves 0.
    Settings::SetCoins(150);
    Open("L-money", true);
    Render("preview-locked");
    EXPECT_EQ(Text("PreviewInterface/Card/Title"), "PACK\n\"MONEY\"\n-----------");
    EXPECT_EQ(Text("PreviewInterface/Card/Actions/Buy/BuyPrice"), "-150");
    EXPECT_TRUE(Shown("PreviewInterface/Card/LockedCaption"));
    EXPECT_FALSE(Shown("PreviewInterface/Card/Actions/Ads"));
    // The price button in gold, low on the card, left of its coin.
    const engine::Rect buy =
        Find("PreviewInterface/Card/Actions/Buy")->GetComponent<engine::LayoutRect>()->CanvasRect();
    // CanvasRect measures y upwards from the bottom of a canvas 1920 high, while At counts down
    // from the top, hence the subtraction: a centre at 400 is read at 1520. The point lies 60 in
    // from the left edge, clear of the coin on the right.
    EXPECT_TRUE(Near(At(buy.x + 60.0f, 1920.0f - buy.Center().y), app::Palette::Gold))
        << At(buy.x + 60.0f, 1920.0f - buy.Center().y);
    const engine::Rect desc =
        Find("PreviewInterface/Card/Desc")->GetComponent<engine::LayoutRect>()->CanvasRect();
    // y is the lower edge of a rect and Top() its upper one, so this leaves a gap between the two.
    EXPECT_LT(buy.Top(), desc.y) << "below the description";

    Tap("PreviewInterface/Card/Actions/Buy");
    Advance(0.05);
    Render("preview-dialogue");
    EXPECT_TRUE(Shown("PreviewInterface/Card/BuyDialogueGroup"));
    EXPECT_FALSE(Shown("PreviewInterface/Card/Desc"));
    EXPECT_EQ(Text("PreviewInterface/Card/BuyDialogueGroup/BuyDialogue"), "Unlock this pack for 150 coins?");
    // The dialogue covers the actions: a tap there reaches the dialogue's own controls only.
    EXPECT_NE(engine::UiInput::HitTest(run->Scene(), Find("PreviewInterface/Card/Actions/Close")
                                                         ->GetComponent<engine::LayoutRect>()
                                                         ->ScreenRect()
                                                         .Center())
                  .button,
              Find("PreviewInterface/Card/Actions/Close")->GetComponent<engine::Button>());

    Tap("PreviewInterface/Card/BuyDialogueGroup/Confirm");
    // The coins are taken and the pack is unlocked within the tap itself, before any time passes.
    // What follows is the counter catching up with a purchase already made.
    EXPECT_EQ(Settings::Coins(), 0);
    EXPECT_TRUE(Pack("L-money").Unlocked());
    Advance(1.0);
    Render("preview-buying");
    // One second in, the counter still shows the old 150 with a minus sign, although the balance
    // is already 0.
    EXPECT_EQ(Text("CoinsInterface/SignComponent"), "-");
    EXPECT_EQ(Text("CoinsInterface/ValueComponent"), "150");
    EXPECT_FALSE(engine::UiInput::HitTest(run->Scene(), Find("PreviewInterface/Card/BuyDialogueGroup/Cancel")
                                                            ->GetComponent<engine::LayoutRect>()
                                                            ->ScreenRect()
                                                            .Center())
                     .Clicked())
        << "nothing works while the purchase completes";
    // The game must not start while the counter is still running.
    EXPECT_EQ(flow->CurrentLibrary(), nullptr);
    // 2.3 seconds after the tap the counter has reached 0; at 3.0 the pack has been entered and
    // both menu screens have faded out.
    Advance(1.3);
    EXPECT_EQ(Text("CoinsInterface/ValueComponent"), "0");
    Advance(0.7);
    EXPECT_EQ(flow->CurrentLibrary(), &Pack("L-money"));
    EXPECT_FLOAT_EQ(set.preview->Group()->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(set.selector->Group()->Alpha(), 0.0f);
}

TEST_F(PreviewScreenTest, AShortBalanceShowsTheCaptionOverThePrice)
{
    Build();
    // 10 coins against a price of 150: the tap on the price must neither open the dialogue nor
    // touch the balance.
    Settings::SetCoins(10);
    Open("L-money", true);
    Tap("PreviewInterface/Card/Actions/Buy");
    Advance(0.05);
    Render("preview-short");
    EXPECT_TRUE(Shown("PreviewInterface/Card/Actions/BuyCaption"));
    EXPECT_FALSE(Shown("PreviewInterface/Card/BuyDialogueGroup"));
    const engine::Rect caption =
        Find("PreviewInterface/Card/Actions/BuyCaption")->GetComponent<engine::LayoutRect>()->CanvasRect();
    const engine::Rect buy =
        Find("PreviewInterface/Card/Actions/Buy")->GetComponent<engine::LayoutRect>()->CanvasRect();
    EXPECT_GT(caption.y, buy.Top()) << "the caption stacks above the price";
    EXPECT_EQ(Settings::Coins(), 10);
}

TEST_F(PreviewScreenTest, AnUnlockedPackOffersContinueAndStartOver)
{
    Build();
    Open("L-everyday");
    Render("preview-continue");
    EXPECT_FALSE(Shown("PreviewInterface/Card/LockedCaption"));
    EXPECT_FALSE(Shown("PreviewInterface/Card/Actions/Start"));
    EXPECT_TRUE(Shown("PreviewInterface/Card/Actions/Continue"));
    EXPECT_TRUE(Shown("PreviewInterface/Card/Actions/Restart"));
    Tap("PreviewInterface/Card/Actions/Continue");
    Advance(0.7);
    EXPECT_EQ(flow->CurrentLibrary(), &Pack("L-everyday"));
    // Continuing keeps the seven answers already given; starting over is a separate button.
    EXPECT_EQ(Pack("L-everyday").RoundsNumberAnswered(), 7);
}

TEST_F(PreviewScreenTest, ANewPackStartsAndBackClosesThePreviewOverTheList)
{
    Build();
    Open("L-family");
    Render("preview-start");
    EXPECT_TRUE(Shown("PreviewInterface/Card/Actions/Start"));
    Tap("PreviewInterface/Card/Actions/Close");
    Advance(0.6);
    EXPECT_FLOAT_EQ(set.preview->Group()->Alpha(), 0.0f);
    // Closing uncovers the list that stayed beneath, so the next tap on the row needs no new
    // ShowSelector and no second wait for the list.
    EXPECT_TRUE(set.selector->Group()->Interactable());
    EXPECT_FLOAT_EQ(set.coins->Object().GetComponent<engine::CanvasGroup>()->Alpha(), 1.0f);
    Tap("SelectorInterface/List/Content/Pack_L-family");
    Advance(0.6);
    Tap("PreviewInterface/Card/Actions/Start");
    Advance(0.7);
    // Compared by address: the flow plays the pack's own first round, not an equal one.
    EXPECT_EQ(flow->CurrentRound(), Pack("L-family").Rounds()[0].get());
}

TEST_F(PreviewScreenTest, RussianPreviewAndDialogue)
{
    Build(engine::LanguageId::Russian);
    Settings::SetCoins(1250);
    Open("L-future", true);
    Render("preview-ru");
    // The same three-line layout as in English, with the word for the pack and its name both
    // translated.
    EXPECT_EQ(Text("PreviewInterface/Card/Title"), "НАБОР\n\"БУДУЩЕЕ И ТЕХНОЛОГИИ\"\n-----------");
    EXPECT_EQ(Text("PreviewInterface/Card/LockedCaption/Text"), "Закрыт");
    Tap("PreviewInterface/Card/Actions/Buy");
    Advance(0.05);
    Render("preview-dialogue-ru");
    EXPECT_EQ(Text("PreviewInterface/Card/BuyDialogueGroup/Confirm/Caption"), "Открыть");
}

} // namespace
} // namespace screen_tests
