/*
 * Turns drawing calls in canvas units into calls on the page's script object, Module.dmCanvas,
 * which does the actual painting. Shapes, images and text pass through m_Transform to become
 * device pixels before they cross into JavaScript. The transform and the clip list are shared
 * state: a window layer swaps both for its own and puts them back when it closes, and beginning a
 * frame resets them. Image paths and natural sizes are remembered across frames, while the count
 * of pending images covers one frame and tells the caller whether to draw again.
 */
#include "engine/render/web/CanvasRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/SvgSizing.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

// clang-format off
EM_JS(void, dm_canvas_begin, (int width, int height, float r, float g, float b),
      { Module.dmCanvas.begin(width, height, Module.dmCanvas.colour(r, g, b, 1)); });
// clang-format on

// clang-format off
EM_JS(void, dm_canvas_end, (), { Module.dmCanvas.end(); });
// clang-format on

// clang-format off
EM_JS(int, dm_canvas_take_stale, (), { return Module.dmCanvas.takeStale() ? 1 : 0; });
// clang-format on

// clang-format off
EM_JS(void, dm_canvas_fill, (float x, float y, float w, float h, float r, float g, float b, float a),
      { Module.dmCanvas.fillRect(x, y, w, h, Module.dmCanvas.colour(r, g, b, a)); });
// clang-format on

// clang-format off
EM_JS(void, dm_canvas_round,
      (float x, float y, float w, float h, float radius, float r, float g, float b, float a),
      { Module.dmCanvas.roundRect(x, y, w, h, radius, Module.dmCanvas.colour(r, g, b, a)); });
// clang-format on

// clang-format off
EM_JS(int, dm_canvas_image,
      (const char* file, float x, float y, float w, float h, float r, float g, float b, float a,
       int keepAspect),
      {
          return Module.dmCanvas.image(UTF8ToString(file), x, y, w, h, Module.dmCanvas.colour(r, g, b, 1), a,
                                       keepAspect);
      });
// clang-format on

// Returns the block's width; its height goes to *height.
// clang-format off
EM_JS(float, dm_canvas_text,
      (const char* key, const char* runs, float x, float y, float w, float h, float fontPx, float r, float g,
       float b, float a, const char* font, int horizontal, int vertical, int wrap, int draw, float* height),
      {
          var parsed = JSON.parse(UTF8ToString(runs));
          var result = Module.dmCanvas.text(UTF8ToString(key), parsed, x, y, w, h, fontPx,
                                            Module.dmCanvas.colour(r, g, b, a), UTF8ToString(font),
                                            horizontal, vertical, wrap, draw);
          HEAPF32[height >> 2] = result[1];
          return result[0];
      });
// clang-format on

// clang-format off
EM_JS(void, dm_canvas_clip, (float x, float y, float w, float h), { Module.dmCanvas.clip(x, y, w, h); });
// clang-format on

// clang-format off
EM_JS(void, dm_canvas_unclip, (), { Module.dmCanvas.unclip(); });
// clang-format on

int AlignIndex(HorizontalAlignment a)
{
    // The script receives alignment as a plain number: 0 is left, 1 is centre and 2 is right.
    return a == HorizontalAlignment::Left ? 0 : a == HorizontalAlignment::Center ? 1 : 2;
}

int AlignIndex(VerticalAlignment a)
{
    return a == VerticalAlignment::Top ? 0 : a == VerticalAlignment::Middle ? 1 : 2;
}

// A PNG's width and height, from its header chunk.
std::optional<ImageSize> PngSize(const std::string& bytes)
{
    // The two sizes end at byte 24, so anything shorter is refused before it is indexed. The
    // signature's letters start at byte 1.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return std::nullopt;
    // PNG stores its numbers with the highest byte first, so bytes 0, 0, 1, 44 read as 256 + 44 =
    // 300. The casts to unsigned char keep bytes of 128 and above from turning negative and
    // spoiling the other bits.
    auto word = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return ImageSize{static_cast<float>(word(16)), static_cast<float>(word(20))};
}

} // namespace

