#pragma once

#include "engine/ui/Rect.h"
#include "engine/ui/UiParts.h"

#include <functional>
#include <vector>

namespace engine {

class Canvas;
class Scene;
class SceneObject;

// Walks over UI trees. Drawing order is the tree order: a parent before its children, children
// in sibling order, so what comes later is drawn over what came before. Inactive objects and
// everything below them are skipped. An object without a layout rectangle is no element itself,
// but its children are placed in the nearest rectangle above and its canvas group still counts.
class UiTree
{
public:
    // One element as the walk meets it, with everything inherited from above resolved.
    struct Node
    {
        SceneObject* object = nullptr;
        UiParts parts;
        Rect canvasRect;          // canvas units
        Rect screenRect;          // pixels
        float alpha = 1.0f;       // product of the canvas groups down to here
        bool interactable = true; // no group above (or on it) is switched off
        bool blocksInput = true;  // no group above (or on it) lets taps through
        bool clipped = false;     // inside a scroll view: draw only within clipRect
        Rect clipRect;            // pixels
        int depth = 0;            // 0 for the canvas object
    };
    using Visitor = std::function<void(const Node&)>;

    // Applies vertical layouts (children before parents, so nested lists know their heights)
    // and then scroll views, below `canvas`.
    static void Layout(Canvas& canvas);
    // Visits every element below `canvas` in drawing order.
    static void Walk(Canvas& canvas, const Visitor& visit);
    // The live, enabled root canvases of the scene, back to front: by sort order, then scene order.
    static std::vector<Canvas*> Canvases(const Scene& scene);
};

} // namespace engine
