/*
 * Turns a scene's UI trees into renderer calls, one frame at a time. Draw settles the background,
 * bar colour and reference size, begins the frame, passes each canvas to DrawCanvas and finishes
 * with the ad overlay. DrawCanvas walks the laid-out tree and flips each element's rectangle into
 * the renderer's coordinates; visible elements are drawn, while invisible ones below a group that
 * asked for preparation go to PrepareNode. One rasterisation budget, passed by reference, is
 * shared by the frame's canvases.
 */
#include "engine/render/SceneDrawer.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/OverdrawCuller.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RoundedCorners.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {

Rgba ToRgba(Color c)
{
    return {c.r, c.g, c.b, c.a};
}

// Splits the single alignment value into its two axes and leaves the rest of the style alone.
// Plain Left and Right mean the middle of that side, not its top.
void Align(TextAlignment alignment, TextStyle& style)
{
    switch (alignment) {
    case TextAlignment::TopLeft:
        style.horizontal = HorizontalAlignment::Left, style.vertical = VerticalAlignment::Top;
        break;
    case TextAlignment::Top:
        style.horizontal = HorizontalAlignment::Center, style.vertical = VerticalAlignment::Top;
        break;
    case TextAlignment::TopRight:
        style.horizontal = HorizontalAlignment::Right, style.vertical = VerticalAlignment::Top;
        break;
    case TextAlignment::Left:
        style.horizontal = HorizontalAlignment::Left, style.vertical = VerticalAlignment::Middle;
        break;
    case TextAlignment::Center:
        style.horizontal = HorizontalAlignment::Center, style.vertical = VerticalAlignment::Middle;
        break;
    case TextAlignment::Right:
        style.horizontal = HorizontalAlignment::Right, style.vertical = VerticalAlignment::Middle;
        break;
    case TextAlignment::BottomLeft:
        style.horizontal = HorizontalAlignment::Left, style.vertical = VerticalAlignment::Bottom;
        break;
    case TextAlignment::Bottom:
        style.horizontal = HorizontalAlignment::Center, style.vertical = VerticalAlignment::Bottom;
        break;
    case TextAlignment::BottomRight:
        style.horizontal = HorizontalAlignment::Right, style.vertical = VerticalAlignment::Bottom;
        break;
    }
}

// The UI counts from the canvas's lower-left corner upwards; the renderer from its top-left down.
CanvasRect Flip(const Rect& r, float canvasHeight)
{
    // The renderer's y names the top edge, so the element's upper edge, y + height, is what gets
    // subtracted. On a canvas 1920 high, y = 100 with height 50 gives 1920 - 150 = 1770.
    return {r.x, canvasHeight - (r.y + r.height), r.width, r.height};
}

void DrawImage(const UiTree::Node& node, const Image& image, const CanvasRect& rect, Renderer& renderer)
{
    // An image without a picture is a plain panel filled with its tint, rounded only when a
    // RoundedCorners component has a positive radius.
    if (image.Picture().empty()) {
        auto* rounded = node.object->GetComponent<RoundedCorners>();
        if (rounded && rounded->Radius() > 0.0f)
            renderer.FillRoundedRect(rect, rounded->Radius(), ToRgba(image.Tint()), node.alpha);
        else
            renderer.FillRect(rect, ToRgba(image.Tint()), node.alpha);
        return;
    }
    ImageStyle style;
    style.tint = ToRgba(image.Tint());
    style.preserveAspect = image.PreserveAspect();
    renderer.DrawImage(image.Picture(), rect, style, node.alpha);
}

void DrawLabel(const Label& label, const CanvasRect& rect, float alpha, float textScale, Renderer& renderer)
{
    std::vector<TextRun> runs;
    TextStyle style = SceneDrawer::LabelStyle(label, textScale, runs);
    renderer.DrawText(runs, rect, style, alpha);
}

