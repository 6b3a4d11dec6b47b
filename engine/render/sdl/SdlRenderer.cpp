#include "engine/render/sdl/SdlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/FrameRecord.h"
#include "engine/render/LayerPlanner.h"
#include "engine/render/LruCache.h"
#include "engine/render/TextLayout.h"
#include "engine/render/sdl/FontLibrary.h"
#include "engine/render/sdl/ImageCodecs.h"
#include "engine/render/sdl/ImageLibrary.h"
#include "engine/render/sdl/PixelBlend.h"
#include "engine/render/sdl/PngEncoder.h"
#include "engine/render/sdl/SdlHandles.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace engine {

namespace {

Uint8 ToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

// Red, green and blue as 0xRRGGBB: the part of a colour that is baked into a texture.
Uint32 PackRgb(const Rgba& c)
{
    return (Uint32{ToByte(c.r)} << 16) | (Uint32{ToByte(c.g)} << 8) | Uint32{ToByte(c.b)};
}

constexpr int FillTileSize = 256;

// Answers the line breaker from the open fonts.
class FontMeasurer : public TextMeasurer
{
public:
    explicit FontMeasurer(FontLibrary& fonts) : m_Fonts(fonts) {}

    int Width(const FontFace& face, std::string_view text) override
    {
        std::shared_ptr<TTF_Font> font = m_Fonts.Font(face.file, face.pixelSize);
        return FontLibrary::Measure(font.get(), text);
    }

    Metrics FaceMetrics(const FontFace& face) override
    {
        std::shared_ptr<TTF_Font> font = m_Fonts.Font(face.file, face.pixelSize);
        if (!font)
            return Metrics{face.pixelSize, face.pixelSize, face.pixelSize};
        return Metrics{TTF_FontAscent(font.get()), TTF_FontHeight(font.get()), TTF_FontLineSkip(font.get())};
    }

private:
    FontLibrary& m_Fonts;
};

} // namespace

struct SdlRenderer::Impl
{
    SDL_Renderer* renderer = nullptr;
    SDL_Window* window = nullptr;
    SurfaceHandle surface; // the offscreen target, null for a window
    float referenceWidth = 1080.0f;
    float referenceHeight = 1920.0f;
    Rgba barColor{0.0f, 0.0f, 0.0f, 1.0f};
    CanvasTransform transform;
    RenderStats stats;
    FontLibrary fonts;
    std::unique_ptr<ImageLibrary> images;
    // Colours are baked into text, corner and fill textures and only alpha is applied when
    // drawing: the software renderer copies an unmodulated texture several times faster than it
    // tints one, and a colour tween is rare next to a steady frame.
    LruCache<CachedTexture> glyphRuns{32u << 20};
    LruCache<TextLayout> layouts{2048};
    LruCache<CachedTexture> corners{4u << 20};
    LruCache<CachedTexture> fillTiles{8u << 20};
    std::vector<PixelRect> clips;
    PixelRect clip;
    // Inside a window layer: the canvas's mapping and clips, put back when it ends.
    bool windowLayer = false;
    CanvasTransform canvasTransform;
    std::vector<PixelRect> canvasClips;
    // SDL draws in software (always offscreen; in a window when no accelerated driver exists).
    bool software = false;
    // Offscreen, fills, texts and corners are blended straight into the surface (PixelBlend, the
    // same pixels as SDL's blitters, faster), and the kept picture is a surface copied in and out;
    // SDL draws only the images, and is flushed after each so that the order holds.
    bool direct = false;
    // Offscreen, an opaque fill is held back until something else is drawn, and a fill of exactly
    // its pixels after it is folded into its colour: a veil blended over the background alone is
    // one opaque colour, and is then stored once rather than stored and blended.
    struct HeldFill
    {
        PixelRect rect;
        std::uint32_t colour = 0;
    };
    std::optional<HeldFill> held;
    // The kept picture of a frame's first calls, the size of the output (see LayerPlanner).
    bool layersSupported = false;
    LayerPlanner planner;
    CachedTexture layer;
    PixelRect layerCanvas;
    // The calls of the frame the output holds, and while a frame is drawn over it, the pixels drawn
    // anew. A window's back buffer is not kept after it is presented, so a window draws into a
    // texture of the output's size that is (`kept`, null when target textures are missing or it
    // cannot be made) and presents by one copy of it.
    bool repaints = true;
    FrameRecord lastFrame;
    std::optional<PixelRect> repaintArea;
    CachedTexture kept;
    // The frame being drawn goes into `kept`.
    bool drawingKept = false;
    bool keptFailed = false;

    ~Impl()
    {
        layer.texture.reset();
        kept.texture.reset();
        glyphRuns.Clear();
        corners.Clear();
        fillTiles.Clear();
        images.reset();
        if (renderer)
            SDL_DestroyRenderer(renderer);
    }

