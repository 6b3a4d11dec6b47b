/*
 * Taps points of a headless scene and checks where the taps end up. A tap goes to what lies in
 * front: later siblings over earlier ones, children over parents, canvases with a higher sort
 * order over lower ones. There it presses a button that may take it (Clicked), is swallowed by
 * something that blocks input (Blocked), or finds nothing (Missed). HitTest answers the same
 * question as Tap without pressing, and UiTree::Walk visits the objects in drawing order. Canvas
 * groups pass their alpha and interactability down to what is below them.
 */
#include "UiFixture.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiTree.h"

#include <map>

namespace ui_tests {
namespace {

using engine::TapResult;
using engine::UiInput;
using Outcome = engine::TapResult::Outcome;

TEST_F(UiTest, a_tap_on_an_interactable_button_inside_interactable_groups_clicks_it)
{
    auto& screen = Screen("Menu", 1.0f, true, true);
    int clicks = 0;
    auto& button = CountingButton(screen.Object(), "Play", {0.5f, 0.5f}, clicks);
    TapResult result = UiInput::Tap(run.Scene(), CentreOf(button));
    EXPECT_EQ(result.outcome, Outcome::Clicked);
    // The button is the control that answers, the target the object that was hit. They are the
    // same object here, and differ when an image inside the button is hit.
    EXPECT_EQ(result.button, &button);
    EXPECT_EQ(result.target, &button.Object());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, what_blocks_input_swallows_a_tap_that_no_control_takes)
{
    struct Case
    {
        const char* name;
        bool groupInteractable;
        bool buttonInteractable;
        bool buttonEnabled;
        Outcome outcome;
    };
    // One switch is off at a time, which shows what each does alone. In the last case the disabled
    // button no longer takes part, but the group around it does, so the tap is Blocked and not
    // Missed.
    const Case cases[] = {
        {"everything on", true, true, true, Outcome::Clicked},
        {"group not interactable", false, true, true, Outcome::Blocked},
        {"button not interactable", true, false, true, Outcome::Blocked},
        {"button disabled, group still blocks", true, true, false, Outcome::Blocked},
    };
    for (const auto& c : cases) {
        auto& screen = Screen(c.name, 1.0f, c.groupInteractable, true);
        int clicks = 0;
        auto& button = CountingButton(screen.Object(), "Button", {0.5f, 0.5f}, clicks);
        button.SetInteractable(c.buttonInteractable);
        button.SetEnabled(c.buttonEnabled);
        TapResult result = UiInput::Tap(run.Scene(), CentreOf(button));
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(clicks, c.outcome == Outcome::Clicked ? 1 : 0) << c.name;
        // Earlier screens stay in the scene, so this one is switched off to make sure the next
        // outcome comes from the screen built for it.
        screen.Object().SetActive(false);
    }
}

// Two screens, one over the other, the way navigation fades them.
class FadingScreens : public UiTest
{
protected:
    // The order of the members matters: a screen and a counter must exist before the button that
    // is made from them. Preview is made after Selector, which puts it in front. Its button sits
    // at another height, so the centre of one button does not hit the other.
    engine::CanvasGroup& beneath = Screen("Selector", 1.0f, true, true);
    int beneathClicks = 0;
    engine::Button& beneathButton = CountingButton(beneath.Object(), "Row", {0.5f, 0.5f}, beneathClicks);
    engine::CanvasGroup& over = Screen("Preview", 0.0f, false, false);
    int overClicks = 0;
    engine::Button& overButton = CountingButton(over.Object(), "Start", {0.5f, 0.25f}, overClicks);

