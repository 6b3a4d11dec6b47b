/*
 * Checks how rectangles are placed in a canvas and how canvas units, display pixels and camera
 * points map onto each other. The tests build their objects on the fixture's 1080×1920 canvas,
 * change anchors, pivots, offsets or the display size, and read the resulting rectangle back.
 * Canvas and screen coordinates start at the lower left, with y growing upwards. Canvas rectangles
 * are in reference units while screen rectangles and world positions are in display pixels, so the
 * two differ by the scale factor once a test resizes the display.
 */
#include "UiFixture.h"
#include "engine/tween/Timelines.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "engine/ui/CanvasScaler.h"

namespace ui_tests {
namespace {

using engine::LayoutRect;
using engine::Rect;
using engine::Vector2;

// Compares the four parts separately with an absolute tolerance of 0.001. The checks are
// non-fatal, so one call can report several wrong parts, each with the label of its case.
void ExpectRect(const Rect& actual, const Rect& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

TEST_F(UiTest, anchors_pivot_position_and_size_place_a_rectangle_in_its_parent)
{
    // The insets leave 1080 - 200 = 880 units of width and 1920 - 400 = 1520 units of height.
    auto& panel = Stretched(canvas.Object(), "Panel", {100.0f, 200.0f}, {-100.0f, -200.0f});
    ExpectRect(panel.CanvasRect(), {100.0f, 200.0f, 880.0f, 1520.0f}, "stretched with insets");

    auto& badge = Placed(panel.Object(), "Badge", {1.0f, 1.0f}, {80.0f, 40.0f});
    badge.SetPivot({1.0f, 1.0f});
    // The panel's top-right corner is at (980, 1720), so the badge's pivot, its own top-right
    // corner, lands at (970, 1700). Taking off the 80×40 size gives the lower-left corner (890,
    // 1660).
    badge.SetAnchoredPosition({-10.0f, -20.0f});
    ExpectRect(badge.CanvasRect(), {890.0f, 1660.0f, 80.0f, 40.0f}, "pinned to the top-right corner");
    EXPECT_EQ(badge.ParentRect(), &panel);
    EXPECT_EQ(badge.FindCanvas(), &canvas);
}

TEST_F(UiTest, writing_an_offset_keeps_the_opposite_edge_for_any_pivot_and_anchors)
{
    struct Case
    {
        Vector2 anchorMin, anchorMax, pivot;
    };
    // Point anchors, full stretch, stretch along x only and partial stretch, each with another
    // pivot. Offsets are measured from the anchors but the anchored position belongs to the pivot,
    // so an offset setter has to adjust position and size together.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}},
        {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.25f, 0.75f}},
        {{0.2f, 0.1f}, {0.8f, 0.3f}, {1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        auto& rect = LayoutRect::Create(canvas.Object(), "R");
        rect.SetAnchors(c.anchorMin, c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetAnchoredPosition({12.0f, -7.0f});
        rect.SetSizeDelta({150.0f, 90.0f});

        Rect before = rect.CanvasRect();
        Vector2 max = rect.OffsetMax();
        // With centred anchors and pivot, a position of 12 and a width of 150 put the x offsets at
        // -63 and 87. Raising the lower one to -33 must shrink the width to 120 and leave 87 as it
        // was.
        rect.SetOffsetMin(rect.OffsetMin() + Vector2{30.0f, 35.0f});
        Rect after = rect.CanvasRect();
        EXPECT_NEAR(after.Right(), before.Right(), 1e-3f);
        EXPECT_NEAR(after.Top(), before.Top(), 1e-3f);
        EXPECT_NEAR(after.Left(), before.Left() + 30.0f, 1e-3f);
        EXPECT_NEAR(after.Bottom(), before.Bottom() + 35.0f, 1e-3f);
        EXPECT_NEAR(rect.OffsetMax().x, max.x, 1e-3f);
        EXPECT_NEAR(rect.OffsetMax().y, max.y, 1e-3f);

        Vector2 min = rect.OffsetMin();
        // Absolute values this time. In the first case the lower y offset is already -17, so an
        // upper one of -40 makes the height negative, and both offsets must still read back
        // exactly.
        rect.SetOffsetMax({40.0f, -40.0f});
        EXPECT_NEAR(rect.OffsetMin().x, min.x, 1e-3f) << "the lower-left corner stays";
        EXPECT_NEAR(rect.OffsetMin().y, min.y, 1e-3f);
        EXPECT_NEAR(rect.OffsetMax().x, 40.0f, 1e-3f);
        EXPECT_NEAR(rect.OffsetMax().y, -40.0f, 1e-3f);
        EXPECT_NEAR(rect.CanvasRect().Left(), after.Left(), 1e-3f);
        rect.Object().Destroy();
    }
}

TEST_F(UiTest, the_panel_boundary_moves_by_the_offsets_of_both_panels)
{
    // Two panels side by side, meeting in the middle; the boundary slides 40 units by moving the
    // left panel's right edge and the right panel's left edge.
    auto& left = LayoutRect::Create(canvas.Object(), "LeftRect");
    left.SetAnchors({0.0f, 0.0f}, {0.5f, 1.0f});
    left.SetSizeDelta({0.0f, 0.0f});
    auto& right = LayoutRect::Create(canvas.Object(), "RightRect");
    right.SetAnchors({0.5f, 0.0f}, {1.0f, 1.0f});
    right.SetSizeDelta({0.0f, 0.0f});
    // Both edges start at half of 1080, which is 540, and end at 580. Passing back each panel's
    // own y offset leaves its vertical extent alone.
    left.SetOffsetMax({40.0f, left.OffsetMax().y});
    right.SetOffsetMin({40.0f, right.OffsetMin().y});
    EXPECT_FLOAT_EQ(left.CanvasRect().Right(), 580.0f);
    EXPECT_FLOAT_EQ(right.CanvasRect().Left(), 580.0f);
    EXPECT_FLOAT_EQ(left.CanvasRect().Left(), 0.0f);
    EXPECT_FLOAT_EQ(right.CanvasRect().Right(), 1080.0f);
}

TEST_F(UiTest, the_scaler_fits_the_reference_resolution_to_the_display)
{
    auto& display = engine::Display::Of(run.Engine());
    auto& button = Placed(canvas.Object(), "Button", {0.5f, 0.5f}, {200.0f, 100.0f});

    display.SetSize(540, 960); // the default desktop window
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 0.5f);
    // The button's centre is at pixel (270, 480) and its size is halved to 100×50, which gives the
    // corner (220, 455).
    ExpectRect(button.ScreenRect(), {220.0f, 455.0f, 100.0f, 50.0f}, "half size");

    display.SetSize(1200, 1200); // too wide: bars at the sides
    // The smaller ratio wins: 1200 / 1920 = 0.625 against 1200 / 1080 = 1.11. The canvas is then
    // 1080 × 0.625 = 675 pixels wide, and the remaining 525 are split into two bars of 262.5.
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 0.625f);
    ExpectRect(canvas.PixelRect(), {262.5f, 0.0f, 675.0f, 1200.0f}, "letterboxed");
    EXPECT_FLOAT_EQ(canvas.Size().x, 1080.0f);

    auto* scaler = &Get<engine::CanvasScaler>(canvas.Object());
    // The scale stays at 0.625, but the canvas now covers the whole display, so its width becomes
    // 1200 / 0.625 = 1920 units.
    scaler->SetScaleMode(engine::CanvasScaler::Mode::Expand);
    EXPECT_FLOAT_EQ(canvas.Size().x, 1920.0f) << "the canvas grows to fill the width";
    EXPECT_FLOAT_EQ(canvas.Size().y, 1920.0f);
    ExpectRect(canvas.PixelRect(), {0.0f, 0.0f, 1200.0f, 1200.0f}, "filling the display");

    // A trip to the canvas and back must return the same pixel, which holds only if both
    // conversions use the same scale and origin.
    engine::Vector2 p = canvas.ScreenToCanvas({600.0f, 300.0f});
    engine::Vector2 back = canvas.CanvasToScreen(p);
    EXPECT_FLOAT_EQ(back.x, 600.0f);
    EXPECT_FLOAT_EQ(back.y, 300.0f);
}

TEST_F(UiTest, sizes_grow_from_the_pivot)
{
    auto& rect = Placed(canvas.Object(), "R", {0.5f, 0.5f}, {100.0f, 100.0f});
    rect.SetPivot({0.5f, 1.0f});
    // Read after the pivot is set, because the anchored position places the pivot and changing the
    // pivot therefore moves the rectangle.
    float top = rect.CanvasRect().Top();
    rect.SetHeight(300.0f);
    EXPECT_FLOAT_EQ(rect.CanvasRect().height, 300.0f);
    EXPECT_FLOAT_EQ(rect.CanvasRect().Top(), top) << "a top pivot keeps the top edge";
    auto& stretched = Stretched(canvas.Object(), "S", {10.0f, 10.0f}, {-10.0f, -10.0f});
    // The width asked for is the final one, not an addition to the stretched size, which was 1080
    // - 20 = 1060 before.
    stretched.SetWidth(500.0f);
    EXPECT_FLOAT_EQ(stretched.CanvasRect().width, 500.0f);
}

TEST_F(UiTest, world_positions_are_display_pixels_and_move_the_element_by_its_pivot)
{
    engine::Display::Of(run.Engine()).SetSize(540, 960);
    auto& rect = Placed(canvas.Object(), "Floating", {0.5f, 0.5f}, {100.0f, 100.0f});
    engine::Vector3 start = rect.WorldPosition();
    EXPECT_FLOAT_EQ(start.x, 270.0f);
    EXPECT_FLOAT_EQ(start.y, 480.0f);
    rect.SetWorldPosition({start.x, start.y + 25.0f, start.z});
    EXPECT_FLOAT_EQ(rect.AnchoredPosition().y, 50.0f) << "25 pixels are 50 canvas units at half scale";
    EXPECT_FLOAT_EQ(rect.WorldPosition().y, 505.0f);
}

TEST_F(UiTest, the_camera_converts_between_screen_world_and_viewport_points)
{
    auto* camera = run.Scene().CreateObject("Camera").AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(), camera);

