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
// that a failure is not retried every frame.
struct CachedTexture
{
    TextureHandle texture;
    int width = 0;
    int height = 0;
};

} // namespace engine
