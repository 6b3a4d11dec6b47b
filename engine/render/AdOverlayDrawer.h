#pragma once

#include "engine/render/RenderTypes.h"

#include <string>

namespace engine {

class Renderer;
struct AdOverlay;

// Draws what the test ad network has on screen, over everything else of the frame: its banners,
// then a full-screen advertisement with its title card, countdown and close control. The
// overlay's rectangles are output pixels and are drawn as such, in the renderer's window layer,
// so a banner lands where the network's hit tests expect it whatever the window's shape.
class AdOverlayDrawer
{
public:
    // The look of the overlay; the game gives it its palette.
    struct Style
    {
        Rgba banner{1.0f, 1.0f, 1.0f, 1.0f};
        // The thin line along a banner's top edge, and every caption.
        Rgba ink{0.0f, 0.0f, 0.0f, 1.0f};
        Rgba veil{0.0f, 0.0f, 0.0f, 1.0f}; // behind a full-screen advertisement
        Rgba card{1.0f, 1.0f, 1.0f, 1.0f};
        Rgba closeButton{1.0f, 1.0f, 1.0f, 1.0f};
        std::string font;
        float captionSize = 36.0f; // canvas units
        float titleSize = 72.0f;
        float countdownSize = 46.0f;
    };

    static void Draw(const AdOverlay& overlay, Renderer& renderer, const Style& style);
};

} // namespace engine
