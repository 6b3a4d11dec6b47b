/*
 * Checks the pack list and its top bar: the order and texts of the rows, scrolling, the marks on a
 * row, and where the back buttons lead. The tests show a screen, advance the clock past its
 * transition, then compare scene objects, sampled pixels or the visibility of the screens. Pixel
 * checks come after a Render and turn canvas coordinates, which grow upwards, into picture rows,
 * which grow downwards. Hit tests take ScreenRect centres instead.
 */
#include "tests/sdl/screens/MenuScreensFixture.h"

#include "engine/ui/ScrollView.h"
#include "game/Interface/SelectorItem.h"

namespace screen_tests {
namespace {

using app::Palette::DuskLight;

TEST_F(MenuScreensTest, TheListShowsEveryPackAsARowUnderTheTopBar)
{
    Build();
    Settings::SetCoins(135);
    // Rendered before the list opens, so that the same point, 740 by 155, can be compared with and
    // without the counter's pill.
    Render("before-selector");
    EXPECT_TRUE(Near(At(740, 155), app::Palette::Night))
        << "the counter is hidden with its screens: " << At(740, 155);

    menu->ShowSelector();
    Advance(1.2);
    Render("selector");

    const std::vector<std::string> order = {"L-everyday", "L-family",      "L-food",    "L-travel",
                                            "L-work",     "L-superpowers", "L-animals", "L-future",
                                            "L-money",    "L-impossible"};
    engine::SceneObject* content = Find("SelectorInterface/List/Content");
    ASSERT_NE(content, nullptr);
    std::vector<std::string> names;
    // Dead or inactive children may still hang under the content, and they are not rows the player
    // sees.
    for (const auto& child : content->Children())
        if (child->IsAlive() && child->Active())
            names.push_back(child->Name());
    std::vector<std::string> expected;
    for (const auto& id : order)
        expected.push_back("Pack_" + id);
    // Comparing whole vectors checks the order and the number of rows together: a missing, doubled
    // or misplaced pack fails.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Text("SelectorInterface/List/Content/Pack_L-food/TextDescription"), "17 questions");
    EXPECT_EQ(Text("SelectorInterface/Heading"), "Packs");
    EXPECT_EQ(Text("CoinsInterface/ValueComponent"), "135");

    // The first row starts right under the heading, the list shows its top, and it scrolls.
    EXPECT_TRUE(Near(At(600, 380), DuskLight)) << At(600, 380);
    EXPECT_TRUE(Near(At(740, 155), app::Palette::Dusk)) << "the counter's pill: " << At(740, 155);
    EXPECT_FLOAT_EQ(set.selector->Scroll()->Value(), 1.0f);
    // A handle shorter than its track means that the rows do not all fit into the viewport.
    EXPECT_LT(set.selector->Scroll()->HandleSize(), 1.0f);
    const engine::Rect first = Find("SelectorInterface/List/Content/Pack_L-everyday")
                                   ->GetComponent<engine::LayoutRect>()
                                   ->CanvasRect();
    // The row's upper edge lies 368 below the top of the canvas, which is a canvas y of 1552, give
    // or take 1.
    EXPECT_NEAR(1920.0f - first.Top(), 368.0f, 1.0f);

    // Rows below the viewport are neither drawn nor tapped until scrolled to.
    const engine::Rect last = Find("SelectorInterface/List/Content/Pack_L-impossible")
                                  ->GetComponent<engine::LayoutRect>()
                                  ->ScreenRect();
    EXPECT_FALSE(engine::UiInput::HitTest(run->Scene(), last.Center()).Clicked());
    // A delta this large takes the list to its end, where the value must be exactly 0 and not run
    // past it.
    EXPECT_TRUE(engine::UiInput::Scroll(run->Scene(), first.Center(), -5000.0f));
    Render("selector-bottom");
    EXPECT_FLOAT_EQ(set.selector->Scroll()->Value(), 0.0f);
    Tap("SelectorInterface/List/Content/Pack_L-impossible");
    // The tap hands the pack to the preview at once, so no time has to pass before this check.
    EXPECT_EQ(set.preview->GetLibrary(), &Pack("L-impossible"));
    // One play in all: neither the hit test that missed nor the scroll makes a sound.
    EXPECT_EQ(audio->Plays().size(), 1u) << "a button sound";
}

TEST_F(MenuScreensTest, TheRowMarksAreDrawnWhereTheyBelong)
{
    Build();
    menu->ShowSelector();
    Advance(1.2);
    Render("selector-marks");
    // Rows are found by path, not by position on the screen, so their marks can be read without
    // scrolling to them.
    auto row = [&](const std::string& id) {
        return Find("SelectorInterface/List/Content/Pack_" + id)->GetComponent<SelectorItem>();
    };
    EXPECT_TRUE(row("L-food")->IconTick()->Active());
    EXPECT_FALSE(row("L-food")->GroupLocked()->Active());
    EXPECT_TRUE(row("L-travel")->GroupLocked()->Active());
    // A locked pack can offer both ways to open it, coins and ads; the coin alone would not tell
    // them apart, so both icons are checked.
    EXPECT_TRUE(row("L-travel")->IconCoin()->Active());
    EXPECT_TRUE(row("L-travel")->IconAds()->Active());
    EXPECT_FALSE(row("L-work")->IconAds()->Active());

    // The finished pack's tick: teal at the right of its row; the locked pack's icon is dimmed.
    const engine::Rect tick = row("L-food")->IconTick()->GetComponent<engine::LayoutRect>()->CanvasRect();
    const float tickY = 1920.0f - tick.Center().y;
    EXPECT_TRUE(Near(At(tick.x + 12.0f, tickY), app::Palette::Teal, 12)) << At(tick.x + 12.0f, tickY);
    const engine::Rect icon =
        row("L-travel")->IconPackage()->Object().GetComponent<engine::LayoutRect>()->CanvasRect();
    // Subtracting 60 moves up in the picture: an icon centred at canvas y 1000 is sampled at row
    // 860, 20 in from its left edge.
    const engine::Pixel dimmed = At(icon.x + 20.0f, 1920.0f - icon.Center().y - 60.0f);
    // The three channels must average below 140, a sum under 420: a grey of 150 gives 450 and
    // fails, one of 130 gives 390 and passes.
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, 3 * 140) << "the lock shade darkens the icon: " << dimmed;
}

TEST_F(MenuScreensTest, TheTopBarLeadsBackAndToTheSettingsAndBackAgain)
{
    Build();
    menu->ShowSelector();
    Advance(1.2);
    Tap("SelectorInterface/Settings");
    Advance(1.2);
    EXPECT_TRUE(set.settings->Group()->Interactable());
    // The settings replace the list instead of lying over it, so the list has to be fully faded
    // out.
    EXPECT_FLOAT_EQ(set.selector->Group()->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(set.coins->Object().GetComponent<engine::CanvasGroup>()->Alpha(), 0.0f)
        << "the counter goes with the list";
    Tap("SettingsInterface/Back");
    Advance(1.2);
    EXPECT_TRUE(set.selector->Group()->Interactable())
        << "opened from the list, the settings lead back to it";

    // Leaves the list first, so that the settings are next opened with no list behind them.
    Tap("SelectorInterface/Back");
    Advance(1.2);
    EXPECT_FLOAT_EQ(set.selector->Group()->Alpha(), 0.0f);
    menu->ShowSettings(); // as from the title screen
    Advance(1.2);
    Tap("SettingsInterface/Back");
    Advance(1.2);
    // The way back depends on the latest opening: the earlier visit from the list must not bring
    // the list up again.
    EXPECT_FLOAT_EQ(set.selector->Group()->Alpha(), 0.0f)
        << "opened elsewhere, they lead to the title screen";
    EXPECT_FLOAT_EQ(set.settings->Group()->Alpha(), 0.0f);
}

TEST_F(MenuScreensTest, RussianListFitsItsLongerNames)
{
    Build(engine::LanguageId::Russian);
    Settings::SetCoins(1250);
    menu->ShowSelector();
    Advance(1.2);
    Render("selector-ru");
    set.selector->Scroll()->SetValue(0.0f);
    Render("selector-ru-bottom");
    EXPECT_EQ(Text("SelectorInterface/Heading"), "Наборы");
    // Russian picks the noun by the number's ending: 21 takes the singular, 22 the form for two to
    // four, and 11 the plural of many although it ends in 1. The three packs cover one case each.
    EXPECT_EQ(Text("SelectorInterface/List/Content/Pack_L-superpowers/TextDescription"), "21 Вопрос");
    EXPECT_EQ(Text("SelectorInterface/List/Content/Pack_L-animals/TextDescription"), "22 Вопроса");
    EXPECT_EQ(Text("SelectorInterface/List/Content/Pack_L-money/TextDescription"), "11 Вопросов");
}

} // namespace
} // namespace screen_tests
