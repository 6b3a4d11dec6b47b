#pragma once

#include "engine/ui/TapResult.h"
#include "engine/ui/Vector2.h"

namespace engine {

class Scene;

// The single way taps enter the UI; the app (mouse, touch, keyboard shortcuts) and the
// automation driver both come through here. Points are screen points: pixels from the display's
// lower-left corner.
//
// A tap lays out the canvases, then looks for the front-most element under the point: canvases
// from front to back, and in each the tree from front to back (children before their parent,
// later siblings before earlier ones), exactly the reverse of drawing. Elements that catch taps
// are buttons, images that catch taps, labels that catch taps, and canvas groups that block
// input. A group that does not block hides its whole subtree from taps; a scroll view hides what
// lies outside its viewport; inactive objects are skipped. The element found sends the tap to
// the nearest button on it or above it: if that button is interactable in the hierarchy it is
// pressed; otherwise, or with no button, the tap is swallowed there.
class UiInput
{
public:
    // Whether the canvases still need laying out before a point can be looked up. A caller that
    // has just laid them out itself (to read where an element is) says so, and the layout is not
    // done twice.
    enum class Layout
    {
        Stale,
        Current,
    };

    // Lays out every canvas of the scene.
    static void LayOut(Scene& scene);
    // Taps the current engine's scene.
    static TapResult Tap(Vector2 screenPoint);
    static TapResult Tap(Scene& scene, Vector2 screenPoint, Layout layout = Layout::Stale);
    // Where a tap would go, without pressing anything.
    static TapResult HitTest(Scene& scene, Vector2 screenPoint, Layout layout = Layout::Stale);
    // A scroll wheel (or a drag) over the point: scrolls the front-most scroll view whose viewport
    // holds the point, unless something in front of it catches taps there; between its rows as
    // much as over them. The distance is in canvas units (positive towards the top). Returns
    // whether one scrolled.
    static bool Scroll(Scene& scene, Vector2 screenPoint, float distance);
};

} // namespace engine
