/*
 * Draws one frame of a scene: the background, then the canvases in the order the tree lists them,
 * then the ad overlay over everything. DrawCanvas lays a canvas out, walks its nodes and turns
 * their images and labels into renderer calls. PixelMapping carries rectangles from canvas units
 * to output pixels, while single lengths such as radii and font sizes are multiplied by the
 * canvas's scale where they are used. Layout has to run before the mapping and the nodes are read.
 */
#include "app/web/SceneDrawer.h"

#include "app/Palette.h"
#include "app/UiKit.h"
#include "engine/ads/TestAdsNetwork.h"
#include "engine/core/Scene.h"
#include "engine/render/web/CanvasRenderer.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTree.h"

namespace app {

namespace {

engine::Rgba ToRgba(engine::Color c)
{
    return {c.r, c.g, c.b, c.a};
}

engine::HorizontalAlignment Horizontal(engine::TextAlignment a)
{
    using engine::TextAlignment;
    switch (a) {
    case TextAlignment::TopLeft:
    case TextAlignment::Left:
    case TextAlignment::BottomLeft:
        return engine::HorizontalAlignment::Left;
    case TextAlignment::TopRight:
    case TextAlignment::Right:
    case TextAlignment::BottomRight:
        return engine::HorizontalAlignment::Right;
    // Top, Bottom and the plain centre name no side, so they end up here.
    default:
        return engine::HorizontalAlignment::Center;
    }
}

engine::VerticalAlignment Vertical(engine::TextAlignment a)
{
    using engine::TextAlignment;
    switch (a) {
    case TextAlignment::TopLeft:
    case TextAlignment::Top:
    case TextAlignment::TopRight:
        return engine::VerticalAlignment::Top;
    case TextAlignment::BottomLeft:
    case TextAlignment::Bottom:
    case TextAlignment::BottomRight:
        return engine::VerticalAlignment::Bottom;
    // Left, Right and the plain centre name no height, so they end up here.
    default:
        return engine::VerticalAlignment::Middle;
    }
}

// The UI counts in canvas units from the lower-left corner upwards; the page draws in output
// pixels from the top-left down. The canvas's own mapping is the one taps go through, so what is
// drawn is exactly where it is hit.
struct PixelMapping
{
    engine::Canvas::Mapping mapping;
    float outputHeight = 0.0f;

