#pragma once

#include <SDL_image.h>

#include <string>

namespace engine {

// The functions of SDL_image the renderer calls (reading PNG and SVG pictures; screenshots are
// written by PngEncoder), taken from the library once it is opened. The game links no SDL_image: it and the
// codecs behind it (PNG, JPEG, TIFF, WebP and theirs) are opened with the first picture, or ahead
// of it on a worker thread once a window's first frame is up, so that the loader at exec pays
// for none of them.
struct ImageCodecApi
{
    decltype(&::IMG_Load) Load = nullptr;
    decltype(&::IMG_LoadSVG_RW) LoadSVG_RW = nullptr;
};

class ImageCodecs
{
public:
    // SDL_image opened, once for the process (any thread; a second caller waits for the first);
    // null when it cannot be opened.
    static const ImageCodecApi* Get();
    // Why Get() returned null (empty when it did not).
    static std::string Error();
};

} // namespace engine
