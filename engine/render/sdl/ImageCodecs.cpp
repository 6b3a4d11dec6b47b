#include "engine/render/sdl/ImageCodecs.h"

#include "engine/core/SharedLibrary.h"

#include <memory>

namespace engine {

namespace {

struct LoadedCodecs
{
    std::unique_ptr<SharedLibrary> library;
    ImageCodecApi api;
    bool usable = false;
    std::string error;
};

LoadedCodecs OpenCodecs()
{
    LoadedCodecs loaded;
    loaded.library = std::make_unique<SharedLibrary>(
        std::initializer_list<const char*>{"libSDL2_image-2.0.so.0", "libSDL2_image.so"});
    SharedLibrary& lib = *loaded.library;
    if (!lib.IsOpen()) {
        loaded.error = "SDL_image cannot be opened: " + lib.Error();
        return loaded;
    }
    ImageCodecApi& api = loaded.api;
    api.Load = lib.Find<decltype(api.Load)>("IMG_Load");
    api.LoadSVG_RW = lib.Find<decltype(api.LoadSVG_RW)>("IMG_LoadSVG_RW");
    api.SavePNG_RW = lib.Find<decltype(api.SavePNG_RW)>("IMG_SavePNG_RW");
    if (!lib.Complete()) {
        loaded.error = "SDL_image is too old: a function the game calls is missing";
        return loaded;
    }
    loaded.usable = true;
    return loaded;
}

const LoadedCodecs& CodecsInstance()
{
    static const LoadedCodecs loaded = OpenCodecs();
    return loaded;
}

} // namespace

const ImageCodecApi* ImageCodecs::Get()
{
    const LoadedCodecs& loaded = CodecsInstance();
    return loaded.usable ? &loaded.api : nullptr;
}

std::string ImageCodecs::Error()
{
    return CodecsInstance().error;
}

} // namespace engine
