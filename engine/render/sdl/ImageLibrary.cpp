/*
 * Turns a resource path and a drawn size into an SDL texture, through two caches: loaded sources
 * keyed by path, and textures keyed by path and bucketed size. Texture() looks in the texture
 * cache first and goes through Load(), Rasterise() and the upload only on a miss, while
 * NaturalSize() needs Load() alone. Failures are cached as entries too, so a bad path is not read
 * and logged again on each frame while its entry stays.
 */
#include "engine/render/sdl/ImageLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/sdl/ImageCodecs.h"

#include <algorithm>

namespace engine {

namespace {

bool EndsWith(std::string_view text, std::string_view tail)
{
    // The size test has to come first: for a text shorter than the tail the subtraction would wrap
    // around.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One bilinear step averages at most a 2×2 block, so a big reduction in one step would skip most
// source pixels and shimmer; halving first keeps every pixel in the average.
SurfaceHandle Scale(SDL_Surface* source, int width, int height)
{
    SurfaceHandle current;
    SDL_Surface* from = source;
    // Both axes must be at least twice the target. 800×600 to 150×100 goes through 400×300 and
    // 200×150, stops as 200 < 300, and the last stretch does the rest.
    while (from->w >= 2 * width && from->h >= 2 * height && from->w >= 2 && from->h >= 2) {
        SurfaceHandle half(
            SDL_CreateRGBSurfaceWithFormat(0, from->w / 2, from->h / 2, 32, SDL_PIXELFORMAT_ARGB8888));
        // A failed halving is not fatal: `from` still points at the last good surface, and the
        // final stretch starts there.
        if (!half || SDL_SoftStretchLinear(from, nullptr, half.get(), nullptr) != 0)
            break;
        // The move frees the previous half, which `from` still points at, so `from` must be set
        // again at once.
        current = std::move(half);
        from = current.get();
    }
    SurfaceHandle out(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out)
        return nullptr;
    // Rasterise handles equal sizes itself, so `from` is one of the halves here and the cached
    // source keeps its blend mode. Without blending, the copy carries alpha over unchanged.
    if (from->w == width && from->h == height) {
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(from, nullptr, out.get(), nullptr);
    } else if (SDL_SoftStretchLinear(from, nullptr, out.get(), nullptr) != 0) {
        return nullptr;
    }
    return out;
}

} // namespace

ImageLibrary::ImageLibrary(SDL_Renderer* renderer, RenderStats& stats) : m_Renderer(renderer), m_Stats(stats)
{
}

int ImageLibrary::Bucket(int pixels)
{
    if (pixels <= 0)
        return 0;
    // The step grows with the size to keep the excess small: 257 has step 16 and becomes 272,
    // while 256 has step 8 and stays 256.
    int step = pixels <= 64 ? 2 : pixels <= 128 ? 4 : pixels <= 256 ? 8 : pixels <= 512 ? 16 : 32;
    return (pixels + step - 1) / step * step;
}

ImageLibrary::Source& ImageLibrary::Load(std::string_view path)
{
    std::string key(path);
    if (Source* found = m_Sources.Find(key))
        return *found;
    Source source;
    std::optional<std::string> file = Resources::FilePath(path);
    // Costs are bytes held; a missing image keeps this token cost of 1.
    std::size_t cost = 1;
    if (!file) {
        source.missing = true;
        Log::Warning("Image not found: " + key);
    } else if (EndsWith(*file, ".svg")) {
        std::optional<std::string> text = Resources::ReadFile(*file);
        std::optional<SvgSizing::Size> size = text ? SvgSizing::NaturalSize(*text) : std::nullopt;
        if (!size) {
            source.missing = true;
            Log::Warning("Image cannot be read (an SVG needs a size or a view box): " + key);
        } else {
            source.svg = true;
            source.size = *size;
            // Taken before the move below, which leaves the text's length unspecified.
            cost = text->size();
            source.svgText = std::move(*text);
        }
    } else {
        const ImageCodecApi* codecs = ImageCodecs::Get();
        SurfaceHandle loaded(codecs ? codecs->Load(file->c_str()) : nullptr);
        // Scale's linear stretch needs source and target in the same 32-bit format.
        if (loaded)
            source.bitmap.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!source.bitmap) {
            source.missing = true;
            Log::Warning("Image cannot be read: " + key + ": " +
                         (codecs ? std::string(SDL_GetError()) : ImageCodecs::Error()));
        } else {
            source.size = {static_cast<float>(source.bitmap->w), static_cast<float>(source.bitmap->h)};
            cost =
                static_cast<std::size_t>(source.bitmap->w) * static_cast<std::size_t>(source.bitmap->h) * 4u;
        }
    }
    return m_Sources.Insert(key, std::move(source), cost);
}

std::optional<SvgSizing::Size> ImageLibrary::NaturalSize(std::string_view path)
{
    Source& source = Load(path);
    if (source.missing)
        return std::nullopt;
    return source.size;
}

SurfaceHandle ImageLibrary::Rasterise(const Source& source, int width, int height) const
{
    if (source.svg) {
        std::optional<std::string> sized = SvgSizing::Resized(source.svgText, width, height);
        if (!sized)
            return nullptr;
        const ImageCodecApi* codecs = ImageCodecs::Get();
        if (!codecs)
            return nullptr;
        // The stream reads straight from `sized`, so that string must live until the close, which
        // happens here whether or not the codec succeeded.
        SDL_RWops* stream = SDL_RWFromConstMem(sized->data(), static_cast<int>(sized->size()));
        if (!stream)
            return nullptr;
        SurfaceHandle surface(codecs->LoadSVG_RW(stream));
        SDL_RWclose(stream);
        return surface;
    }
    if (source.bitmap->w == width && source.bitmap->h == height) {
        return SurfaceHandle(SDL_DuplicateSurface(source.bitmap.get()));
    }
    return Scale(source.bitmap.get(), width, height);
}

const CachedTexture* ImageLibrary::Texture(std::string_view path, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    int w = Bucket(width);
    int h = Bucket(height);
    // Sizes in the same buckets share a key: 257×100 and 270×100 both end in 272x100.
    std::string key = std::string(path) + '\x1f' + std::to_string(w) + 'x' + std::to_string(h);
    if (CachedTexture* found = m_Textures.Find(key)) {
        ++m_Stats.imageCacheHits;
        // An entry without a texture is a remembered failure.
        return found->texture ? found : nullptr;
    }
    Source& source = Load(path);
    if (source.missing)
        return nullptr;
    ++m_Stats.imageRasterisations;
    CachedTexture made;
    SurfaceHandle surface = Rasterise(source, w, h);
    if (surface) {
        made.texture.reset(SDL_CreateTextureFromSurface(m_Renderer, surface.get()));
        made.width = surface->w;
        made.height = surface->h;
    }
    if (made.texture) {
        SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(made.texture.get(), SDL_ScaleModeLinear);
    } else {
        Log::Warning("Image cannot be drawn: " + std::string(path) + ": " + SDL_GetError());
    }
    std::size_t cost = static_cast<std::size_t>(made.width) * static_cast<std::size_t>(made.height) * 4u;
    // Stored even without a texture, so the next call does not rasterise and warn again.
    CachedTexture& stored = m_Textures.Insert(key, std::move(made), cost);
    return stored.texture ? &stored : nullptr;
}

void ImageLibrary::Clear()
{
    m_Textures.Clear();
    m_Sources.Clear();
}

} // namespace engine