    // The banner shift of the layout: a 150-pixel banner on a 1080×1920 display, canvas pivot at
    // its centre, reference height 1920.
    engine::Vector3 world = camera->ScreenToWorldPoint({1080.0f, 150.0f, 10.0f});
    engine::Vector3 viewport = camera->WorldToViewportPoint(world);
    auto* canvasRect = &Get<LayoutRect>(canvas.Object());
    // The viewport height is 150 / 1920, which is 150 canvas units from the bottom and -810 from a
    // pivot at the centre. The next line turns that into 960 - 810 = 150.
    float canvasY = viewport.y * canvas.Size().y - canvas.Size().y * canvasRect->Pivot().y;
    float offsetY = 1920.0f * 0.5f - std::abs(canvasY);
    EXPECT_FLOAT_EQ(world.y, 150.0f) << "a pixel-aligned camera: world units are pixels";
    EXPECT_FLOAT_EQ(viewport.z, 10.0f) << "the depth is kept";
    EXPECT_FLOAT_EQ(offsetY, 150.0f);

    camera->SetPixelAligned(false);
    // Seen from z = -10, a point at depth 10 lies at z = 0, and the middle of the display falls on
    // the camera's x and y.
    camera->SetPosition({0.0f, 0.0f, -10.0f});
    camera->SetOrthographicSize(5.0f);
    engine::Vector3 centre = camera->ScreenToWorldPoint({540.0f, 960.0f, 10.0f});
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-5f);
    // The orthographic size is half the visible height, so the top edge is at 5 and the right edge
    // at 5 × 1080 / 1920 = 2.8125.
    engine::Vector3 corner = camera->ViewportToWorldPoint({1.0f, 1.0f, 0.0f});
    EXPECT_NEAR(corner.y, 5.0f, 1e-5f);
    EXPECT_NEAR(corner.x, 5.0f * 1080.0f / 1920.0f, 1e-5f);
    engine::Vector3 screen = camera->WorldToScreenPoint(camera->ScreenToWorldPoint({100.0f, 200.0f, 3.0f}));
    EXPECT_NEAR(screen.x, 100.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 200.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 3.0f, 1e-5f);
}

TEST_F(UiTest, a_world_position_tween_bobs_a_ui_object_in_pixels)
{
    auto& rect = Placed(canvas.Object(), "Floating", {0.5f, 0.0f}, {100.0f, 100.0f});
    rect.SetAnchoredY(100.0f);
    engine::Vector3 start = rect.WorldPosition();
    // With a linear ease, half of the duration covers half of the distance, so 25 pixels give 12.5
    // after 0.5 seconds.
    engine::Timelines::Of(run.Engine()).SetDefaultEase(engine::Ease::Linear);
    engine::Tween::WorldPosition(rect, {start.x, start.y + 25.0f, 0.0f}, 1.0);
    run.Advance(0.5);
    EXPECT_NEAR(rect.WorldPosition().y, start.y + 12.5f, 1e-3f);
}

} // namespace
} // namespace ui_tests
