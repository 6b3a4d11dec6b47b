/*
 * Finds a scene's root canvases and runs two recursive passes over a canvas's tree. Layout works
 * from the leaves up and writes rectangles; Walk works from the root down, reads them, and passes
 * each Node to the children as their inherited state. Layout therefore has to run first if the
 * visitor is to see current positions.
 */
#include "engine/ui/UiTree.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayout.h"

#include <algorithm>

namespace engine {

namespace {

void LayoutNode(SceneObject& object)
{
    if (!object.IsAlive() || !object.Active())
        return;
    for (const auto& child : object.Children())
        LayoutNode(*child);
    // The children are done by now, so the heights they fitted are the ones this object's stack
    // adds up. Its own vertical layout may then change its height, which is why the scroll view
    // comes last.
    UiParts parts = UiParts::Of(object);
    if (parts.layout)
        parts.layout->Apply();
    if (parts.scrollView && parts.rect)
        parts.scrollView->Apply();
}

// Shared by the whole recursion. Both pointers refer to objects that live only as long as the Walk
// call.
struct WalkState
{
    const Canvas::Mapping* mapping;
    const UiTree::Visitor* visit;
};

void WalkNode(const WalkState& state, SceneObject& object, const UiTree::Node& parent)
{
    if (!object.IsAlive() || !object.Active())
        return;
    UiTree::Node node;
    node.object = &object;
    node.parts = UiParts::Of(object);
    // Objects without a rectangle count too, so the depths a visitor sees can skip a number.
    node.depth = parent.depth + 1;
    node.alpha = parent.alpha;
    node.interactable = parent.interactable;
    node.blocksInput = parent.blocksInput;
    node.clipped = parent.clipped;
    node.clipRect = parent.clipRect;
    node.canvasRect = node.parts.rect ? node.parts.rect->PlaceIn(parent.canvasRect) : parent.canvasRect;
    // Flags can only turn from true to false on the way down, and alphas multiply: a group at 0.5
    // inside another at 0.5 gives 0.25.
    if (CanvasGroup* group = node.parts.group) {
        node.alpha *= group->Alpha();
        node.interactable = node.interactable && group->Interactable();
        node.blocksInput = node.blocksInput && group->BlocksInput();
    }
    if (node.parts.rect) {
        node.screenRect = state.mapping->ToScreen(node.canvasRect);
        (*state.visit)(node);
        // Set after the visit, so a scroll view is clipped by the views above it but not by
        // itself. Nested viewports intersect: x from 0 to 100 and from 60 to 200 leaves 60 to 100.
        if (node.parts.scrollView) {
            node.clipRect = node.clipped ? node.clipRect.Intersect(node.screenRect) : node.screenRect;
            node.clipped = true;
        }
    }
    for (const auto& child : object.Children())
        WalkNode(state, *child, node);
}

} // namespace

void UiTree::Layout(Canvas& canvas)
{
    LayoutNode(canvas.Object());
}

void UiTree::Walk(Canvas& canvas, const Visitor& visit)
{
    SceneObject& root = canvas.Object();
    // The root needs the check through its ancestors, which this walk never visits; below it, each
    // object's own flag is enough.
    if (!root.IsAlive() || !root.ActiveInHierarchy())
        return;
    Canvas::Mapping mapping = canvas.CurrentMapping();
    WalkState state{&mapping, &visit};

    Node node;
    node.object = &root;
    node.parts = UiParts::Of(root);
    node.depth = 0;
    node.canvasRect = {0.0f, 0.0f, mapping.size.x, mapping.size.y};
    node.screenRect = mapping.ToScreen(node.canvasRect);
    if (CanvasGroup* group = node.parts.group) {
        node.alpha = group->Alpha();
        node.interactable = group->Interactable();
        node.blocksInput = group->BlocksInput();
    }
    // The canvas object is visited even without a layout rectangle, unlike the objects below it.
    visit(node);
    if (node.parts.scrollView) {
        node.clipped = true;
        node.clipRect = node.screenRect;
    }
    for (const auto& child : root.Children())
        WalkNode(state, *child, node);
}

std::vector<Canvas*> UiTree::Canvases(const Scene& scene)
{
    std::vector<Canvas*> canvases;
    // Scene order, parents first. A canvas below another canvas is part of that one's tree, so
    // the walk does not go below the first canvas it meets on a branch.
    auto visit = [&](auto& self, SceneObject& object) -> void {
        if (!object.IsAlive())
            return;
        bool hasCanvas = false;
        for (const auto& c : object.Components()) {
            UiComponent* ui = c->IsAlive() ? UiComponent::From(c.get()) : nullptr;
            if (!ui || ui->UiKind() != UiComponent::Kind::Canvas)
                continue;
            // Noted before the enabled test, so a disabled canvas also ends the branch and
            // canvases nested under it are not returned.
            hasCanvas = true;
            if (ui->IsActiveAndEnabled())
                canvases.push_back(static_cast<Canvas*>(ui));
        }
        if (hasCanvas)
            return;
        for (const auto& child : object.Children())
            self(self, *child);
    };
    for (const auto& root : scene.Roots())
        visit(visit, *root);
    // Must be stable to keep scene order among equals: A, B, C with orders 1, 0, 1 become B, A, C.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortOrder() < b->SortOrder(); });
    return canvases;
}

} // namespace engine