// Sizes below 1 are raised to 1, so the transform is not built from an empty output. m_Transform
// is replaced outright, including a window layer's, so call this between frames.
void CanvasRenderer::SetOutputSize(int width, int height)
{
    m_OutputWidth = std::max(1, width);
    m_OutputHeight = std::max(1, height);
    m_Transform = CanvasTransform(m_ReferenceWidth, m_ReferenceHeight, m_OutputWidth, m_OutputHeight);
}

void CanvasRenderer::DoSetReferenceSize(float width, float height)
{
    m_ReferenceWidth = std::max(1.0f, width);
    m_ReferenceHeight = std::max(1.0f, height);
    m_Transform = CanvasTransform(m_ReferenceWidth, m_ReferenceHeight, m_OutputWidth, m_OutputHeight);
}

CanvasRect CanvasRenderer::ToPixels(const CanvasRect& rect) const
{
    // Edges snapped to whole device pixels, as the desktop's renderer does: neighbouring shapes
    // meet with neither a seam nor an overlap, and every edge is sharp.
    PixelRect p = m_Transform.ToPixels(rect);
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.w),
            static_cast<float>(p.h)};
}

bool CanvasRenderer::TakeStale()
{
    // The page is asked first and its answer kept in a local: joined directly into the condition
    // after the pending count, the call would be skipped whenever images were pending.
    const bool pageStale = dm_canvas_take_stale() != 0;
    return pageStale || m_ImagesPending > 0;
}

void CanvasRenderer::DoBeginFrame(const Rgba& background)
{
    // DoEndFrame does not restore the transform, so a window layer still open at the end of a
    // frame would otherwise leave its mapping to this one.
    m_Transform = CanvasTransform(m_ReferenceWidth, m_ReferenceHeight, m_OutputWidth, m_OutputHeight);
    m_ImagesPending = 0;
    m_Clips.clear();
    m_CanvasClips.clear();
    m_WindowLayer = false;
    // The whole output is begun in the bar colour, then the canvas area is filled over it, which
    // leaves the bars showing around the canvas.
    dm_canvas_begin(m_OutputWidth, m_OutputHeight, m_Bar.r, m_Bar.g, m_Bar.b);
    PixelRect area = m_Transform.CanvasArea();
    float x = static_cast<float>(area.x), y = static_cast<float>(area.y);
    float w = static_cast<float>(area.w), h = static_cast<float>(area.h);
    dm_canvas_fill(x, y, w, h, background.r, background.g, background.b, 1.0f);
}

void CanvasRenderer::DoEndFrame()
{
    dm_canvas_end();
    m_Clips.clear();
    m_CanvasClips.clear();
    m_WindowLayer = false;
}

void CanvasRenderer::DoFillRect(const CanvasRect& rect, const Rgba& color, float alpha)
{
    float a = color.a * alpha;
    if (a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f)
        return;
    CanvasRect p = ToPixels(rect);
    dm_canvas_fill(p.x, p.y, p.w, p.h, color.r, color.g, color.b, a);
}

void CanvasRenderer::DoFillRoundedRect(const CanvasRect& rect, float radius, const Rgba& color, float alpha)
{
    float a = color.a * alpha;
    if (a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f)
        return;
    CanvasRect p = ToPixels(rect);
    // ToPixels converts only the rectangle, so the radius is scaled here: 8 units at a scale of
    // 1.5 become 12 pixels.
    dm_canvas_round(p.x, p.y, p.w, p.h, radius * m_Transform.Scale(), color.r, color.g, color.b, a);
}

const std::string& CanvasRenderer::ImageFile(std::string_view path)
{
    std::string key(path);
    auto it = m_ImageFiles.find(key);
    // A path that resolves to nothing is stored as an empty string, so it is looked up only once;
    // callers test for empty.
    if (it == m_ImageFiles.end())
        it = m_ImageFiles.emplace(key, Resources::FilePath(path).value_or(std::string())).first;
    return it->second;
}

