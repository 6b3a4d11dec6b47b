#pragma once

#include <SDL.h>

#include <memory>

namespace engine {

// Owning handles of SDL objects.
struct SdlTextureDeleter
{
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
struct SdlSurfaceDeleter
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using TextureHandle = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

// A texture with the size it was made at; a null texture stands for "nothing to draw", cached so
// that a failure is not retried every frame. Offscreen, texts and corners are blended from their
// pixels in memory (`surface`, ARGB8888) instead of a texture.
struct CachedTexture
{
    TextureHandle texture;
    SurfaceHandle surface;
    int width = 0;
    int height = 0;

    bool Drawable() const { return texture || surface; }
};

} // namespace engine