    engine::CanvasRect Rect(const engine::Rect& r) const
    {
        engine::Rect s = mapping.ToScreen(r);
        // Flips the vertical axis: the upper edge, y + height from below, becomes the distance
        // from the top. In an output 800 high, a rectangle at y 100 with height 50 starts at 800 -
        // 150 = 650.
        return {s.x, outputHeight - (s.y + s.height), s.width, s.height};
    }
};

void DrawCanvas(engine::Canvas& canvas, engine::CanvasRenderer& renderer, float outputHeight)
{
    engine::UiTree::Layout(canvas);
    PixelMapping map{canvas.CurrentMapping(), outputHeight};
    const float scale = map.mapping.scale;
    engine::UiTree::Walk(canvas, [&](const engine::UiTree::Node& node) {
        // Practically invisible nodes are dropped here, before a clip is pushed. The same holds
        // for the test below, so no early return can leave a clip without its pop.
        if (node.alpha <= 0.001f)
            return;
        const engine::UiParts& parts = node.parts;
        if (!parts.image && !parts.label)
            return;
        bool clipped = node.clipped;
        if (clipped) {
            // The clip rectangle is converted to canvas units first, because Rect expects those
            // and maps them back to pixels with the flip. Both corners are converted, and the
            // rectangle is rebuilt from them.
            engine::Vector2 min = map.mapping.ToCanvas(node.clipRect.Min());
            engine::Vector2 max = map.mapping.ToCanvas(node.clipRect.Max());
            renderer.PushClip(map.Rect(engine::Rect::FromCorners(min, max)));
        }
        engine::CanvasRect rect = map.Rect(node.canvasRect);
        if (parts.image && parts.image->Enabled()) {
            const engine::Image& image = *parts.image;
            // An image without a picture is a plain fill in its tint.
            if (image.Picture().empty()) {
                auto* rounded = node.object->GetComponent<RoundedCorners>();
                if (rounded && rounded->Radius() > 0.0f)
                    renderer.FillRoundedRect(rect, rounded->Radius() * scale, ToRgba(image.Tint()),
                                             node.alpha);
                else
                    renderer.FillRect(rect, ToRgba(image.Tint()), node.alpha);
            } else {
                engine::ImageStyle style;
                style.tint = ToRgba(image.Tint());
                style.preserveAspect = image.PreserveAspect();
                renderer.DrawImage(image.Picture(), rect, style, node.alpha);
            }
        }
        // Drawn after the image, so on a node that has both the text lies over the picture or
        // fill.
        if (parts.label && parts.label->Enabled() && !parts.label->Text().empty()) {
            const engine::Label& label = *parts.label;
            std::vector<engine::TextRun> runs;
            for (const auto& run : label.Runs()) {
                engine::TextRun out;
                out.text = run.text;
                // Only a run with a colour of its own sets one; the label's general colour travels
                // in the style below.
                if (run.color)
                    out.color = ToRgba(*run.color);
                // The label gives a run's size as a factor and the renderer takes percent: 0.8
                // becomes 80.
                out.sizePercent = run.size * 100.0f;
                out.font = run.font;
                runs.push_back(std::move(out));
            }
            engine::TextStyle style;
            style.fontSize = label.FontSize() * scale;
            style.color = ToRgba(label.TextColor());
            style.font = label.FontName();
            style.wrap = label.Wrapping();
            style.horizontal = Horizontal(label.Alignment());
            style.vertical = Vertical(label.Alignment());
            renderer.DrawText(runs, rect, style, node.alpha);
        }
        if (clipped)
            renderer.PopClip();
    });
}

// The ad network's overlay is laid out in output pixels; its sizes follow the canvas's scale.
void DrawAds(const engine::TestAdsNetwork& ads, engine::CanvasRenderer& renderer, float scale)
{
    engine::AdOverlay overlay = ads.Overlay();
    if (overlay.Empty())
        return;
    auto toRect = [](const engine::AdRect& r) { return engine::CanvasRect{r.X, r.Y, r.Width, r.Height}; };
    // The base style for all the overlay's texts; the title, the countdown and the close mark copy
    // it and change only the size.
    engine::TextStyle caption;
    caption.fontSize = Palette::SmallSize * scale;
    caption.color = ToRgba(Palette::Night);
    caption.font = Palette::BoldFont;
    caption.horizontal = engine::HorizontalAlignment::Center;
    caption.vertical = engine::VerticalAlignment::Middle;
    // Banners go first, so a full-screen ad drawn afterwards covers them where they overlap.
    for (const auto& banner : overlay.Banners) {
        engine::CanvasRect r = toRect(banner.Rect);
        renderer.FillRect(r, ToRgba(Palette::Gold));
        renderer.FillRect({r.x, r.y, r.w, 4.0f * scale}, ToRgba(Palette::Night));
        renderer.DrawText({{banner.Label, std::nullopt, 100.0f, {}}}, r, caption);
    }
    if (overlay.FullScreen) {
        const auto& ad = *overlay.FullScreen;
        engine::CanvasRect r = toRect(ad.Rect);
        renderer.FillRect(r, ToRgba(Palette::Hex(0x111019)));
        // The side margins follow the scale, while the vertical place and the height are fractions
        // of the ad's own rectangle. At scale 1 in 1080 by 1920, the card starts at 90, 576 and
        // measures 900 by 614.4.
        engine::CanvasRect card{r.x + 90.0f * scale, r.y + r.h * 0.3f, r.w - 180.0f * scale, r.h * 0.32f};
        renderer.FillRoundedRect(card, 48.0f * scale, ToRgba(Palette::Lavender));
        engine::TextStyle title = caption;
        title.fontSize = Palette::HeadingSize * scale;
        renderer.DrawText({{ad.Title, std::nullopt, 100.0f, {}}},
                          {card.x, card.y + 60.0f * scale, card.w, 200.0f * scale}, title);
        if (!ad.CountdownText.empty()) {
            engine::TextStyle count = caption;
            count.fontSize = Palette::BodySize * scale;
            // Placed from the card's lower edge, whereas the title hangs from the upper one, so
            // the gap between them takes up changes in height.
            renderer.DrawText({{ad.CountdownText, std::nullopt, 100.0f, {}}},
                              {card.x, card.y + card.h - 220.0f * scale, card.w, 160.0f * scale}, count);
        }
        if (ad.CloseVisible) {
            engine::CanvasRect close = toRect(ad.CloseRect);
            // A radius of half the height gives fully round ends, and a circle when the rectangle
            // is square.
            renderer.FillRoundedRect(close, close.h * 0.5f, ToRgba(Palette::Cream));
            engine::TextStyle x = caption;
            x.fontSize = close.h * 0.5f;
            renderer.DrawText({{"✕", std::nullopt, 100.0f, {}}}, close, x);
        }
    }
}

} // namespace

void SceneDrawer::Draw(engine::Scene& scene, engine::CanvasRenderer& renderer,
                       const engine::TestAdsNetwork* ads, int width, int height)
{
    engine::Camera* camera = engine::Camera::Main(scene);
    // A scene without a main camera still gets a defined background.
    engine::Rgba background = ToRgba(camera ? camera->BackgroundColor() : Palette::Night);
    renderer.BeginFrame(width, height, background);
    float scale = 1.0f;
    for (engine::Canvas* canvas : engine::UiTree::Canvases(scene)) {
        DrawCanvas(*canvas, renderer, static_cast<float>(height));
        // Read after DrawCanvas has laid the canvas out. With several canvases the last one's
        // scale serves the ads, and with none it stays 1.
        scale = canvas->CurrentMapping().scale;
    }
    if (ads)
        DrawAds(*ads, renderer, scale);
    renderer.EndFrame();
}

} // namespace app
