/*
 * Draws one frame of the scene, with the test advertisements on top. Draw clears to the camera's
 * background, then lays out and walks each canvas, and paints the advertisements last so that they
 * cover the game. Within a node the image goes down before the label, both inside the node's clip
 * if it has one. UI rectangles count upwards and are flipped for the renderer, while advertisement
 * rectangles arrive in output pixels and are converted through the renderer's transform.
 */
#include "app/SceneRenderer.h"

#include "app/GameSession.h"

#include "app/Palette.h"
#include "app/UiKit.h"
#include "engine/ads/TestAdsNetwork.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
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

// Splits the nine-way alignment into the style's two separate axes. The other style fields are
// untouched, and a value outside the nine leaves both axes as they were.
void Alignment(engine::TextAlignment alignment, engine::TextStyle& style)
{
    using engine::HorizontalAlignment;
    using engine::TextAlignment;
    using engine::VerticalAlignment;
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
engine::CanvasRect Flip(const engine::Rect& r, float canvasHeight)
{
    // The upper edge, y + height, becomes the new y. On a 1920-unit canvas, a rectangle at y 100
    // with height 200 ends at 300 and so starts 1620 from the top.
    return {r.x, canvasHeight - (r.y + r.height), r.width, r.height};
}

void DrawCanvas(engine::Canvas& canvas, engine::Renderer& renderer)
{
    // Layout comes before the mapping and the walk, so the rectangles read below are those of this
    // frame and not of the last one.
    engine::UiTree::Layout(canvas);
    engine::Canvas::Mapping mapping = canvas.CurrentMapping();
    float height = mapping.size.y;
    engine::UiTree::Walk(canvas, [&](const engine::UiTree::Node& node) {
        // Nodes too faint to see are left before any clip is pushed. Both early returns have to
        // stay above PushClip, or a clip would remain in force for the nodes that follow.
        if (node.alpha <= 0.001f)
            return;
        const engine::UiParts& parts = node.parts;
        if (!parts.image && !parts.label)
            return;
        bool clipped = node.clipped;
        if (clipped) {
            // The clip rectangle is not yet in canvas units, unlike canvasRect below, so its two
            // corners are mapped first. The rectangle is then rebuilt from them and flipped like
            // the others.
            engine::Vector2 min = mapping.ToCanvas(node.clipRect.Min());
            engine::Vector2 max = mapping.ToCanvas(node.clipRect.Max());
            renderer.PushClip(Flip(engine::Rect::FromCorners(min, max), height));
        }
        engine::CanvasRect rect = Flip(node.canvasRect, height);
        if (parts.image && parts.image->Enabled()) {
            const engine::Image& image = *parts.image;
            // An image without a picture is a plain fill in its tint. The rounded corners
            // component is looked up on the node's object, and a missing one or a radius of zero
            // gives square corners.
            if (image.Picture().empty()) {
                auto* rounded = node.object->GetComponent<RoundedCorners>();
                if (rounded && rounded->Radius() > 0.0f)
                    renderer.FillRoundedRect(rect, rounded->Radius(), ToRgba(image.Tint()), node.alpha);
                else
                    renderer.FillRect(rect, ToRgba(image.Tint()), node.alpha);
            } else {
                // Pictures take the tint and the aspect setting, but RoundedCorners is not
                // consulted for them.
                engine::ImageStyle style;
                style.tint = ToRgba(image.Tint());
                style.preserveAspect = image.PreserveAspect();
                renderer.DrawImage(image.Picture(), rect, style, node.alpha);
            }
        }
        if (parts.label && parts.label->Enabled() && !parts.label->Text().empty()) {
            const engine::Label& label = *parts.label;
            std::vector<engine::TextRun> runs;
            // Each run carries its own text, size and font; its colour is set only if the label's
            // run names one, and otherwise keeps the TextRun default. The label's own size, colour
            // and font go into the style below.
            for (const auto& run : label.Runs()) {
                engine::TextRun out;
                out.text = run.text;
                if (run.color)
                    out.color = ToRgba(*run.color);
                // The label stores a factor and the renderer takes a percentage, so 1.5 becomes
                // 150.
                out.sizePercent = run.size * 100.0f;
                out.font = run.font;
                runs.push_back(std::move(out));
            }
            engine::TextStyle style;
            style.fontSize = label.FontSize();
            style.color = ToRgba(label.TextColor());
            style.font = label.FontName();
            style.wrap = label.Wrapping();
            Alignment(label.Alignment(), style);
            renderer.DrawText(runs, rect, style, node.alpha);
        }
        // Pops exactly when this node pushed, which keeps the renderer's clip stack balanced from
        // node to node.
        if (clipped)
            renderer.PopClip();
    });
}

// Paints in canvas units although the advertisements are placed in pixels, so text sizes and
// margins scale with the screen. Banners come first and a full-screen advertisement afterwards,
// covering them where they overlap.
void DrawAds(const engine::TestAdsNetwork& ads, engine::Renderer& renderer)
{
    engine::AdOverlay overlay = ads.Overlay();
    if (overlay.Empty())
        return;
    const engine::CanvasTransform& t = renderer.Transform();
    auto toCanvas = [&](const engine::AdRect& r) {
        // Both corners are converted and then subtracted, so an offset in the transform cancels
        // out of the size. At two pixels per unit, pixels 100 to 300 span 100 units.
        float x0 = t.PixelToCanvasX(r.X);
        float y0 = t.PixelToCanvasY(r.Y);
        float x1 = t.PixelToCanvasX(r.X + r.Width);
        float y1 = t.PixelToCanvasY(r.Y + r.Height);
        return engine::CanvasRect{x0, y0, x1 - x0, y1 - y0};
    };
    engine::TextStyle caption;
    caption.fontSize = Palette::SmallSize;
    caption.color = ToRgba(Palette::Night);
    caption.font = Palette::BoldFont;
    caption.horizontal = engine::HorizontalAlignment::Center;
    caption.vertical = engine::VerticalAlignment::Middle;
    for (const auto& banner : overlay.Banners) {
        engine::CanvasRect r = toCanvas(banner.Rect);
        renderer.FillRect(r, ToRgba(Palette::Gold));
        // A dark line along the banner's upper edge, since y grows downwards here.
        renderer.FillRect({r.x, r.y, r.w, 4.0f}, ToRgba(Palette::Night));
        renderer.DrawText({{banner.Label, std::nullopt, 100.0f, {}}}, r, caption);
    }
    if (overlay.FullScreen) {
        const auto& ad = *overlay.FullScreen;
        engine::CanvasRect r = toCanvas(ad.Rect);
        renderer.FillRect(r, ToRgba(Palette::Hex(0x111019)));
        // On a full 1080 × 1920 canvas the card starts at 90, 576 and measures 900 × 614.4.
        engine::CanvasRect card{r.x + 90.0f, r.y + r.h * 0.3f, r.w - 180.0f, r.h * 0.32f};
        renderer.FillRoundedRect(card, 48.0f, ToRgba(Palette::Lavender));
        engine::TextStyle title = caption;
        title.fontSize = Palette::HeadingSize;
        renderer.DrawText({{ad.Title, std::nullopt, 100.0f, {}}}, {card.x, card.y + 60.0f, card.w, 200.0f},
                          title);
        if (!ad.CountdownText.empty()) {
            engine::TextStyle count = caption;
            count.fontSize = Palette::BodySize;
            // Measured from the card's foot: 220 up and 160 high leaves 60 units below, matching
            // the title's 60 above.
            renderer.DrawText({{ad.CountdownText, std::nullopt, 100.0f, {}}},
                              {card.x, card.y + card.h - 220.0f, card.w, 160.0f}, count);
        }
        if (ad.CloseVisible) {
            engine::CanvasRect close = toCanvas(ad.CloseRect);
            // A radius of half the height rounds the ends completely. The cross is sized from the
            // same height, so it follows the button.
            renderer.FillRoundedRect(close, close.h * 0.5f, ToRgba(Palette::Cream));
            engine::TextStyle x = caption;
            x.fontSize = close.h * 0.5f;
            renderer.DrawText({{"✕", std::nullopt, 100.0f, {}}}, close, x);
        }
    }
}

} // namespace

// A scene without a main camera falls back to the Night colour. The bars around the canvas take
// the same colour as the background, so no edge shows between them. With a null ads pointer the
// frame ends after the canvases.
void SceneRenderer::Draw(engine::Scene& scene, engine::Renderer& renderer, const engine::TestAdsNetwork* ads)
{
    engine::Camera* camera = engine::Camera::Main(scene);
    engine::Rgba background = ToRgba(camera ? camera->BackgroundColor() : Palette::Night);
    renderer.SetBarColor(background);
    renderer.BeginFrame(background);
    for (engine::Canvas* canvas : engine::UiTree::Canvases(scene))
        DrawCanvas(*canvas, renderer);
    if (ads)
        DrawAds(*ads, renderer);
    renderer.EndFrame();
}

// The session draws through the desktop renderer; defined here so that a build without it (the
// page, which draws on its canvas) links the session alone.
void GameSession::Draw(engine::Renderer& renderer)
{
    SceneRenderer::Draw(Scene(), renderer, m_Ads);
}

} // namespace app