void CanvasRenderer::DoDrawImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style,
                                 float alpha)
{
    float a = style.tint.a * alpha;
    const std::string& file = ImageFile(path);
    if (a <= 0.0f || file.empty() || rect.w <= 0.0f || rect.h <= 0.0f)
        return;
    CanvasRect p = ToPixels(rect);
    // The tint's colour and the combined opacity travel separately, since the script wrapper
    // builds the colour with an alpha of 1. The returned values add up over the frame and keep
    // TakeStale true while the sum is above zero.
    m_ImagesPending += dm_canvas_image(file.c_str(), p.x, p.y, p.w, p.h, style.tint.r, style.tint.g,
                                       style.tint.b, a, style.preserveAspect ? 1 : 0);
}

// An SVG gives the size it declares; any other file is read as a PNG, and one that is not a PNG
// has no size.
std::optional<ImageSize> CanvasRenderer::DoNaturalImageSize(std::string_view path)
{
    std::string key(path);
    if (auto it = m_ImageSizes.find(key); it != m_ImageSizes.end())
        return it->second;
    std::optional<ImageSize> size;
    const std::string& file = ImageFile(path);
    if (!file.empty()) {
        if (auto bytes = Resources::ReadFile(file)) {
            if (file.ends_with(".svg")) {
                if (auto declared = SvgSizing::NaturalSize(*bytes))
                    size = ImageSize{declared->width, declared->height};
            } else {
                size = PngSize(*bytes);
            }
        }
    }
    // Failures are cached too, as an empty optional, so a missing or unreadable image does not
    // cost a file read on each call.
    m_ImageSizes.emplace(key, size);
    return size;
}

// Shared by drawing and measuring, so both get their layout from the same script call. The
// rectangle is already in device pixels and the font size is scaled here; the returned width and
// height are in device pixels as well.
std::pair<float, float> CanvasRenderer::TextBlock(const std::vector<TextRun>& runs, const CanvasRect& pixels,
                                                  const TextStyle& style, float alpha, bool draw)
{
    float fontPx = style.fontSize * m_Transform.Scale();
    nlohmann::json list = nlohmann::json::array();
    for (const TextRun& run : runs) {
        nlohmann::json item = {{"text", run.text}, {"size", run.sizePercent}, {"font", run.font}};
        if (run.color) {
            // A run's colour replaces the label's red, green and blue; the alphas multiply.
            const Rgba& c = *run.color;
            // For example, a run alpha of 0.5 in a label of 0.8 drawn at 0.5 gives 0.2.
            float a = std::clamp(c.a * style.color.a * alpha, 0.0f, 1.0f);
            item["colour"] = "rgba(" + std::to_string(std::lround(c.r * 255)) + "," +
                             std::to_string(std::lround(c.g * 255)) + "," +
                             std::to_string(std::lround(c.b * 255)) + "," + std::to_string(a) + ")";
        } else {
            // Null marks a run without a colour of its own; the label's colour reaches the script
            // as separate arguments.
            item["colour"] = nullptr;
        }
        list.push_back(std::move(item));
    }
    // The run texts must be valid UTF-8, because dump() throws on other bytes by default.
    std::string text = list.dump();
    // The layout depends on the runs, the width, the size, the font and wrapping, not on colour.
    std::string key;
    // The separators keep run boundaries in the key, so "ab" followed by "c" differs from "a"
    // followed by "bc".
    for (const TextRun& run : runs)
        key += run.text + '\x1f' + std::to_string(run.sizePercent) + run.font + '\x1e';
    // Widths are keyed in quarter pixels: 100.1 becomes 400 and 100.2 becomes 401. The font size
    // is the scaled one, so a change of scale gives new keys.
    key += std::to_string(std::lround(pixels.w * 4)) + '|' + std::to_string(fontPx) + '|' + style.font +
           (style.wrap ? "|w" : "|n");
    float height = 0.0f;
    // The script writes the height through the pointer before it returns, so the local must
    // outlive the call.
    float width = dm_canvas_text(key.c_str(), text.c_str(), pixels.x, pixels.y, pixels.w, pixels.h, fontPx,
                                 style.color.r, style.color.g, style.color.b, style.color.a * alpha,
                                 style.font.c_str(), AlignIndex(style.horizontal), AlignIndex(style.vertical),
                                 style.wrap ? 1 : 0, draw ? 1 : 0, &height);
    return {width, height};
}

