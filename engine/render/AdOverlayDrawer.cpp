#include "engine/render/AdOverlayDrawer.h"

#include "engine/ads/AdOverlay.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

TextRun Plain(const std::string& text)
{
    return TextRun{text, std::nullopt, 100.0f, {}};
}

} // namespace

void AdOverlayDrawer::Draw(const AdOverlay& overlay, Renderer& renderer, const Style& style)
{
    if (overlay.Empty())
        return;
    const CanvasTransform& t = renderer.Transform();
    auto toCanvas = [&](const AdRect& r) {
        float x0 = t.PixelToCanvasX(r.X);
        float y0 = t.PixelToCanvasY(r.Y);
        float x1 = t.PixelToCanvasX(r.X + r.Width);
        float y1 = t.PixelToCanvasY(r.Y + r.Height);
        return CanvasRect{x0, y0, x1 - x0, y1 - y0};
    };
    TextStyle caption;
    caption.fontSize = style.captionSize;
    caption.color = style.ink;
    caption.font = style.font;
    caption.horizontal = HorizontalAlignment::Center;
    caption.vertical = VerticalAlignment::Middle;
    for (const auto& banner : overlay.Banners) {
        CanvasRect r = toCanvas(banner.Rect);
        renderer.FillRect(r, style.banner);
        renderer.FillRect({r.x, r.y, r.w, 4.0f}, style.ink);
        renderer.DrawText({Plain(banner.Label)}, r, caption);
    }
    if (!overlay.FullScreen)
        return;
    const auto& ad = *overlay.FullScreen;
    CanvasRect r = toCanvas(ad.Rect);
    renderer.FillRect(r, style.veil);
    CanvasRect card{r.x + 90.0f, r.y + r.h * 0.3f, r.w - 180.0f, r.h * 0.32f};
    renderer.FillRoundedRect(card, 48.0f, style.card);
    TextStyle title = caption;
    title.fontSize = style.titleSize;
    renderer.DrawText({Plain(ad.Title)}, {card.x, card.y + 60.0f, card.w, 200.0f}, title);
    if (!ad.CountdownText.empty()) {
        TextStyle count = caption;
        count.fontSize = style.countdownSize;
        renderer.DrawText({Plain(ad.CountdownText)}, {card.x, card.y + card.h - 220.0f, card.w, 160.0f},
                          count);
    }
    if (ad.CloseVisible) {
        CanvasRect close = toCanvas(ad.CloseRect);
        renderer.FillRoundedRect(close, close.h * 0.5f, style.closeButton);
        TextStyle x = caption;
        x.fontSize = close.h * 0.5f;
        renderer.DrawText({Plain("✕")}, close, x);
    }
}

} // namespace engine
