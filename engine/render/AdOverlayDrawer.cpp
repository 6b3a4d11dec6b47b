/*
 * Paints the overlay's banners and then its full-screen advertisement, in that order, so the
 * advertisement lies over any banner it meets. The rectangles come from the overlay as they are,
 * while font sizes, margins and corner radii are multiplied by the canvas scale. One centred
 * caption style is set up first, and every other text copies it and changes only the font size.
 */
#include "engine/render/AdOverlayDrawer.h"

#include "engine/ads/AdOverlay.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {

TextRun Plain(const std::string& text)
{
    return TextRun{text, std::nullopt, 100.0f, {}};
}

} // namespace

void AdOverlayDrawer::Draw(const AdOverlay& overlay, Renderer& renderer, const Style& style)
{
    // Returning before the window layer opens keeps its begin and end calls paired.
    if (overlay.Empty())
        return;
    // The overlay belongs to the window, not to the canvas: a banner sits along the window's
    // edge even where the canvas is letterboxed away from it, exactly where the network takes its
    // taps. Sizes keep the canvas's scale.
    const float scale = renderer.Transform().Scale();
    auto toRect = [](const AdRect& r) { return CanvasRect{r.X, r.Y, r.Width, r.Height}; };
    renderer.BeginWindowLayer();
    TextStyle caption;
    caption.fontSize = style.captionSize * scale;
    caption.color = style.ink;
    caption.font = style.font;
    caption.horizontal = HorizontalAlignment::Center;
    caption.vertical = VerticalAlignment::Middle;
    for (const auto& banner : overlay.Banners) {
        CanvasRect r = toRect(banner.Rect);
        renderer.FillRect(r, style.banner);
        // The line is 4 canvas units thick but at least one pixel: a scale of 0.5 gives 2, and 0.2
        // would give 0.8, so 1 is used.
        renderer.FillRect({r.x, r.y, r.w, std::max(1.0f, 4.0f * scale)}, style.ink);
        renderer.DrawText({Plain(banner.Label)}, r, caption);
    }
    if (overlay.FullScreen) {
        const auto& ad = *overlay.FullScreen;
        CanvasRect r = toRect(ad.Rect);
        renderer.FillRect(r, style.veil);
        const float margin = 90.0f * scale;
        // With a 1080 by 1920 rectangle at scale 1, the card starts at 90, 576 and measures 900 by
        // 614.4.
        CanvasRect card{r.x + margin, r.y + r.h * 0.3f, r.w - 2.0f * margin, r.h * 0.32f};
        renderer.FillRoundedRect(card, 48.0f * scale, style.card);
        TextStyle title = caption;
        title.fontSize = style.titleSize * scale;
        renderer.DrawText({Plain(ad.Title)}, {card.x, card.y + 60.0f * scale, card.w, 200.0f * scale}, title);
        if (!ad.CountdownText.empty()) {
            TextStyle count = caption;
            count.fontSize = style.countdownSize * scale;
            // Placed from the card's bottom edge, so the box ends 60 scaled units above it
            // whatever the card's height.
            renderer.DrawText({Plain(ad.CountdownText)},
                              {card.x, card.y + card.h - 220.0f * scale, card.w, 160.0f * scale}, count);
        }
        if (ad.CloseVisible) {
            CanvasRect close = toRect(ad.CloseRect);
            renderer.FillRoundedRect(close, close.h * 0.5f, style.closeButton);
            TextStyle x = caption;
            x.fontSize = close.h * 0.5f;
            renderer.DrawText({Plain("✕")}, close, x);
        }
    }
    renderer.EndWindowLayer();
}

} // namespace engine