// What an invisible element would rasterise when it shows, with at most about `budget`
// rasterisations (a picture or shape is done whole); the number it took.
int PrepareNode(const UiTree::Node& node, const CanvasRect& rect, float textScale, Renderer& renderer,
                int budget)
{
    int done = 0;
    const UiParts& parts = node.parts;
    if (parts.image && parts.image->Enabled()) {
        const Image& image = *parts.image;
        if (image.Picture().empty()) {
            auto* rounded = node.object->GetComponent<RoundedCorners>();
            done +=
                renderer.PrepareRoundedRect(rect, rounded ? rounded->Radius() : 0.0f, ToRgba(image.Tint()));
        } else {
            // Tint and aspect are set just as DrawImage sets them, so that what is prepared
            // matches what is drawn later.
            ImageStyle style;
            style.tint = ToRgba(image.Tint());
            style.preserveAspect = image.PreserveAspect();
            done += renderer.PrepareImage(image.Picture(), rect, style);
        }
    }
    // The text gets only what the image left over: with a budget of 2 and one rasterisation spent,
    // its limit is 1. If nothing is left the text is skipped, and the caller, seeing the budget
    // used up, keeps the group's request open.
    if (parts.label && parts.label->Enabled() && !parts.label->Text().empty() && done < budget) {
        std::vector<TextRun> runs;
        TextStyle style = SceneDrawer::LabelStyle(*parts.label, textScale, runs);
        done += renderer.PrepareText(runs, rect, style, budget - done);
    }
    return done;
}

} // namespace

// Replaces whatever `runs` held. Drawing and preparing both get their runs and style here, so the
// two cannot drift apart.
TextStyle SceneDrawer::LabelStyle(const Label& label, float textScale, std::vector<TextRun>& runs)
{
    runs.clear();
    runs.reserve(label.Runs().size());
    for (const auto& run : label.Runs()) {
        TextRun out;
        out.text = run.text;
        if (run.color)
            out.color = ToRgba(*run.color);
        // The label stores a run's size as a factor, so 1.5 becomes 150 percent.
        out.sizePercent = run.size * 100.0f;
        out.font = run.font;
        runs.push_back(std::move(out));
    }
    TextStyle style;
    // Scaling the label's size scales every run too, since run sizes are relative to it: 36 at a
    // text scale of 1.25 gives 45.
    style.fontSize = label.FontSize() * textScale;
    style.color = ToRgba(label.TextColor());
    style.font = label.FontName();
    style.wrap = label.Wrapping();
    // Text made larger than its layout was made for shrinks where it would spill.
    style.shrinkToFit = label.ShrinkToFit() || textScale > 1.0f;
    Align(label.Alignment(), style);
    return style;
}

void SceneDrawer::DrawCanvas(Canvas& canvas, Renderer& renderer)
{
    // With nothing to spend, no invisible element is prepared here.
    int budget = 0;
    DrawCanvas(canvas, renderer, budget);
}

void SceneDrawer::DrawCanvas(Canvas& canvas, Renderer& renderer, int& preparationBudget)
{
    DrawCanvas(canvas, renderer, preparationBudget, false);
}

