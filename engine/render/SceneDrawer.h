#pragma once

#include "engine/ads/AdOverlay.h"
#include "engine/render/AdOverlayDrawer.h"
#include "engine/render/RenderTypes.h"

#include <vector>

namespace engine {

class Canvas;
class Label;
class Renderer;
class Scene;

// Draws a scene's frame through a renderer: the main camera's background, every canvas back to
// front (each laid out first) with its elements in tree order, each faded by the canvas groups
// above it, then the ad overlay over everything. It knows UI trees, not the game: colours come
// from the elements themselves and from the style.
class SceneDrawer
{
public:
    struct Style
    {
        // The background (and bars) of a scene with no main camera.
        Rgba background{0.0f, 0.0f, 0.0f, 1.0f};
        AdOverlayDrawer::Style ads;
    };

    // How many rasterisations a frame may spend on getting invisible groups ready (see
    // CanvasGroup::RequestPreparation): a text, picture or shape costs a few tenths of a
    // millisecond, and a screen holds a few dozen, so a navigation's gap prepares it whole.
    static constexpr int PreparationBudget = 2;

    // One whole frame, BeginFrame to EndFrame, without the fills that later opaque rectangles
    // cover entirely (see OverdrawCuller), and with up to PreparationBudget rasterisations for
    // groups asked to be prepared.
    // `laidOut`: the caller laid every canvas out just before and changed nothing since (a frame
    // digest walks the laid-out tree first), so the layout is not done again.
    static void Draw(Scene& scene, Renderer& renderer, const Style& style, const AdOverlay& overlay = {},
                     bool laidOut = false);
    // The elements of one canvas, inside a frame that is already begun.
    static void DrawCanvas(Canvas& canvas, Renderer& renderer);
    // The same, preparing invisible groups asked to be prepared until `preparationBudget`
    // rasterisations are spent (it is lowered by those done).
    static void DrawCanvas(Canvas& canvas, Renderer& renderer, int& preparationBudget);
    // The runs and the style a label is drawn with on a canvas of the given text scale, so that
    // checks of the layout measure exactly what is drawn.
    static TextStyle LabelStyle(const Label& label, float textScale, std::vector<TextRun>& runs);

private:
    static void DrawCanvas(Canvas& canvas, Renderer& renderer, int& preparationBudget, bool laidOut);
};

} // namespace engine
