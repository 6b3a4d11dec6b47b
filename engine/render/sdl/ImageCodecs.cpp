/*
 * Binds two SDL_image loading functions to a table of pointers, and answers for both the table and
 * the error text from one shared object.
 */
#include "engine/render/sdl/ImageCodecs.h"

#include "engine/core/LibraryApi.h"

namespace engine {

namespace {

void BindCodecs(const SharedLibrary& lib, ImageCodecApi& api)
{
    // The pointer types come from the fields, which take them from SDL_image's own header.
    api.Load = lib.Find<decltype(api.Load)>("IMG_Load");
    api.LoadSVG_RW = lib.Find<decltype(api.LoadSVG_RW)>("IMG_LoadSVG_RW");
}

const LibraryApi<ImageCodecApi>& CodecsInstance()
{
    static const LibraryApi<ImageCodecApi> loaded({"libSDL2_image-2.0.so.0", "libSDL2_image.so"}, "SDL_image",
                                                  &BindCodecs);
    return loaded;
}

} // namespace

const ImageCodecApi* ImageCodecs::Get()
{
    return CodecsInstance().Get();
}

std::string ImageCodecs::Error()
{
    return CodecsInstance().Error();
}

} // namespace engine