void CanvasRenderer::DoDrawText(const std::vector<TextRun>& runs, const CanvasRect& rect,
                                const TextStyle& style, float alpha)
{
    if (runs.empty() || style.color.a * alpha <= 0.0f)
        return;
    TextBlock(runs, ToPixels(rect), style, alpha, true);
}

CanvasRect CanvasRenderer::DoMeasureText(const std::vector<TextRun>& runs, float maxWidth,
                                         const TextStyle& style)
{
    float scale = m_Transform.Scale();
    // The limit goes in as pixels and the result comes back divided by the scale: at scale 2 a
    // limit of 300 is laid out in 600 pixels, and a block 500 pixels wide is reported as 250.
    auto [width, height] = TextBlock(runs, {0.0f, 0.0f, maxWidth * scale, 0.0f}, style, 1.0f, false);
    return {0.0f, 0.0f, width / scale, height / scale};
}

void CanvasRenderer::DoBeginWindowLayer()
{
    // Layers do not nest: a second begin is ignored, and the first end closes the layer.
    if (m_WindowLayer)
        return;
    m_WindowLayer = true;
    // The page's context keeps clips as saved states, so the canvas's are undone here and laid
    // again when the layer closes.
    for (std::size_t i = 0; i < m_Clips.size(); ++i)
        dm_canvas_unclip();
    m_CanvasClips = std::move(m_Clips);
    // A moved-from vector has no guaranteed contents, and the layer must start with no clips of
    // its own.
    m_Clips.clear();
    m_CanvasTransform = m_Transform;
    // One unit to the device pixel over the whole page canvas, the letterbox bars included.
    m_Transform = CanvasTransform(static_cast<float>(m_OutputWidth), static_cast<float>(m_OutputHeight),
                                  m_OutputWidth, m_OutputHeight);
}

void CanvasRenderer::DoEndWindowLayer()
{
    if (!m_WindowLayer)
        return;
    m_WindowLayer = false;
    // Clips pushed inside the layer and not popped are undone first, so that the canvas's clips
    // are not laid on top of them.
    for (std::size_t i = 0; i < m_Clips.size(); ++i)
        dm_canvas_unclip();
    m_Clips = std::move(m_CanvasClips);
    m_CanvasClips.clear();
    m_Transform = m_CanvasTransform;
    // Relaid in the order they were pushed, so later pops match. They are stored in device pixels
    // and need no transform.
    for (const CanvasRect& p : m_Clips)
        dm_canvas_clip(p.x, p.y, p.w, p.h);
}

void CanvasRenderer::DoPushClip(const CanvasRect& rect)
{
    CanvasRect p = ToPixels(rect);
    dm_canvas_clip(p.x, p.y, p.w, p.h);
    // m_Clips holds one entry for each clip now active on the page, which is how the window layer
    // knows how many to undo.
    m_Clips.push_back(p);
}

void CanvasRenderer::DoPopClip()
{
    // Inside a window layer the list holds only that layer's clips, so an extra pop cannot remove
    // one belonging to the canvas.
    if (m_Clips.empty()) {
        Log::Warning("Renderer: PopClip without a PushClip; ignored");
        return;
    }
    m_Clips.pop_back();
    dm_canvas_unclip();
}

} // namespace engine
