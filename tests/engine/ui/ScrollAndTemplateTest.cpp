/*
 * Checks a scrolling list filled with copies of an inactive row template: how copied components
 * find their own parts, how rows stack and scroll, and which object gets a tap or the wheel. The
 * fixture builds a viewport with a scroll view, a content rectangle with a vertical layout, a
 * scroll bar with its handle, and the template. Fill adds rows under the content, and a test then
 * sets the scroll value and lays out the canvas before it reads positions or sends input. Scroll
 * value 1 is the top of the list and 0 its end.
 */
#include "UiFixture.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CloneRedirect.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/VerticalLayout.h"

namespace ui_tests {
namespace {

// A row component as a screen would write one: it refers to its own label and button.
class Row : public engine::Component
{
public:
    // Clone copies the pointers as they are, and AfterClone then redirects those that point into
    // the template.
    engine::Label* title = nullptr;
    engine::Button* button = nullptr;
    engine::Label* outside = nullptr; // something that is not part of the template
    int clicks = 0;
    // Belongs to this one row and is not taken over by Clone, so a copy makes its own connection
    // in Wire.
    engine::Connection click;

    // The handler captures this row, so it has to be connected on the copy itself, after the
    // button pointer has been redirected. Without a button nothing is connected.
    void Wire()
    {
        if (button)
            click = button->OnClick().Connect([this] { ++clicks; });
    }
    // The result still refers to the parts of the original and is not wired yet. The click count
    // starts at 0 again.
    std::unique_ptr<engine::Component> Clone() const override
    {
        auto copy = std::make_unique<Row>();
        copy->title = title;
        copy->button = button;
        copy->outside = outside;
        return copy;
    }
    // Each pointer into the original tree is exchanged for its counterpart in the copy, while one
    // that leads out of the tree comes back unchanged. Wiring comes last, since it would otherwise
    // connect to the template's button.
    void AfterClone(const engine::SceneObject& originalRoot, engine::SceneObject& copyRoot) override
    {
        title = engine::CloneRedirect::Find(title, originalRoot, copyRoot);
        button = engine::CloneRedirect::Find(button, originalRoot, copyRoot);
        outside = engine::CloneRedirect::Find(outside, originalRoot, copyRoot);
        Wire();
    }
};

class ListTest : public UiTest
{
protected:
    // Members are initialised in the order of their declaration, and later ones use earlier ones:
    // the view needs the viewport, and the handle needs the bar.
    engine::LayoutRect& viewport = Placed(canvas.Object(), "Viewport", {0.5f, 0.5f}, {800.0f, 1000.0f});
    engine::ScrollView& view = *viewport.Object().AddComponent<engine::ScrollView>();
    engine::LayoutRect& content = engine::LayoutRect::Create(viewport.Object(), "Content");
    engine::LayoutRect& bar = Placed(canvas.Object(), "Scrollbar", {1.0f, 0.5f}, {20.0f, 1000.0f});
    engine::ScrollBar& scroll = *bar.Object().AddComponent<engine::ScrollBar>();
    engine::LayoutRect& handle = Stretched(bar.Object(), "Handle");
    engine::Label& elsewhere = *canvas.Object().CreateChild("Elsewhere").AddComponent<engine::Label>();
    // Declared after the outside label, because MakeTemplate takes that label's address.
    engine::SceneObject& rowTemplate = MakeTemplate();

    void SetUp() override
    {
        // Anchored to the viewport's top edge over its full width, with no height of its own. The
        // layout supplies the height, and the top pivot makes the content grow downwards.
        content.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        content.SetPivot({0.5f, 1.0f});
        content.SetSizeDelta({0.0f, 0.0f});
        content.Object().AddComponent<engine::VerticalLayout>()->SetSpacing(0.0f);
        view.SetContent(&content);
        view.SetScrollBar(&scroll);
        scroll.SetHandle(&handle);
    }

    engine::SceneObject& MakeTemplate()
    {
        auto& root = Placed(canvas.Object(), "ItemPrefab", {0.5f, 0.5f}, {800.0f, 200.0f});
        root.Object().SetActive(false); // the template itself is never shown
        auto* button = root.Object().AddComponent<engine::Button>();
        auto& titleRect = Stretched(root.Object(), "Title");
        auto* title = titleRect.Object().AddComponent<engine::Label>();
        Stretched(root.Object(), "Icon").Object().AddComponent<engine::Image>()->SetPicture("Icons/Pack");
        // The template's row gets its references but is not wired, so its button has no click
        // handler.
        auto* row = root.Object().AddComponent<Row>();
        row->title = title;
        row->button = button;
        row->outside = &elsewhere;
        return root.Object();
    }