    void UpdateTransform()
    {
        int outW = 0;
        int outH = 0;
        if (surface) {
            outW = surface->w;
            outH = surface->h;
        } else if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) {
            outW = transform.OutputWidth();
            outH = transform.OutputHeight();
        }
        int winW = 0;
        int winH = 0;
        if (window)
            SDL_GetWindowSize(window, &winW, &winH);
        transform = CanvasTransform(referenceWidth, referenceHeight, outW, outH, winW, winH);
    }

    // Where the frame's calls land: the kept texture of a window, else the output itself.
    SDL_Texture* Output() const { return drawingKept ? kept.texture.get() : nullptr; }

    // Whether a window keeps its frames in a texture (the record is then worth keeping).
    bool KeepsWindowFrames() const { return !surface && repaints && layersSupported && !keptFailed; }

    // Points drawing at the output for a new frame: for a window that keeps its frames, its kept
    // texture, made (and the record dropped, since it holds nothing yet) when missing or of another
    // size. Called with the back buffer as the target, after UpdateTransform.
    void BindOutput()
    {
        drawingKept = false;
        if (!KeepsWindowFrames()) {
            if (kept.texture) {
                kept = CachedTexture{};
                lastFrame.Clear();
            }
            return;
        }
        const int w = transform.OutputWidth();
        const int h = transform.OutputHeight();
        if (kept.texture && (kept.width != w || kept.height != h)) {
            kept = CachedTexture{};
            lastFrame.Clear();
        }
        if (!kept.texture) {
            lastFrame.Clear();
            kept.texture.reset(
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
            kept.width = w;
            kept.height = h;
            if (kept.texture)
                SDL_SetTextureBlendMode(kept.texture.get(), SDL_BLENDMODE_NONE);
        }
        if (!kept.texture || SDL_SetRenderTarget(renderer, kept.texture.get()) != 0) {
            // Drawn whole into the back buffer from now on.
            Log::Warning(std::string("A window frame cannot be kept, drawing every frame whole: ") +
                         SDL_GetError());
            kept = CachedTexture{};
            keptFailed = true;
            lastFrame.Clear();
            return;
        }
        drawingKept = true;
    }

    // The output stopped holding the last frame (its targets were lost): the next is drawn whole.
    void ForgetOutput()
    {
        DropLayer();
        lastFrame.Clear();
    }

    // Reads output pixels: for a window that keeps its frames, from the kept frame.
    bool ReadOutput(const SDL_Rect* rect, void* pixels, int pitch)
    {
        const bool fromKept =
            !surface && kept.texture && !drawingKept && SDL_GetRenderTarget(renderer) == nullptr;
        if (fromKept && SDL_SetRenderTarget(renderer, kept.texture.get()) != 0)
            return false;
        const bool read = SDL_RenderReadPixels(renderer, rect, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
        if (fromKept)
            SDL_SetRenderTarget(renderer, nullptr);
        return read;
    }

    // The bars in the bar colour and the canvas in the background, clipping reset to the canvas.
    void StartFrame(const Rgba& background)
    {
        Settle();
        clips.clear();
        // The bars and the canvas are painted side by side rather than one over the other: a clear
        // of the whole output costs as much as the canvas fill again.
        const PixelRect canvas = transform.CanvasArea();
        const PixelRect output{0, 0, transform.OutputWidth(), transform.OutputHeight()};
        const PixelRect bars[4] = {{0, 0, output.w, canvas.y},
                                   {0, canvas.Bottom(), output.w, output.h - canvas.Bottom()},
                                   {0, canvas.y, canvas.x, canvas.h},
                                   {canvas.Right(), canvas.y, output.w - canvas.Right(), canvas.h}};
        clip = repaintArea ? output.Intersect(*repaintArea) : output;
        SDL_RenderSetClipRect(renderer, nullptr);
        Rgba bar = barColor;
        bar.a = 1.0f;
        for (const PixelRect& b : bars)
            Fill(b, bar, 1.0f);
        ApplyClip();
        Rgba opaque = background;
        opaque.a = 1.0f;
        Fill(canvas, opaque, 1.0f);
    }

    // Paints the held fill: before anything else is drawn over the output or read from it.
    void Settle()
    {
        if (!held)
            return;
        PixelBlend::Fill(OutputPixels(), held->rect, held->colour, 255);
        held.reset();
    }

    PixelBlend::Target OutputPixels() const
    {
        return {static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h};
    }

    // Row by row between two surfaces of the output's size.
    static void CopyPixels(const SDL_Surface& from, SDL_Surface& to)
    {
        const int bytes = std::min(from.w, to.w) * 4;
        for (int y = 0; y < std::min(from.h, to.h); ++y)
            std::memcpy(static_cast<Uint8*>(to.pixels) + static_cast<std::ptrdiff_t>(y) * to.pitch,
                        static_cast<const Uint8*>(from.pixels) + static_cast<std::ptrdiff_t>(y) * from.pitch,
                        static_cast<std::size_t>(bytes));
    }

    // Copies the kept picture over the whole output, as it is.
    void CopyLayer()
    {
        if (direct) {
            held.reset();
            CopyPixels(*layer.surface, *surface);
            ++stats.drawCalls;
            return;
        }
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetTextureColorMod(layer.texture.get(), 255, 255, 255);
        SDL_SetTextureAlphaMod(layer.texture.get(), 255);
        SDL_RenderCopy(renderer, layer.texture.get(), nullptr, nullptr);
        ++stats.drawCalls;
        ApplyClip();
    }

    // Draws into the output again after a picture was being drawn, and keeps the picture.
    void FinishLayer()
    {
        if (!planner.Pending())
            return;
        if (direct) {
            // The output holds what the picture is cut from.
            Settle();
            CopyPixels(*surface, *layer.surface);
            ++stats.drawCalls;
        } else {
            SDL_SetRenderTarget(renderer, Output());
            CopyLayer();
        }
        planner.Kept();
        ++stats.layersKept;
    }

    void DropLayer()
    {
        if (planner.Pending() && !direct)
            SDL_SetRenderTarget(renderer, Output());
        planner.Forget();
        layer = CachedTexture{};
    }

    void ApplyClip()
    {
        clip = clips.empty() ? transform.CanvasArea() : clips.back();
        if (repaintArea)
            clip = clip.Intersect(*repaintArea);
        SDL_Rect rect{clip.x, clip.y, std::max(clip.w, 0), std::max(clip.h, 0)};
        SDL_RenderSetClipRect(renderer, &rect);
    }

    void Fill(const PixelRect& rect, const Rgba& color, float alpha)
    {
        Uint8 a = ToByte(color.a * alpha);
        PixelRect visible = rect.Intersect(clip);
        if (a == 0 || visible.Empty())
            return;
        if (direct) {
            visible = visible.Intersect(PixelRect{0, 0, surface->w, surface->h});
            if (visible.Empty())
                return;
            if (held && held->rect == visible) {
                // Every pixel under it is the held colour, so every pixel comes out the same.
                const std::uint32_t colour = PackRgb(color);
                if (a != 255)
                    PixelBlend::Fill(PixelBlend::Target{&held->colour, 1, 1, 1}, PixelRect{0, 0, 1, 1},
                                     colour, a);
                else
                    held->colour = 0xFF000000u | colour;
                return;
            }
            Settle();
            if (a == 255) {
                held = HeldFill{visible, 0xFF000000u | PackRgb(color)};
                ++stats.drawCalls;
                return;
            }
            PixelBlend::Fill(OutputPixels(), visible, PackRgb(color), a);
            ++stats.drawCalls;
            return;
        }
        if (a == 255 && !software) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), 255);
            SDL_Rect r{visible.x, visible.y, visible.w, visible.h};
            SDL_RenderFillRect(renderer, &r);
            ++stats.drawCalls;
            return;
        }
        // A translucent fill is a copy of opaque tiles of the colour at a constant alpha, which
        // the software renderer blends about four times as fast as a blended rectangle fill. In
        // software an opaque fill is a tile copy too: SDL fills rectangles with non-temporal
        // stores, which push the pixels out of the cache just before the next draw blends over
        // them; a copy writes through the cache and leaves a frame about a third faster.
        const bool opaque = a == 255;
        const CachedTexture* tile = FillTile(PackRgb(color), opaque);
        if (!tile)
            return;
        if (!opaque)
            SDL_SetTextureAlphaMod(tile->texture.get(), a);
        for (int y = visible.y; y < visible.Bottom(); y += FillTileSize)
            for (int x = visible.x; x < visible.Right(); x += FillTileSize) {
                SDL_Rect source{0, 0, std::min(FillTileSize, visible.Right() - x),
                                std::min(FillTileSize, visible.Bottom() - y)};
                SDL_Rect dest{x, y, source.w, source.h};
                SDL_RenderCopy(renderer, tile->texture.get(), &source, &dest);
                ++stats.drawCalls;
            }
    }

    // A tile of one colour: copied as it is when opaque, else blended at an alpha set per fill.
    const CachedTexture* FillTile(Uint32 rgb, bool opaque)
    {
        std::string key = (opaque ? "o" : "b") + std::to_string(rgb);
        if (CachedTexture* found = fillTiles.Find(key))
            return found->texture ? found : nullptr;
        ++stats.shapeRasterisations;
        CachedTexture made;
        made.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                             FillTileSize, FillTileSize));
        if (made.texture) {
            std::vector<Uint32> pixels(static_cast<std::size_t>(FillTileSize * FillTileSize),
                                       0xFF000000u | rgb);
            SDL_UpdateTexture(made.texture.get(), nullptr, pixels.data(), FillTileSize * 4);
            SDL_SetTextureBlendMode(made.texture.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            made.width = FillTileSize;
            made.height = FillTileSize;
        }
        CachedTexture& stored = fillTiles.Insert(key, std::move(made), FillTileSize * FillTileSize * 4);
        return stored.texture ? &stored : nullptr;
    }

    // Copies a texture whose colours are final; only the alpha of the groups applies.
    void Copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& dest, float alpha)
    {
        Copy(texture, source, dest, Rgba{1, 1, 1, 1}, alpha);
    }

    void Copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& dest, const Rgba& tint,
              float alpha)
    {
        Uint8 a = ToByte(tint.a * alpha);
        if (a == 0 || clip.Empty())
            return;
        SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
        SDL_SetTextureAlphaMod(texture, a);
        if (direct)
            Settle();
        SDL_RenderCopy(renderer, texture, source, &dest);
        ++stats.drawCalls;
        if (direct)
            SDL_RenderFlush(renderer);
    }

    // Copies `area` of a text's or corner's picture to (x, y); only the alpha of the groups applies.
    void Copy(const CachedTexture& picture, const PixelRect& area, int x, int y, float alpha)
    {
        if (!picture.surface) {
            const SDL_Rect source{area.x, area.y, area.w, area.h};
            Copy(picture.texture.get(), &source, SDL_Rect{x, y, area.w, area.h}, alpha);
            return;
        }
        const Uint8 a = ToByte(alpha);
        if (a == 0 || clip.Empty())
            return;
        Settle();
        const SDL_Surface& from = *picture.surface;
        PixelBlend::Copy(OutputPixels(), clip,
                         {static_cast<const std::uint32_t*>(from.pixels), from.pitch / 4, from.w, from.h},
                         area, x, y, a);
        ++stats.drawCalls;
    }

    // A text's or corner's pixels as they are drawn: offscreen kept in memory (in ARGB8888), else
    // a texture blended as it is copied.
    void Keep(CachedTexture& made, SurfaceHandle pixels)
    {
        made.width = pixels->w;
        made.height = pixels->h;
        if (direct) {
            if (pixels->format->format != SDL_PIXELFORMAT_ARGB8888)
                pixels.reset(SDL_ConvertSurfaceFormat(pixels.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            made.surface = std::move(pixels);
            return;
        }
        made.texture.reset(SDL_CreateTextureFromSurface(renderer, pixels.get()));
        if (made.texture)
            SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
    }

    const CachedTexture* GlyphRun(const FontFace& face, Uint32 rgb, const std::string& text)
    {
        std::string key;
        key.reserve(face.file.size() + text.size() + 16);
        key.append(face.file).append(1, '\x1f').append(std::to_string(face.pixelSize)).append(1, '\x1f');
        key.append(std::to_string(rgb)).append(1, '\x1f').append(text);
        if (CachedTexture* found = glyphRuns.Find(key)) {
            ++stats.textCacheHits;
            return found->Drawable() ? found : nullptr;
        }
        ++stats.textRasterisations;
        CachedTexture made;
        std::shared_ptr<TTF_Font> font = fonts.Font(face.file, face.pixelSize);
        if (font) {
            SDL_Color color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                            static_cast<Uint8>(rgb), 255};
            SurfaceHandle rendered(TTF_RenderUTF8_Blended(font.get(), text.c_str(), color));
            if (rendered)
                Keep(made, std::move(rendered));
        }
        std::size_t cost = static_cast<std::size_t>(made.width) * static_cast<std::size_t>(made.height) * 4u;
        CachedTexture& stored = glyphRuns.Insert(key, std::move(made), cost);
        return stored.Drawable() ? &stored : nullptr;
    }

    // A disc of the corner radius in the panel's colour; its four quarters are the four corners.
    const CachedTexture* Corner(int radius, Uint32 rgb)
    {
        std::string key = std::to_string(radius) + '/' + std::to_string(rgb);
        if (CachedTexture* found = corners.Find(key))
            return found->Drawable() ? found : nullptr;
        ++stats.shapeRasterisations;
        CachedTexture made;
        int size = radius * 2;
        SurfaceHandle disc(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
        if (disc) {
            SDL_LockSurface(disc.get());
            constexpr int Samples = 4;
            const float r = static_cast<float>(radius);
            for (int y = 0; y < size; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(disc->pixels) + y * disc->pitch);
                for (int x = 0; x < size; ++x) {
                    int inside = 0;
                    for (int sy = 0; sy < Samples; ++sy)
                        for (int sx = 0; sx < Samples; ++sx) {
                            float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / Samples - r;
                            float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / Samples - r;
                            inside += px * px + py * py <= r * r ? 1 : 0;
                        }
                    Uint32 alpha = static_cast<Uint32>(inside * 255 / (Samples * Samples));
                    row[x] = (alpha << 24) | rgb;
                }
            }
            SDL_UnlockSurface(disc.get());
            Keep(made, std::move(disc));
        }
        CachedTexture& stored =
            corners.Insert(key, std::move(made), static_cast<std::size_t>(size * size * 4));
        return stored.Drawable() ? &stored : nullptr;
    }

    // Where an image is drawn, in pixels; nullopt when it is not drawn at all.
    std::optional<PixelRect> ImagePixels(std::string_view path, const CanvasRect& rect,
                                         const ImageStyle& style)
    {
        if (rect.w <= 0.0f || rect.h <= 0.0f)
            return std::nullopt;
        CanvasRect target = rect;
        if (style.preserveAspect) {
            std::optional<SvgSizing::Size> natural = images->NaturalSize(path);
            if (!natural)
                return std::nullopt;
            float scale = std::min(rect.w / natural->width, rect.h / natural->height);
            target.w = natural->width * scale;
            target.h = natural->height * scale;
            target.x = rect.x + (rect.w - target.w) * 0.5f;
            target.y = rect.y + (rect.h - target.h) * 0.5f;
        }
        PixelRect px = transform.ToPixels(target);
        if (px.Empty())
            return std::nullopt;
        return px;
    }

    // Lays the text out and makes its glyph runs; draws them when `draw` (the lines the clip
    // leaves out are then skipped). Not drawing, it stops once `limit` runs have been rasterised.
    void Text(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style, float alpha,
              bool draw, int limit = std::numeric_limits<int>::max())
    {
        const long rasterisedBefore = stats.textRasterisations;
        PixelRect px = transform.ToPixels(rect);
        const TextLayout& layout = Layout(runs, style, std::max(px.w, 1));
        int top = px.y;
        if (style.vertical == VerticalAlignment::Middle)
            top += (px.h - layout.Height()) / 2;
        else if (style.vertical == VerticalAlignment::Bottom)
            top += px.h - layout.Height();
        for (const TextLayout::Line& line : layout.Lines()) {
            int y = top + line.y;
            if (draw && (y >= clip.Bottom() || y + line.height <= clip.y))
                continue;
            int x = px.x;
            if (style.horizontal == HorizontalAlignment::Center)
                x += (px.w - line.width) / 2;
            else if (style.horizontal == HorizontalAlignment::Right)
                x += px.w - line.width;
            for (const TextLayout::Segment& segment : line.segments) {
                if (!draw && stats.textRasterisations - rasterisedBefore >= limit)
                    return;
                const TextRun& run = runs[static_cast<std::size_t>(segment.run)];
                Rgba color = style.color;
                if (run.color) {
                    color.r = run.color->r;
                    color.g = run.color->g;
                    color.b = run.color->b;
                    color.a *= run.color->a;
                }
                const CachedTexture* texture = GlyphRun(layout.Faces()[static_cast<std::size_t>(segment.run)],
                                                        PackRgb(color), segment.text);
                if (!texture || !draw)
                    continue;
                Copy(*texture, PixelRect{0, 0, texture->width, texture->height}, x + segment.x, y + segment.y,
                     color.a * alpha);
            }
        }
    }

    const TextLayout& Layout(const std::vector<TextRun>& runs, const TextStyle& style, int maxWidth)
    {
        float basePixels = style.fontSize * transform.Scale();
        std::vector<TextLayout::RunInput> inputs;
        inputs.reserve(runs.size());
        std::string key;
        key.append(style.wrap ? "w" : "n").append(std::to_string(style.wrap ? maxWidth : 0));
        for (const TextRun& run : runs) {
            FontFace face;
            face.file = FontLibrary::ResolveFile(run.font.empty() ? style.font : run.font);
            float percent = std::isfinite(run.sizePercent) ? std::max(run.sizePercent, 0.0f) : 100.0f;
            face.pixelSize =
                std::clamp(static_cast<int>(std::lround(basePixels * percent / 100.0f)), 1, 2048);
            key.append(1, '\x1e').append(face.file).append(1, '\x1f').append(std::to_string(face.pixelSize));
            key.append(1, '\x1f').append(run.text);
            inputs.push_back(TextLayout::RunInput{run.text, std::move(face)});
        }
        if (TextLayout* found = layouts.Find(key)) {
            ++stats.layoutCacheHits;
            return *found;
        }
        ++stats.layouts;
        FontMeasurer measurer(fonts);
        return layouts.Insert(key, TextLayout::Build(inputs, maxWidth, style.wrap, measurer), 1);
    }
};

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl))
{
    SDL_RendererInfo info{};
    m_Impl->software = m_Impl->surface || (SDL_GetRendererInfo(m_Impl->renderer, &info) == 0 &&
                                           (info.flags & SDL_RENDERER_SOFTWARE) != 0);
    m_Impl->direct = m_Impl->surface != nullptr;
    m_Impl->images = std::make_unique<ImageLibrary>(m_Impl->renderer, m_Impl->stats);
    m_Impl->layersSupported = SDL_RenderTargetSupported(m_Impl->renderer) == SDL_TRUE;
    m_Impl->UpdateTransform();
    m_Impl->ApplyClip();
}

