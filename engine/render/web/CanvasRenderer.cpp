#include "engine/render/web/CanvasRenderer.h"

#include "engine/core/Resources.h"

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
    return a == HorizontalAlignment::Left ? 0 : a == HorizontalAlignment::Center ? 1 : 2;
}

int AlignIndex(VerticalAlignment a)
{
    return a == VerticalAlignment::Top ? 0 : a == VerticalAlignment::Middle ? 1 : 2;
}

// Resource path -> file in the page's virtual file system ("" when there is none).
const std::string& ImageFile(std::string_view path)
{
    static std::unordered_map<std::string, std::string> files;
    std::string key(path);
    auto it = files.find(key);
    if (it == files.end())
        it = files.emplace(key, Resources::FilePath(path).value_or(std::string())).first;
    return it->second;
}

} // namespace

void CanvasRenderer::BeginFrame(int width, int height, const Rgba& background)
{
    m_Width = std::max(1, width);
    m_Height = std::max(1, height);
    m_ImagesPending = 0;
    dm_canvas_begin(m_Width, m_Height, background.r, background.g, background.b);
}

void CanvasRenderer::EndFrame()
{
    dm_canvas_end();
}

void CanvasRenderer::FillRect(const CanvasRect& rect, const Rgba& color, float alpha)
{
    float a = color.a * alpha;
    if (a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f)
        return;
    dm_canvas_fill(rect.x, rect.y, rect.w, rect.h, color.r, color.g, color.b, a);
}

void CanvasRenderer::FillRoundedRect(const CanvasRect& rect, float radius, const Rgba& color, float alpha)
{
    float a = color.a * alpha;
    if (a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f)
        return;
    dm_canvas_round(rect.x, rect.y, rect.w, rect.h, radius, color.r, color.g, color.b, a);
}

void CanvasRenderer::DrawImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style,
                               float alpha)
{
    float a = style.tint.a * alpha;
    const std::string& file = ImageFile(path);
    if (a <= 0.0f || file.empty() || rect.w <= 0.0f || rect.h <= 0.0f)
        return;
    m_ImagesPending += dm_canvas_image(file.c_str(), rect.x, rect.y, rect.w, rect.h, style.tint.r,
                                       style.tint.g, style.tint.b, a, style.preserveAspect ? 1 : 0);
}

float CanvasRenderer::TextBlock(const std::vector<TextRun>& runs, const CanvasRect& rect,
                                const TextStyle& style, float alpha, bool draw, float* height)
{
    nlohmann::json list = nlohmann::json::array();
    for (const TextRun& run : runs) {
        nlohmann::json item = {{"text", run.text}, {"size", run.sizePercent}, {"font", run.font}};
        if (run.color) {
            // A run's colour replaces the label's red, green and blue; the alphas multiply.
            const Rgba& c = *run.color;
            float a = std::clamp(c.a * style.color.a * alpha, 0.0f, 1.0f);
            item["colour"] = "rgba(" + std::to_string(std::lround(c.r * 255)) + "," +
                             std::to_string(std::lround(c.g * 255)) + "," +
                             std::to_string(std::lround(c.b * 255)) + "," + std::to_string(a) + ")";
        } else {
            item["colour"] = nullptr;
        }
        list.push_back(std::move(item));
    }
    std::string text = list.dump();
    // The layout depends on the runs, the width, the size, the font and wrapping, not on colour.
    std::string key;
    for (const TextRun& run : runs)
        key += run.text + '\x1f' + std::to_string(run.sizePercent) + run.font + '\x1e';
    key += std::to_string(std::lround(rect.w * 4)) + '|' + std::to_string(style.fontSize) + '|' + style.font +
           (style.wrap ? "|w" : "|n");
    return dm_canvas_text(key.c_str(), text.c_str(), rect.x, rect.y, rect.w, rect.h, style.fontSize,
                          style.color.r, style.color.g, style.color.b, style.color.a * alpha,
                          style.font.c_str(), AlignIndex(style.horizontal), AlignIndex(style.vertical),
                          style.wrap ? 1 : 0, draw ? 1 : 0, height);
}

void CanvasRenderer::DrawText(const std::vector<TextRun>& runs, const CanvasRect& rect,
                              const TextStyle& style, float alpha)
{
    if (runs.empty() || style.color.a * alpha <= 0.0f)
        return;
    float height = 0.0f;
    TextBlock(runs, rect, style, alpha, true, &height);
}

CanvasRect CanvasRenderer::MeasureText(const std::vector<TextRun>& runs, float maxWidth,
                                       const TextStyle& style)
{
    float height = 0.0f;
    float width = TextBlock(runs, {0.0f, 0.0f, maxWidth, 0.0f}, style, 1.0f, false, &height);
    return {0.0f, 0.0f, width, height};
}

void CanvasRenderer::PushClip(const CanvasRect& rect)
{
    dm_canvas_clip(rect.x, rect.y, rect.w, rect.h);
}

void CanvasRenderer::PopClip()
{
    dm_canvas_unclip();
}

} // namespace engine
