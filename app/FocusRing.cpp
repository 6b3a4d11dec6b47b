/*
 * Moves a frame between the buttons that a tap could press right now, and taps the framed one on
 * request. The focus is stored as an object path, not a pointer, and looked up again at each use,
 * so a destroyed button is never touched. Move chooses among the buttons that Controls lists, then
 * Update places the frame. Build has to run first for a frame to show; without it the focus still
 * moves.
 */
#include "app/FocusRing.h"

#include "app/FindByPath.h"
#include "app/Palette.h"
#include "app/UiKit.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiTree.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr float RingWidth = 8.0f;
constexpr float RingGap = 6.0f;

// Brings all rectangles up to date; the hit tests and the ring's placement read them.
void LayOut(engine::Scene& scene)
{
    for (engine::Canvas* canvas : engine::UiTree::Canvases(scene))
        engine::UiTree::Layout(*canvas);
}

// The search starts at the parent and returns the nearest scroll view, or null when the object is
// not in one.
engine::ScrollView* ScrollViewAbove(engine::SceneObject& object)
{
    for (engine::SceneObject* o = object.Parent(); o; o = o->Parent())
        if (auto* view = o->GetComponent<engine::ScrollView>())
            return view;
    return nullptr;
}

} // namespace

// Each bar is stretched along one edge of the ring, so Update only has to move the ring's corners.
// It stays hidden until Update finds a focus to show.
void FocusRing::Build(engine::SceneObject& canvasRoot)
{
    engine::LayoutRect& ring =
        ui::Box(canvasRoot, "FocusRing", {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    const float w = RingWidth;
    ui::Fill(ui::Stretch(ring.Object(), "Top", {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, -w}, {0.0f, 0.0f}),
             Palette::Cream);
    ui::Fill(ui::Stretch(ring.Object(), "Bottom", {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, w}),
             Palette::Cream);
    ui::Fill(ui::Stretch(ring.Object(), "Left", {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {w, 0.0f}),
             Palette::Cream);
    ui::Fill(ui::Stretch(ring.Object(), "Right", {1.0f, 0.0f}, {1.0f, 1.0f}, {-w, 0.0f}, {0.0f, 0.0f}),
             Palette::Cream);
    ring.Object().SetActive(false);
    m_Ring = &ring;
}

// A button counts only if a tap at its centre reaches that same button, so one covered there by
// something else is left out.
bool FocusRing::Pressable(engine::Scene& scene, engine::Button& button) const
{
    auto* rect = button.Object().GetComponent<engine::LayoutRect>();
    if (!rect || !button.Object().ActiveInHierarchy())
        return false;
    engine::TapResult probe = engine::UiInput::HitTest(scene, rect->ScreenRect().Center());
    return probe.Clicked() && probe.button == &button;
}

std::vector<engine::Button*> FocusRing::Controls(engine::Scene& scene) const
{
    LayOut(scene);
    struct Found
    {
        engine::Button* button;
        engine::Vector2 centre;
    };
    std::vector<Found> found;
    for (engine::Canvas* canvas : engine::UiTree::Canvases(scene))
        engine::UiTree::Walk(*canvas, [&](const engine::UiTree::Node& node) {
            if (node.parts.button && node.alpha > 0.01f && Pressable(scene, *node.parts.button))
                found.push_back({node.parts.button, node.screenRect.Center()});
        });
    // Reading order: rows from the top (screen y grows upwards), then left to right.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (std::abs(a.centre.y - b.centre.y) > 8.0f)
            return a.centre.y > b.centre.y;
        return a.centre.x < b.centre.x;
    });
    std::vector<engine::Button*> buttons;
    for (const Found& f : found)
        buttons.push_back(f.button);
    return buttons;
}

// The reason for a failed lookup is dropped: a path that is missing or ambiguous simply means no
// focus.
engine::SceneObject* FocusRing::Focused(engine::Scene& scene) const
{
    if (m_Focused.empty())
        return nullptr;
    std::string error;
    return FindByPath(scene, m_Focused, error);
}

// The sign of `step` gives the direction. False means there was nothing to focus, and the old
// focus is cleared.
bool FocusRing::Move(engine::Scene& scene, int step)
{
    std::vector<engine::Button*> controls = Controls(scene);
    if (controls.empty()) {
        Clear();
        return false;
    }
    engine::SceneObject* focused = Focused(scene);
    auto at = std::find_if(controls.begin(), controls.end(),
                           [&](engine::Button* b) { return focused && &b->Object() == focused; });
    // With no focus, or one that cannot be pressed now, a forward step starts at the first control
    // and a backward step at the last.
    if (at == controls.end()) {
        m_Focused = (step >= 0 ? controls.front() : controls.back())->Object().Path();
        Update(scene);
        return true;
    }
    const long index = static_cast<long>(at - controls.begin()) + step;
    if (index < 0 || index >= static_cast<long>(controls.size())) {
        // At the edge of a scrolled list: scroll it on and take the row that came into view.
        if (engine::ScrollView* view = ScrollViewAbove(*focused)) {
            auto* rect = focused->GetComponent<engine::LayoutRect>();
            // One row's height is scrolled, negative for a forward step; 200 stands in when there
            // is no rectangle.
            const float distance = (rect ? rect->CanvasRect().height : 200.0f) * (step > 0 ? -1.0f : 1.0f);
            const float before = view->VerticalPosition();
            view->ScrollBy(distance);
            // An unchanged position means the list is already at its end, and the focus wraps
            // instead.
            if (view->VerticalPosition() != before) {
                // Scrolling changes which buttons can be pressed, so the list is collected anew
                // and the focused button's place in it looked up again.
                std::vector<engine::Button*> after = Controls(scene);
                auto again = std::find_if(after.begin(), after.end(),
                                          [&](engine::Button* b) { return &b->Object() == focused; });
                if (again != after.end()) {
                    const long next = static_cast<long>(again - after.begin()) + step;
                    if (next >= 0 && next < static_cast<long>(after.size())) {
                        m_Focused = after[static_cast<size_t>(next)]->Object().Path();
                        Update(scene);
                        return true;
                    }
                }
            }
        }
        // Elsewhere the focus wraps round.
        m_Focused = controls[static_cast<size_t>((index + static_cast<long>(controls.size())) %
                                                 static_cast<long>(controls.size()))]
                        ->Object()
                        .Path();
    } else {
        m_Focused = controls[static_cast<size_t>(index)]->Object().Path();
    }
    Update(scene);
    return true;
}

bool FocusRing::Activate(engine::Scene& scene)
{
    engine::SceneObject* focused = Focused(scene);
    auto* button = focused ? focused->GetComponent<engine::Button>() : nullptr;
    if (!button)
        return false;
    // The layout is refreshed before the check, so a button that has moved is tested and tapped
    // where it is now.
    LayOut(scene);
    if (!Pressable(scene, *button))
        return false;
    // Not null here, since Pressable refuses a button without a layout rectangle.
    auto* rect = focused->GetComponent<engine::LayoutRect>();
    return engine::UiInput::Tap(scene, rect->ScreenRect().Center()).Clicked();
}

void FocusRing::Clear()
{
    m_Focused.clear();
    if (m_Ring)
        m_Ring->Object().SetActive(false);
}

// Places the ring round the focused button as it is now. A focus that no longer leads to a button
// with a rectangle is forgotten, while one that merely cannot be pressed only hides the ring.
void FocusRing::Update(engine::Scene& scene)
{
    if (!m_Ring)
        return;
    engine::SceneObject* focused = Focused(scene);
    auto* button = focused ? focused->GetComponent<engine::Button>() : nullptr;
    auto* rect = focused ? focused->GetComponent<engine::LayoutRect>() : nullptr;
    if (!button || !rect) {
        Clear();
        return;
    }
    LayOut(scene);
    if (!Pressable(scene, *button)) {
        // Hidden while its screen fades or something covers it; kept for when it comes back.
        m_Ring->Object().SetActive(false);
        return;
    }
    const engine::Rect r = rect->CanvasRect();
    // 6 + 8 = 14 on each side: a button from (100, 200) to (300, 260) gets a ring from (86, 186)
    // to (314, 274), which leaves a gap of 6 inside the bars.
    const float pad = RingGap + RingWidth;
    m_Ring->SetOffsetMin({r.Min().x - pad, r.Min().y - pad});
    m_Ring->SetOffsetMax({r.Max().x + pad, r.Max().y + pad});
    m_Ring->Object().SetActive(true);
    // Makes the ring the last of its siblings. The count includes the ring itself, so among 5
    // children it takes index 4.
    m_Ring->Object().SetSiblingIndex(static_cast<int>(m_Ring->Object().Parent()->Children().size()) - 1);
}

} // namespace app