SdlRenderer::~SdlRenderer() = default;

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height)
{
    auto impl = std::make_unique<Impl>();
    impl->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                       SDL_PIXELFORMAT_ARGB8888));
    if (impl->surface)
        impl->renderer = SDL_CreateSoftwareRenderer(impl->surface.get());
    if (!impl->renderer) {
        Log::Error(std::string("The offscreen renderer cannot be created: ") + SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(SDL_Window* window, const WindowOptions& options)
{
    if (!window)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    Uint32 flags = options.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (options.vsync)
        flags |= SDL_RENDERER_PRESENTVSYNC;
    impl->renderer = SDL_CreateRenderer(window, -1, flags);
    if (!impl->renderer && !options.software) {
        Log::Warning(std::string("No accelerated renderer, drawing in software: ") + SDL_GetError());
        impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!impl->renderer) {
        Log::Error(std::string("The window renderer cannot be created: ") + SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

void SdlRenderer::DoSetReferenceSize(float width, float height)
{
    m_Impl->referenceWidth = width;
    m_Impl->referenceHeight = height;
    m_Impl->UpdateTransform();
    m_Impl->ApplyClip();
}

void SdlRenderer::DoSetBarColor(const Rgba& color)
{
    m_Impl->barColor = color;
}

const CanvasTransform& SdlRenderer::DoTransform() const
{
    return m_Impl->transform;
}

void SdlRenderer::ResizeOffscreen(int width, int height)
{
    if (!m_Impl->surface)
        return;
    SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                         SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr;
    if (!renderer) {
        Log::Error(std::string("The offscreen renderer cannot be resized: ") + SDL_GetError());
        return;
    }
    ClearCaches();
    m_Impl->images.reset();
    SDL_DestroyRenderer(m_Impl->renderer);
    m_Impl->renderer = renderer;
    m_Impl->surface = std::move(surface);
    m_Impl->images = std::make_unique<ImageLibrary>(m_Impl->renderer, m_Impl->stats);
    m_Impl->UpdateTransform();
    m_Impl->ApplyClip();
}

void SdlRenderer::DoBeginFrame(const Rgba& background)
{
    Impl& d = *m_Impl;
    if (d.planner.Pending())
        d.planner.Forget();
    SDL_SetRenderTarget(d.renderer, nullptr);
    // Whoever draws this frame does not record it.
    d.lastFrame.Clear();
    d.repaintArea.reset();
    d.UpdateTransform();
    d.BindOutput();
    d.StartFrame(background);
}

Renderer::LayerPlan SdlRenderer::DoBeginFrameFromLayer(const Rgba& background,
                                                       const std::vector<std::uint64_t>& prefixes,
                                                       const std::optional<PixelRect>& changed)
{
    Impl& d = *m_Impl;
    d.repaintArea.reset();
    if (d.planner.Pending())
        d.planner.Forget();
    SDL_SetRenderTarget(d.renderer, nullptr);
    d.UpdateTransform();
    d.BindOutput();
    // Over the last frame when few of its pixels change.
    const long outputArea = static_cast<long>(d.transform.OutputWidth()) * d.transform.OutputHeight();
    if (changed && (d.surface || d.drawingKept) && d.repaints && d.lastFrame.valid &&
        FrameRecord::Worth(static_cast<long>(changed->w) * changed->h, outputArea)) {
        d.planner.Skip(prefixes);
        d.repaintArea = changed->Empty() ? PixelRect{} : *changed;
        d.clips.clear();
        ++d.stats.framesRepainted;
        if (changed->Empty())
            d.ApplyClip();
        else
            d.StartFrame(background);
        return LayerPlan{.repainted = true, .area = *d.repaintArea};
    }
    if (!d.layersSupported) {
        DoBeginFrame(background);
        return {};
    }
    const int w = d.transform.OutputWidth();
    const int h = d.transform.OutputHeight();
    if (d.layer.Drawable() &&
        (d.layer.width != w || d.layer.height != h || d.layerCanvas != d.transform.CanvasArea()))
        d.DropLayer();
    LayerPlan plan = d.planner.Plan(prefixes);
    if (d.direct) {
        // Drawn on the output, which is copied into the picture when it is kept.
        if (plan.keep != 0 && !d.layer.surface) {
            d.layer.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
            d.layer.width = w;
            d.layer.height = h;
            d.layerCanvas = d.transform.CanvasArea();
        }
        if (plan.keep != 0 && !d.layer.surface) {
            d.DropLayer();
            DoBeginFrame(background);
            return {};
        }
        d.clips.clear();
        if (plan.reused != 0) {
            ++d.stats.layersReused;
            d.CopyLayer();
            d.ApplyClip();
        } else {
            d.StartFrame(background);
        }
        return plan;
    }
    if (plan.keep != 0 && !d.layer.texture) {
        d.layer.texture.reset(
            SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
        d.layer.width = w;
        d.layer.height = h;
        d.layerCanvas = d.transform.CanvasArea();
        if (d.layer.texture)
            SDL_SetTextureBlendMode(d.layer.texture.get(), SDL_BLENDMODE_NONE);
    }
    if (plan.keep != 0 && (!d.layer.texture || SDL_SetRenderTarget(d.renderer, d.layer.texture.get()) != 0)) {
        d.DropLayer();
        DoBeginFrame(background);
        return {};
    }
    d.clips.clear();
    if (plan.reused != 0) {
        ++d.stats.layersReused;
        // Drawing on into the picture, it already holds the reused calls; else they go on the output.
        if (plan.keep == 0)
            d.CopyLayer();
        else
            d.ApplyClip();
    } else {
        d.StartFrame(background);
    }
    return plan;
}

void SdlRenderer::DoKeepLayer()
{
    m_Impl->FinishLayer();
}

bool SdlRenderer::DoKeepsLayers() const
{
    return m_Impl->layersSupported;
}

FrameRecord* SdlRenderer::DoLastFrame()
{
    const Impl& d = *m_Impl;
    return (d.surface && d.repaints) || d.KeepsWindowFrames() ? &m_Impl->lastFrame : nullptr;
}

void SdlRenderer::SetRepaints(bool repaints)
{
    m_Impl->repaints = repaints;
    m_Impl->lastFrame.Clear();
}

void SdlRenderer::DoEndFrame()
{
    Impl& d = *m_Impl;
    d.FinishLayer();
    d.Settle();
    if (d.repaintArea) {
        d.repaintArea.reset();
        d.ApplyClip();
    }
    if (d.surface) {
        SDL_RenderFlush(d.renderer);
        return;
    }
    if (d.drawingKept) {
        // The kept frame, copied as it is over the whole back buffer.
        d.drawingKept = false;
        SDL_SetRenderTarget(d.renderer, nullptr);
        SDL_RenderSetClipRect(d.renderer, nullptr);
        SDL_SetTextureColorMod(d.kept.texture.get(), 255, 255, 255);
        SDL_SetTextureAlphaMod(d.kept.texture.get(), 255);
        SDL_RenderCopy(d.renderer, d.kept.texture.get(), nullptr, nullptr);
        ++d.stats.drawCalls;
    } else {
        // Drawn straight into the back buffer, which is not kept.
        d.lastFrame.Clear();
    }
    SDL_RenderPresent(d.renderer);
}

void SdlRenderer::OutputLost()
{
    m_Impl->ForgetOutput();
}

void SdlRenderer::DoFillRect(const CanvasRect& rect, const Rgba& color, float alpha)
{
    m_Impl->Fill(m_Impl->transform.ToPixels(rect), color, alpha);
}

void SdlRenderer::DoFillRoundedRect(const CanvasRect& rect, float radius, const Rgba& color, float alpha)
{
    Impl& d = *m_Impl;
    PixelRect px = d.transform.ToPixels(rect);
    int r = static_cast<int>(std::lround(radius * d.transform.Scale()));
    r = std::clamp(r, 0, std::min(px.w, px.h) / 2);
    if (r <= 0 || px.Empty()) {
        d.Fill(px, color, alpha);
        return;
    }
    if (ToByte(color.a * alpha) == 0 || d.clip.Empty())
        return;
    const CachedTexture* disc = d.Corner(r, PackRgb(color));
    if (!disc) {
        d.Fill(px, color, alpha);
        return;
    }
    // Three bands and four corners that do not overlap, so a translucent panel blends once.
    d.Fill(PixelRect{px.x + r, px.y, px.w - 2 * r, r}, color, alpha);
    d.Fill(PixelRect{px.x, px.y + r, px.w, px.h - 2 * r}, color, alpha);
    d.Fill(PixelRect{px.x + r, px.Bottom() - r, px.w - 2 * r, r}, color, alpha);
    const int left = px.x;
    const int top = px.y;
    const int right = px.Right() - r;
    const int bottom = px.Bottom() - r;
    const PixelRect sources[4] = {{0, 0, r, r}, {r, 0, r, r}, {0, r, r, r}, {r, r, r, r}};
    const int xs[4] = {left, right, left, right};
    const int ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i)
        d.Copy(*disc, sources[i], xs[i], ys[i], color.a * alpha);
}

void SdlRenderer::DoDrawImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style,
                              float alpha)
{
    Impl& d = *m_Impl;
    if (ToByte(style.tint.a * alpha) == 0 || d.clip.Empty())
        return;
    std::optional<PixelRect> px = d.ImagePixels(path, rect, style);
    if (!px || px->Intersect(d.clip).Empty())
        return;
    const CachedTexture* texture = d.images->Texture(path, px->w, px->h);
    if (!texture)
        return;
    d.Copy(texture->texture.get(), nullptr, SDL_Rect{px->x, px->y, px->w, px->h}, style.tint, alpha);
}

std::optional<ImageSize> SdlRenderer::DoNaturalImageSize(std::string_view path)
{
    std::optional<SvgSizing::Size> natural = m_Impl->images->NaturalSize(path);
    if (!natural)
        return std::nullopt;
    return ImageSize{natural->width, natural->height};
}

void SdlRenderer::DoDrawText(const std::vector<TextRun>& runs, const CanvasRect& rect, const TextStyle& style,
                             float alpha)
{
    Impl& d = *m_Impl;
    if (runs.empty() || ToByte(style.color.a * alpha) == 0 || d.clip.Empty())
        return;
    d.Text(runs, rect, style, alpha, true);
}

int SdlRenderer::DoPrepareText(const std::vector<TextRun>& runs, const CanvasRect& rect,
                               const TextStyle& style, int limit)
{
    Impl& d = *m_Impl;
    if (runs.empty() || limit <= 0)
        return 0;
    const long before = d.stats.Rasterisations();
    d.Text(runs, rect, style, 1.0f, false, limit);
    return static_cast<int>(d.stats.Rasterisations() - before);
}

int SdlRenderer::DoPrepareImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style)
{
    Impl& d = *m_Impl;
    const long before = d.stats.Rasterisations();
    std::optional<PixelRect> px = d.ImagePixels(path, rect, style);
    if (px)
        d.images->Texture(path, px->w, px->h);
    return static_cast<int>(d.stats.Rasterisations() - before);
}

int SdlRenderer::DoPrepareRoundedRect(const CanvasRect& rect, float radius, const Rgba& color)
{
    Impl& d = *m_Impl;
    const long before = d.stats.Rasterisations();
    PixelRect px = d.transform.ToPixels(rect);
    int r = static_cast<int>(std::lround(radius * d.transform.Scale()));
    r = std::clamp(r, 0, std::min(px.w, px.h) / 2);
    if (color.a > 0.0f && !px.Empty()) {
        // A screen's first frames are those of its fade-in, drawn translucent; after it, opaque.
        // Offscreen, fills need no tiles.
        if (!d.direct)
            d.FillTile(PackRgb(color), false);
        if (ToByte(color.a) == 255 && d.software && !d.direct)
            d.FillTile(PackRgb(color), true);
        if (r > 0)
            d.Corner(r, PackRgb(color));
    }
    return static_cast<int>(d.stats.Rasterisations() - before);
}

std::optional<PixelRect> SdlRenderer::DoTextBounds(const std::vector<TextRun>& runs, const CanvasRect& rect,
                                                   const TextStyle& style)
{
    Impl& d = *m_Impl;
    if (runs.empty())
        return PixelRect{};
    // Placed as Text() places it; each segment's texture is a line high at most and may hold
    // trailing spaces and a glyph's overhang, so a line's height more on every side.
    const PixelRect px = d.transform.ToPixels(rect);
    const TextLayout& layout = d.Layout(runs, style, std::max(px.w, 1));
    int top = px.y;
    if (style.vertical == VerticalAlignment::Middle)
        top += (px.h - layout.Height()) / 2;
    else if (style.vertical == VerticalAlignment::Bottom)
        top += px.h - layout.Height();
    PixelRect bounds;
    for (const TextLayout::Line& line : layout.Lines()) {
        int x = px.x;
        if (style.horizontal == HorizontalAlignment::Center)
            x += (px.w - line.width) / 2;
        else if (style.horizontal == HorizontalAlignment::Right)
            x += px.w - line.width;
        int left = x;
        int right = x + line.width;
        for (const TextLayout::Segment& segment : line.segments) {
            left = std::min(left, x + segment.x);
            right = std::max(right, x + segment.x + segment.width);
        }
        const int margin = std::max(line.height, 1);
        const PixelRect box{left - margin, top + line.y - margin, right - left + 2 * margin,
                            line.height + 2 * margin};
        if (bounds.Empty()) {
            bounds = box;
            continue;
        }
        const int l = std::min(bounds.x, box.x);
        const int t = std::min(bounds.y, box.y);
        bounds = PixelRect{l, t, std::max(bounds.Right(), box.Right()) - l,
                           std::max(bounds.Bottom(), box.Bottom()) - t};
    }
    return bounds;
}

CanvasRect SdlRenderer::DoMeasureText(const std::vector<TextRun>& runs, float maxWidth,
                                      const TextStyle& style)
{
    Impl& d = *m_Impl;
    int maxPixels = std::max(static_cast<int>(std::lround(maxWidth * d.transform.Scale())), 1);
    const TextLayout& layout = d.Layout(runs, style, maxPixels);
    float scale = d.transform.Scale();
    return CanvasRect{0.0f, 0.0f, static_cast<float>(layout.Width()) / scale,
                      static_cast<float>(layout.Height()) / scale};
}

void SdlRenderer::DoBeginWindowLayer()
{
    Impl& d = *m_Impl;
    if (d.windowLayer)
        return;
    d.windowLayer = true;
    d.canvasTransform = d.transform;
    d.canvasClips = std::move(d.clips);
    d.clips.clear();
    // One canvas unit to the pixel over the whole output: the canvas area is then the output.
    const int w = d.transform.OutputWidth(), h = d.transform.OutputHeight();
    d.transform = CanvasTransform(static_cast<float>(w), static_cast<float>(h), w, h);
    d.ApplyClip();
}

void SdlRenderer::DoEndWindowLayer()
{
    Impl& d = *m_Impl;
    if (!d.windowLayer)
        return;
    d.windowLayer = false;
    d.transform = d.canvasTransform;
    d.clips = std::move(d.canvasClips);
    d.canvasClips.clear();
    d.ApplyClip();
}

void SdlRenderer::DoPushClip(const CanvasRect& rect)
{
    Impl& d = *m_Impl;
    PixelRect next = d.transform.ToPixels(rect).Intersect(d.clip);
    d.clips.push_back(next);
    d.ApplyClip();
}

void SdlRenderer::DoPopClip()
{
    Impl& d = *m_Impl;
    if (d.clips.empty()) {
        Log::Warning("Renderer: PopClip without a matching PushClip");
        return;
    }
    d.clips.pop_back();
    d.ApplyClip();
}

namespace {

// The image is encoded into memory first, so that what reaches the file can be checked as a whole:
// a file writer that reports a full disk as success would leave a damaged screenshot behind.
bool EncodePng(SDL_Surface* source, std::string& png)
{
    SurfaceHandle converted;
    if (source->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted.reset(SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted)
            return false;
        source = converted.get();
    }
    if (SDL_LockSurface(source) != 0)
        return false;
    const bool encoded = PngEncoder::Encode(source->pixels, source->w, source->h, source->pitch, png);
    SDL_UnlockSurface(source);
    if (!encoded)
        SDL_SetError("the PNG encoder failed");
    return encoded;
}

// Writes every byte and closes the file, or says why not; a file left half written is removed.
std::string WriteWhole(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return std::strerror(errno);
    std::string why;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
        why = std::strerror(errno);
    if (std::fclose(file) != 0 && why.empty())
        why = std::strerror(errno);
    std::error_code ec;
    if (!why.empty() && std::filesystem::is_regular_file(path, ec))
        std::filesystem::remove(path, ec);
    return why;
}

} // namespace

bool SdlRenderer::EncodeFrame(std::string& png)
{
    Impl& d = *m_Impl;
    SDL_RenderFlush(d.renderer);
    d.Settle();
    SurfaceHandle captured;
    SDL_Surface* source = d.surface.get();
    if (!source) {
        int w = d.transform.OutputWidth();
        int h = d.transform.OutputHeight();
        captured.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!captured || !d.ReadOutput(nullptr, captured->pixels, captured->pitch)) {
            Log::Warning(std::string("Screenshot failed: ") + SDL_GetError());
            return false;
        }
        source = captured.get();
    }
    if (!EncodePng(source, png)) {
        Log::Warning(std::string("Screenshot cannot be encoded: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool SdlRenderer::SavePng(const std::string& path)
{
    std::string png;
    if (!EncodeFrame(png))
        return false;
    std::string why = WriteWhole(path, png);
    if (!why.empty()) {
        Log::Warning("Screenshot cannot be written: " + path + ": " + why);
        return false;
    }
    return true;
}

Pixel SdlRenderer::ReadPixel(int x, int y)
{
    Impl& d = *m_Impl;
    if (x < 0 || y < 0 || x >= d.transform.OutputWidth() || y >= d.transform.OutputHeight())
        return Pixel{};
    SDL_RenderFlush(d.renderer);
    d.Settle();
    Uint32 value = 0;
    if (d.surface) {
        SDL_LockSurface(d.surface.get());
        const auto* row = static_cast<const Uint8*>(d.surface->pixels) + y * d.surface->pitch;
        value = reinterpret_cast<const Uint32*>(row)[x];
        SDL_UnlockSurface(d.surface.get());
    } else {
        SDL_Rect one{x, y, 1, 1};
        if (!d.ReadOutput(&one, &value, 4))
            return Pixel{};
    }
    return Pixel{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                 static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 24)};
}

const RenderStats& SdlRenderer::Stats() const
{
    return m_Impl->stats;
}

void SdlRenderer::ResetStats()
{
    m_Impl->stats = RenderStats{};
}

void SdlRenderer::ClearCaches()
{
    Impl& d = *m_Impl;
    SDL_RenderFlush(d.renderer);
    d.Settle();
    d.DropLayer();
    d.lastFrame.Clear();
    if (!d.drawingKept)
        d.kept = CachedTexture{};
    d.glyphRuns.Clear();
    d.layouts.Clear();
    d.corners.Clear();
    d.fillTiles.Clear();
    if (d.images)
        d.images->Clear();
}

SDL_Renderer* SdlRenderer::Native() const
{
    return m_Impl->renderer;
}

} // namespace engine
