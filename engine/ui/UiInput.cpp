/*
 * Turns a screen point into a pressed button or a scrolled view. Find does the shared work for hit
 * testing, tapping and scrolling: it collects the canvases back to front, lays them out when the
 * caller calls them stale, and tries them from last to first until HitCanvas returns an element.
 * HitCanvas converts the point to canvas units, and HitNode computes rectangles on the way down
 * from the parent's. Find then climbs from the element to the nearest button for Tap to press,
 * while Scroll climbs to a scroll view instead.
 */
#include "engine/ui/UiInput.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {

// A group counts by its mere presence: both callers have already returned for one that does not
// block, so a group that gets here is a blocking one.
bool CatchesTaps(const UiParts& parts)
{
    return parts.button || parts.group || (parts.image && parts.image->CatchesTaps()) ||
           (parts.label && parts.label->CatchesTaps());
}

struct Probe
{
    Vector2 point; // canvas units
    // A wheel also stops at a scroll view's viewport, so the gaps between its rows scroll it too.
    bool scrollViewsCatch = false;
};

// Front to back below one object; returns the element that catches the tap, or null.
SceneObject* HitNode(const Probe& probe, SceneObject& object, const Rect& parentRect)
{
    if (!object.IsAlive() || !object.Active())
        return nullptr;
    UiParts parts = UiParts::Of(object);
    if (parts.group && !parts.group->BlocksInput())
        return nullptr;
    Rect rect = parts.rect ? parts.rect->PlaceIn(parentRect) : parentRect;
    // Below a scroll view only what shows through its viewport can be tapped.
    if (!(parts.scrollView && parts.rect && !rect.Contains(probe.point))) {
        const auto& children = object.Children();
        // The test comes before the decrement, so the unsigned index never wraps inside the loop:
        // three children give 2, 1, 0 and an empty list gives no pass.
        for (size_t i = children.size(); i-- > 0;)
            if (SceneObject* hit = HitNode(probe, *children[i], rect))
                return hit;
    }
    // Reached only when no child took the point. A child lying outside its parent's rectangle can
    // still be hit, since only a scroll view cuts its subtree off.
    if (parts.rect && (CatchesTaps(parts) || (probe.scrollViewsCatch && parts.scrollView)) &&
        rect.Contains(probe.point))
        return &object;
    return nullptr;
}

SceneObject* HitCanvas(Canvas& canvas, Vector2 screenPoint, bool scrollViewsCatch)
{
    SceneObject& root = canvas.Object();
    Canvas::Mapping mapping = canvas.CurrentMapping();
    Probe probe{mapping.ToCanvas(screenPoint), scrollViewsCatch};
    UiParts parts = UiParts::Of(root);
    if (parts.group && !parts.group->BlocksInput())
        return nullptr;
    // The root is not placed by its own layout rectangle; it fills the canvas from the origin with
    // the size taken from the mapping.
    Rect rect{0.0f, 0.0f, mapping.size.x, mapping.size.y};
    if (!(parts.scrollView && !rect.Contains(probe.point))) {
        const auto& children = root.Children();
        for (size_t i = children.size(); i-- > 0;)
            if (SceneObject* hit = HitNode(probe, *children[i], rect))
                return hit;
    }
    if (parts.rect && CatchesTaps(parts) && rect.Contains(probe.point))
        return &root;
    return nullptr;
}

TapResult Find(Scene& scene, Vector2 screenPoint, UiInput::Layout layout, bool scrollViewsCatch = false)
{
    TapResult result;
    auto canvases = UiTree::Canvases(scene);
    if (layout == UiInput::Layout::Stale)
        for (Canvas* canvas : canvases)
            canvas->Layout();
    for (size_t i = canvases.size(); i-- > 0;) {
        if (SceneObject* hit = HitCanvas(*canvases[i], screenPoint, scrollViewsCatch)) {
            result.target = hit;
            break;
        }
    }
    if (!result.target)
        return result;
    result.outcome = TapResult::Outcome::Blocked;
    // The climb ends at the first button even if that one is not interactable, so an outer button
    // never receives a tap meant for an inner one.
    for (SceneObject* o = result.target; o; o = o->Parent()) {
        if (Button* button = UiParts::Of(*o).button) {
            result.button = button;
            if (button->IsInteractableInHierarchy())
                result.outcome = TapResult::Outcome::Clicked;
            break;
        }
    }
    return result;
}

} // namespace

void UiInput::LayOut(Scene& scene)
{
    for (Canvas* canvas : UiTree::Canvases(scene))
        canvas->Layout();
}

TapResult UiInput::HitTest(Scene& scene, Vector2 screenPoint, Layout layout)
{
    return Find(scene, screenPoint, layout);
}

TapResult UiInput::Tap(Scene& scene, Vector2 screenPoint, Layout layout)
{
    TapResult result = Find(scene, screenPoint, layout);
    // Clicked only means that a press was due. When Press returns false the outcome becomes
    // Blocked, but the button stays in the result.
    if (result.outcome == TapResult::Outcome::Clicked && !result.button->Press())
        result.outcome = TapResult::Outcome::Blocked;
    return result;
}

TapResult UiInput::Tap(Vector2 screenPoint)
{
    Engine* engine = Engine::Current();
    if (!engine)
        return {};
    return Tap(engine->GetScene(), screenPoint);
}

bool UiInput::Scroll(Scene& scene, Vector2 screenPoint, float distance)
{
    TapResult result = Find(scene, screenPoint, Layout::Stale, true);
    // The target may be the view itself or something in front of it. A button in a row still
    // scrolls its list, because the view is above it in the tree; an overlay with no view above it
    // gives false.
    for (SceneObject* o = result.target; o; o = o->Parent()) {
        if (ScrollView* view = UiParts::Of(*o).scrollView) {
            view->ScrollBy(distance);
            return true;
        }
    }
    return false;
}

} // namespace engine