    void Condition(float alpha, bool interactable, bool blocks)
    {
        over.SetAlpha(alpha);
        over.SetInteractable(interactable);
        over.SetBlocksInput(blocks);
    }
};

TEST_F(FadingScreens, a_hidden_screen_lets_taps_through_to_the_screen_beneath)
{
    Condition(0.0f, false, false);
    // With blocking off, the front screen is passed over although its objects are still active.
    EXPECT_EQ(UiInput::Tap(run.Scene(), CentreOf(beneathButton)).outcome, Outcome::Clicked);
    EXPECT_EQ(beneathClicks, 1);
    EXPECT_EQ(UiInput::Tap(run.Scene(), CentreOf(overButton)).outcome, Outcome::Blocked)
        << "its own buttons are not there either; the tap lands on the screen beneath";
    EXPECT_EQ(overClicks, 0);
}

TEST_F(FadingScreens, a_screen_fading_in_blocks_at_once_but_takes_no_taps_yet)
{
    Condition(0.0f, false, true);
    // Blocking follows its own flag and not the alpha, so the screen beneath is out of reach from
    // the first frame of a fade.
    EXPECT_EQ(UiInput::Tap(run.Scene(), CentreOf(beneathButton)).outcome, Outcome::Blocked)
        << "even at alpha 0";
    EXPECT_EQ(UiInput::Tap(run.Scene(), CentreOf(overButton)).outcome, Outcome::Blocked);
    EXPECT_EQ(beneathClicks + overClicks, 0);
}

TEST_F(FadingScreens, a_shown_screen_takes_taps_on_its_controls_and_blocks_the_rest)
{
    Condition(1.0f, true, true);
    EXPECT_EQ(UiInput::Tap(run.Scene(), CentreOf(overButton)).outcome, Outcome::Clicked);
    // The row is still interactable itself; the tap is held by the screen in front before it gets
    // there.
    EXPECT_EQ(UiInput::Tap(run.Scene(), CentreOf(beneathButton)).outcome, Outcome::Blocked);
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(beneathClicks, 0);
}

TEST_F(FadingScreens, a_screen_fading_out_stops_taps_at_once_but_keeps_blocking)
{
    Condition(0.6f, false, true);
    TapResult own = UiInput::Tap(run.Scene(), CentreOf(overButton));
    EXPECT_EQ(own.outcome, Outcome::Blocked);
    // A blocked tap still names the button it hit, so a caller can tell a refusing control from
    // bare background.
    EXPECT_EQ(own.button, &overButton) << "the tap reached the button, which refused it";
    EXPECT_EQ(UiInput::Tap(run.Scene(), CentreOf(beneathButton)).outcome, Outcome::Blocked);
    EXPECT_EQ(beneathClicks + overClicks, 0);
}

TEST_F(UiTest, later_siblings_and_children_are_in_front)
{
    auto& screen = Screen("Screen", 1.0f, true, true);
    int back = 0, front = 0, child = 0;
    auto& backButton = CountingButton(screen.Object(), "Back", {0.5f, 0.5f}, back);
    CountingButton(screen.Object(), "Front", {0.5f, 0.5f}, front);
    TapResult result = UiInput::Tap(run.Scene(), CentreOf(backButton));
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(result.target->Name(), "Front");

    // A child drawn over its parent button takes the tap for itself when it is a button too.
    auto& parent = *screen.Object().Child("Front");
    // The press goes to the innermost button and stops there, so Front stays at one click although
    // it contains Inner.
    CountingButton(parent, "Inner", {0.5f, 0.5f}, child).Object();
    UiInput::Tap(run.Scene(), CentreOf(backButton));
    EXPECT_EQ(child, 1);
    EXPECT_EQ(front, 1);
}

TEST_F(UiTest, images_inside_a_button_press_it_and_labels_never_stand_in_the_way)
{
    auto& screen = Screen("Screen", 1.0f, true, true);
    int clicks = 0;
    auto& button = CountingButton(screen.Object(), "Answer", {0.5f, 0.5f}, clicks);
    // The image has no button of its own, so the press goes up to the one that holds it: the
    // target is Icon, while the click is counted for Answer.
    Stretched(button.Object(), "Icon").Object().AddComponent<engine::Image>();
    TapResult viaImage = UiInput::Tap(run.Scene(), CentreOf(button));
    EXPECT_EQ(viaImage.outcome, Outcome::Clicked);
    EXPECT_EQ(viaImage.target->Name(), "Icon");
    EXPECT_EQ(clicks, 1);

    // A label drawn over the button, outside it in the tree.
    auto& caption = Placed(screen.Object(), "Caption", {0.5f, 0.5f}, {400.0f, 400.0f});
    caption.Object().AddComponent<engine::Label>()->SetText("Tap me");
    EXPECT_EQ(UiInput::Tap(run.Scene(), CentreOf(button)).outcome, Outcome::Clicked);
    // Once the caption catches taps it is what gets hit, and with no button above it in the tree
    // the tap ends there. The count stays at the two clicks made before.
    Get<engine::Label>(caption.Object()).SetCatchesTaps(true);
    EXPECT_EQ(UiInput::Tap(run.Scene(), CentreOf(button)).outcome, Outcome::Blocked);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, hidden_objects_are_neither_tapped_nor_drawn)
{
    auto& screen = Screen("Screen", 1.0f, true, false);
    int clicks = 0;
    auto& button = CountingButton(screen.Object(), "Buy", {0.5f, 0.5f}, clicks);
    // Taken while the button is still active, so the later tap aims at the place where it was. The
    // screen's group is set not to block; otherwise the tap would be Blocked rather than Missed.
    engine::Vector2 centre = CentreOf(button);
    button.Object().SetActive(false);
    EXPECT_EQ(UiInput::Tap(run.Scene(), centre).outcome, Outcome::Missed);
    EXPECT_EQ(clicks, 0);
    int visited = 0;
    engine::UiTree::Walk(
        canvas, [&](const engine::UiTree::Node& node) { visited += node.object == &button.Object(); });
    EXPECT_EQ(visited, 0);
}

TEST_F(UiTest, a_tap_that_reaches_nothing_is_reported_as_missed)
{
    TapResult result = UiInput::Tap(run.Scene(), {10.0f, 10.0f});
    EXPECT_EQ(result.outcome, Outcome::Missed);
    EXPECT_EQ(result.target, nullptr);
}

TEST_F(UiTest, a_canvas_with_a_higher_sort_order_is_in_front)
{
    auto& overlay = engine::Canvas::Create(run.Scene(), "Overlay");
    int under = 0, above = 0;
    auto& underButton = CountingButton(canvas.Object(), "Under", {0.5f, 0.5f}, under);
    CountingButton(overlay.Object(), "Above", {0.5f, 0.5f}, above);
    // With the sort orders they were created with, the canvas made later is in front; raising the
    // first one to 1 reverses that for the second tap.
    UiInput::Tap(run.Scene(), CentreOf(underButton));
    EXPECT_EQ(above, 1);
    canvas.SetSortOrder(1);
    UiInput::Tap(run.Scene(), CentreOf(underButton));
    EXPECT_EQ(under, 1);
}

// Canvases are roots of their own trees wherever they sit; one inside another is part of the
// outer tree (drawn and tapped in its place there, whatever its sort order), and a disabled
// canvas takes its inner canvases with it.
TEST_F(UiTest, a_canvas_below_a_plain_object_counts_and_one_inside_another_belongs_to_it)
{
    auto& holder = run.Scene().CreateObject("Holder");
    auto& held = engine::Canvas::Create(run.Scene(), "Held");
    held.Object().SetParent(&holder);
    held.SetSortOrder(2);
    auto& inner = engine::Canvas::Create(run.Scene(), "Inner");
    inner.Object().SetParent(&canvas.Object());
    inner.SetSortOrder(5);
    // Listed from back to front. Inner is absent because it belongs to canvas, and its sort order
    // of 5 does not lift it over held with 2, as the first tap below shows.
    EXPECT_EQ(engine::UiTree::Canvases(run.Scene()), (std::vector<engine::Canvas*>{&canvas, &held}));

    int front = 0, nested = 0;
    auto& nestedButton = CountingButton(inner.Object(), "Nested", {0.5f, 0.5f}, nested);
    CountingButton(held.Object(), "Front", {0.5f, 0.5f}, front);
    UiInput::Tap(run.Scene(), CentreOf(nestedButton));
    EXPECT_EQ(front, 1) << "the held canvas is in front of the whole outer tree";
    held.SetEnabled(false);
    UiInput::Tap(run.Scene(), CentreOf(nestedButton));
    EXPECT_EQ(nested, 1);
    canvas.SetEnabled(false);
    // The list is empty because held was disabled above as well, and inner does not become a root
    // when its outer canvas goes.
    EXPECT_EQ(engine::UiTree::Canvases(run.Scene()), (std::vector<engine::Canvas*>{}));
}

TEST_F(UiTest, a_hit_test_says_where_a_tap_would_go_without_pressing)
{
    int clicks = 0;
    auto& button = CountingButton(canvas.Object(), "B", {0.5f, 0.5f}, clicks);
    // Clicked means here that a tap would click; the counter shows that nothing was pressed.
    EXPECT_EQ(UiInput::HitTest(run.Scene(), CentreOf(button)).outcome, Outcome::Clicked);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, group_alpha_multiplies_down_the_tree_and_the_walk_reports_it_in_drawing_order)
{
    auto& screen = Screen("Screen", 0.5f, true, true);
    auto& panel = Stretched(screen.Object(), "Panel");
    auto* panelGroup = panel.Object().AddComponent<engine::CanvasGroup>();
    panelGroup->SetAlpha(0.5f);
    panelGroup->SetInteractable(false);
    auto& text = Placed(panel.Object(), "Text", {0.5f, 0.5f}, {10.0f, 10.0f});
    text.Object().AddComponent<engine::Label>();

    // Alphas multiply: 0.5 of Screen times 0.5 of Panel is 0.25. Interactability also works
    // downwards only, so Panel's false reaches Text but not Screen above it.
    EXPECT_FLOAT_EQ(engine::CanvasGroup::AlphaInHierarchy(text.Object()), 0.25f);
    EXPECT_FALSE(engine::CanvasGroup::InteractableInHierarchy(text.Object()));
    EXPECT_TRUE(engine::CanvasGroup::InteractableInHierarchy(screen.Object()));
    EXPECT_TRUE(engine::CanvasGroup::BlocksInputInHierarchy(text.Object()));

    std::vector<std::string> order;
    std::map<std::string, engine::UiTree::Node> nodes;
    engine::UiTree::Walk(canvas, [&](const engine::UiTree::Node& node) {
        order.push_back(node.object->Name());
        // Keyed by name, so the names in this tree must differ or a later node would replace an
        // earlier one.
        nodes[node.object->Name()] = node;
    });
    EXPECT_EQ(order, (std::vector<std::string>{"Canvas", "Screen", "Panel", "Text"}));
    EXPECT_FLOAT_EQ(nodes["Text"].alpha, 0.25f);
    EXPECT_FALSE(nodes["Text"].interactable);
    EXPECT_TRUE(nodes["Screen"].interactable);
    EXPECT_NE(nodes["Text"].parts.label, nullptr);
    EXPECT_FLOAT_EQ(nodes["Text"].screenRect.Center().x, 540.0f);

    panelGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(engine::CanvasGroup::AlphaInHierarchy(text.Object()), 0.5f)
        << "a disabled group has no effect";
}

} // namespace
} // namespace ui_tests