void SceneDrawer::DrawCanvas(Canvas& canvas, Renderer& renderer, int& preparationBudget, bool laidOut)
{
    const float textScale = canvas.TextScale();
    if (!laidOut)
        UiTree::Layout(canvas);
    Canvas::Mapping mapping = canvas.CurrentMapping();
    float height = mapping.size.y;
    // The invisible group being prepared (see CanvasGroup::RequestPreparation), while the walk is
    // below it; it is done when a whole walk below it finds nothing left to rasterise.
    CanvasGroup* preparing = nullptr;
    int preparingDepth = 0;
    bool unfinished = false;
    // Clears the group's request only if nothing was left over; otherwise the request stands and a
    // later frame's walk resumes it.
    auto endPreparing = [&] {
        if (preparing && !unfinished)
            preparing->EndPreparation();
        preparing = nullptr;
    };
    UiTree::Walk(canvas, [&](const UiTree::Node& node) {
        // A node no deeper than the group lies outside it: for a group at depth 3, depths 4 and up
        // are below it, and the next node at 3 or less closes it. This comes before the check for
        // a new request, so that a sibling group can start at this very node.
        if (preparing && node.depth <= preparingDepth)
            endPreparing();
        // A requesting group nested in the one being prepared is not started separately; its own
        // request waits for a later walk.
        if (!preparing && node.parts.group && node.parts.group->PreparationRequested()) {
            if (node.alpha > 0.001f) {
                // Showing already: drawing rasterises what is left.
                node.parts.group->EndPreparation();
            } else {
                preparing = node.parts.group;
                preparingDepth = node.depth;
                unfinished = false;
            }
        }
        if (node.alpha <= 0.001f) {
            // Once the group is marked unfinished, its remaining invisible nodes are passed over
            // for this frame.
            if (!preparing || unfinished || (!node.parts.image && !node.parts.label))
                return;
            // Outside its scroll view's window it is not drawn when it shows either.
            if (node.clipped) {
                const Rect seen = node.clipRect.Intersect(node.screenRect);
                if (seen.width <= 0.0f || seen.height <= 0.0f)
                    return;
            }
            if (preparationBudget <= 0) {
                unfinished = true;
                return;
            }
            // The budget may drop below zero, because a picture or shape is done whole; hence the
            // tests for <= 0.
            preparationBudget -=
                PrepareNode(node, Flip(node.canvasRect, height), textScale, renderer, preparationBudget);
            // A text cut short by the budget is taken up again next frame.
            if (preparationBudget <= 0)
                unfinished = true;
            return;
        }
        const UiParts& parts = node.parts;
        if (!parts.image && !parts.label)
            return;
        bool clipped = node.clipped;
        if (clipped) {
            // The clip rectangle is in screen coordinates, so its corners are mapped to canvas
            // units before the flip.
            Vector2 min = mapping.ToCanvas(node.clipRect.Min());
            Vector2 max = mapping.ToCanvas(node.clipRect.Max());
            renderer.PushClip(Flip(Rect::FromCorners(min, max), height));
        }
        CanvasRect rect = Flip(node.canvasRect, height);
        // The image goes first, so that a label on the same element lies over it.
        if (parts.image && parts.image->Enabled())
            DrawImage(node, *parts.image, rect, renderer);
        if (parts.label && parts.label->Enabled() && !parts.label->Text().empty())
            DrawLabel(*parts.label, rect, node.alpha, textScale, renderer);
        if (clipped)
            renderer.PopClip();
    });
    // A group still open at the end of the tree has no later node to close it.
    endPreparing();
}

void SceneDrawer::Draw(Scene& scene, Renderer& renderer, const Style& style, const AdOverlay& overlay,
                       bool laidOut)
{
    Camera* camera = Camera::Main(scene);
    Rgba background = camera ? ToRgba(camera->BackgroundColor()) : style.background;
    // The frame goes through the culler, which leaves out the fills that later panels hide.
    OverdrawCuller culler(renderer);
    // Bars and canvas share one colour, so the letterbox does not show. Bar colour and reference
    // size are set before BeginFrame, which paints the bars and updates the mapping.
    culler.SetBarColor(background);
    const std::vector<Canvas*> canvases = UiTree::Canvases(scene);
    // The first canvas's shape decides where the bars go; it may follow the display's shape.
    if (!canvases.empty()) {
        Vector2 size = canvases.front()->CurrentMapping().size;
        culler.SetReferenceSize(size.x, size.y);
    }
    culler.BeginFrame(background);
    // One allowance for the whole frame: what an earlier canvas spends is gone for the later ones.
    int preparationBudget = PreparationBudget;
    for (Canvas* canvas : canvases)
        DrawCanvas(*canvas, culler, preparationBudget, laidOut);
    AdOverlayDrawer::Draw(overlay, culler, style.ads);
    culler.EndFrame();
}

} // namespace engine
