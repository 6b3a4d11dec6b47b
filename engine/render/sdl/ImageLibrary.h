#pragma once

#include "engine/render/LruCache.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SvgSizing.h"
#include "engine/render/sdl/SdlHandles.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Images by resource path, as textures of the size they are drawn at. SVG icons are rasterised
// at that size; bitmaps are scaled to it once, with filtering, so that drawing them is a plain
// copy. Sizes are rounded up into buckets a few percent apart, so an image whose size animates
// reuses its textures instead of being rasterised every frame.
class ImageLibrary
{
public:
    ImageLibrary(SDL_Renderer* renderer, RenderStats& stats);
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    // The size the image declares (its pixels, or an SVG's declared size), or nullopt when the
    // path names no loadable image.
    std::optional<SvgSizing::Size> NaturalSize(std::string_view path);
    // The image made for about `width` × `height` pixels, or null when there is nothing to draw.
    const CachedTexture* Texture(std::string_view path, int width, int height);

    // The size an image drawn `pixels` wide is made at: at least `pixels`, at most about 6 % more.
    static int Bucket(int pixels);

    void Clear();
    std::size_t TextureCount() const { return m_Textures.Size(); }

private:
    struct Source
    {
        bool missing = false;
        bool svg = false;
        std::string svgText;
        SurfaceHandle bitmap; // in ARGB8888
        SvgSizing::Size size;
    };

    Source& Load(std::string_view path);
    SurfaceHandle Rasterise(const Source& source, int width, int height) const;

    SDL_Renderer* m_Renderer;
    RenderStats& m_Stats;
    LruCache<Source> m_Sources{64u << 20};
    LruCache<CachedTexture> m_Textures{96u << 20};
};

} // namespace engine