    // Appends rows with the titles "Pack 1", "Pack 2" and so on. The returned pointers do not own
    // the rows, which belong to the scene objects under the content.
    std::vector<Row*> Fill(int count)
    {
        std::vector<Row*> rows;
        for (int i = 0; i < count; ++i) {
            auto& copy = run.Scene().Instantiate(rowTemplate, &content.Object(), "Item");
            // The template is inactive, so each copy is switched on before use.
            copy.SetActive(true);
            auto* row = &Get<Row>(copy);
            // The title already points to the copy's own label here, otherwise every row would
            // write into the template.
            row->title->SetText("Pack " + std::to_string(i + 1));
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(ListTest, copies_of_a_row_template_refer_to_their_own_parts)
{
    auto rows = Fill(2);
    ASSERT_EQ(rows.size(), 2u);
    for (Row* row : rows) {
        EXPECT_EQ(&row->title->Object(), row->Object().Child("Title"));
        EXPECT_EQ(row->button, &Get<engine::Button>(row->Object()));
        EXPECT_EQ(row->outside, &elsewhere) << "references out of the template are kept";
        EXPECT_EQ(Get<engine::Image>(row->Object().Child("Icon")).Picture(), "Icons/Pack");
    }
    EXPECT_EQ(rows[0]->title->Text(), "Pack 1");
    EXPECT_EQ(rows[1]->title->Text(), "Pack 2");
    EXPECT_EQ(Get<Row>(rowTemplate).title->Text(), "") << "the template is untouched";
    EXPECT_EQ(Get<engine::Button>(rowTemplate).ClickHandlerCount(), 0u);

    // The rows need their final positions before the tap point is taken from the second one.
    canvas.Layout();
    engine::UiInput::Tap(run.Scene(), Get<engine::LayoutRect>(rows[1]->Object()).ScreenRect().Center());
    EXPECT_EQ(rows[1]->clicks, 1) << "a copy's button is wired to the copy";
    EXPECT_EQ(rows[0]->clicks, 0);
}

TEST_F(ListTest, rows_stack_from_the_top_and_scroll_value_one_shows_the_top)
{
    auto rows = Fill(10); // 2000 units of rows in a 1000-unit viewport
    scroll.SetValue(1.0f);
    canvas.Layout();
    EXPECT_FLOAT_EQ(content.Size().y, 2000.0f);
    // Looks the rectangle up anew on each call, because the rows move with every change of the
    // scroll value.
    auto rowRect = [&](int i) {
        return Get<engine::LayoutRect>(rows[static_cast<size_t>(i)]->Object()).CanvasRect();
    };
    EXPECT_FLOAT_EQ(rowRect(0).Top(), viewport.CanvasRect().Top()) << "the first row at the top";
    EXPECT_FLOAT_EQ(rowRect(1).Top(), rowRect(0).Bottom()) << "rows appended below in order";
    EXPECT_FLOAT_EQ(rowRect(0).width, 800.0f);
    // The handle shows the visible share, 1000 of 2000 units.
    EXPECT_FLOAT_EQ(scroll.HandleSize(), 0.5f);
    EXPECT_FLOAT_EQ(handle.AnchorMax().y, 1.0f) << "the handle at the top";

    scroll.SetValue(0.0f);
    canvas.Layout();
    EXPECT_FLOAT_EQ(view.VerticalPosition(), 0.0f);
    EXPECT_FLOAT_EQ(rowRect(9).Bottom(), viewport.CanvasRect().Bottom()) << "value 0 shows the last row";
    EXPECT_FLOAT_EQ(handle.AnchorMin().y, 0.0f);

    // There are 2000 - 1000 = 1000 units to scroll, so 500 units up from the end lead to the value
    // 0.5.
    EXPECT_TRUE(engine::UiInput::Scroll(
        run.Scene(), Get<engine::LayoutRect>(rows[9]->Object()).ScreenRect().Center(), 500.0f));
    EXPECT_FLOAT_EQ(scroll.Value(), 0.5f) << "the bar follows the view";
}

TEST_F(ListTest, rows_scrolled_out_of_the_viewport_cannot_be_tapped)
{
    int behind = 0;
    auto& background = CountingButton(canvas.Object(), "Background", {0.5f, 0.5f}, behind);
    Get<engine::LayoutRect>(background.Object()).SetSizeDelta({1080.0f, 1920.0f});
    background.Object().SetSiblingIndex(0); // drawn first, behind the list
    auto rows = Fill(10);
    scroll.SetValue(1.0f);
    canvas.Layout();
    // Row 6 lies just below the viewport, still on the display, over the background.
    engine::Rect hidden = Get<engine::LayoutRect>(rows[5]->Object()).ScreenRect();
    // The viewport spans y from 460 to 1460, so with rows of 200 the sixth reaches from 460 down
    // to 260. These two checks make sure that the tap point lies outside the viewport yet on the
    // display, since the test would prove nothing otherwise.
    ASSERT_LT(hidden.Top(), viewport.ScreenRect().Bottom() + 0.5f);
    ASSERT_GT(hidden.Bottom(), 0.0f);
    // The hidden row is in front of the background in drawing order, so the tap gets through only
    // because the viewport cuts the row off for input as well.
    auto result = engine::UiInput::Tap(run.Scene(), hidden.Center());
    EXPECT_EQ(result.outcome, engine::TapResult::Outcome::Clicked);
    EXPECT_EQ(result.target, &background.Object());
    EXPECT_EQ(rows[5]->clicks, 0);
    EXPECT_EQ(behind, 1);
    // A row inside the viewport is in front of the background.
    engine::UiInput::Tap(run.Scene(), Get<engine::LayoutRect>(rows[4]->Object()).ScreenRect().Center());
    EXPECT_EQ(rows[4]->clicks, 1);
}

TEST_F(ListTest, the_wheel_scrolls_the_list_wherever_it_is_over_the_viewport)
{
    // The spacing leaves strips of 60 units that no row covers. The first row ends at 1260 and the
    // second starts at 1200, so the gap is probed at 1230.
    content.Object().GetComponent<engine::VerticalLayout>()->SetSpacing(60.0f);
    auto rows = Fill(10);
    scroll.SetValue(1.0f);
    canvas.Layout();
    const engine::Rect first = Get<engine::LayoutRect>(rows[0]->Object()).ScreenRect();
    const engine::Rect second = Get<engine::LayoutRect>(rows[1]->Object()).ScreenRect();
    struct Case
    {
        const char* where;
        engine::Vector2 point;
    };
    const Case cases[] = {
        {"over a row", first.Center()},
        {"over the gap between two rows", {first.Center().x, (first.Bottom() + second.Top()) / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The previous case has moved the list, so each one starts from the top again.
        scroll.SetValue(1.0f);
        EXPECT_TRUE(engine::UiInput::Scroll(run.Scene(), c.point, -300.0f));
        // A negative amount moves towards the end of the list, which lowers the value.
        EXPECT_LT(scroll.Value(), 1.0f);
    }
}

TEST_F(ListTest, the_wheel_leaves_a_list_alone_when_something_covers_it_or_it_is_elsewhere)
{
    content.Object().GetComponent<engine::VerticalLayout>()->SetSpacing(60.0f);
    auto rows = Fill(10);
    scroll.SetValue(1.0f);
    canvas.Layout();
    const engine::Rect first = Get<engine::LayoutRect>(rows[0]->Object()).ScreenRect();
    const engine::Rect second = Get<engine::LayoutRect>(rows[1]->Object()).ScreenRect();
    const engine::Vector2 gap{first.Center().x, (first.Bottom() + second.Top()) / 2};
    // The viewport ends at x = 940, so the point at 1040 is still on the display and misses only
    // the list.
    EXPECT_FALSE(
        engine::UiInput::Scroll(run.Scene(), {viewport.ScreenRect().Max().x + 100.0f, gap.y}, -300.0f))
        << "outside the viewport";

    // A dialogue in front of the list catches the wheel, gap or not.
    auto& cover = Placed(canvas.Object(), "Cover", {0.5f, 0.5f}, {1080.0f, 1920.0f});
    cover.Object().AddComponent<engine::CanvasGroup>()->SetBlocksInput(true);
    canvas.Layout();
    EXPECT_FALSE(engine::UiInput::Scroll(run.Scene(), gap, -300.0f));
    EXPECT_FALSE(engine::UiInput::Scroll(run.Scene(), first.Center(), -300.0f));
    // The rejected wheel events must leave the value untouched as well as return false.
    EXPECT_FLOAT_EQ(scroll.Value(), 1.0f);
}

TEST_F(ListTest, content_shorter_than_the_viewport_stays_at_the_top)
{
    auto rows = Fill(2);
    // Two rows take 400 of the 1000 units, so there is nothing to scroll. Even the value for the
    // end of the list must keep the first row at the top, and the handle fills the bar.
    scroll.SetValue(0.0f);
    canvas.Layout();
    EXPECT_FLOAT_EQ(Get<engine::LayoutRect>(rows[0]->Object()).CanvasRect().Top(),
                    viewport.CanvasRect().Top());
    EXPECT_FLOAT_EQ(scroll.HandleSize(), 1.0f);
}

TEST_F(ListTest, destroying_the_rows_empties_the_list)
{
    Fill(3);
    for (const auto& child : content.Object().Children())
        child->Destroy();
    // The child list is checked only after the run has made a step, and the content height only
    // after a new layout, which brings it back to 0.
    run.Step(0.01);
    EXPECT_TRUE(content.Object().Children().empty());
    canvas.Layout();
    EXPECT_FLOAT_EQ(content.Size().y, 0.0f);
}

} // namespace
} // namespace ui_tests
