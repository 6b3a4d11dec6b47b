/*
 * Paints a picture through a CanvasRenderer and hands it to the page script under a file name,
 * telling the caller the outcome before DoOffer returns.
 */
#include "engine/render/web/CanvasPictureOffer.h"

#include "engine/core/Log.h"
#include "engine/render/web/CanvasRenderer.h"
#include "engine/save/PicturesFolder.h"

#include <emscripten/emscripten.h>

namespace engine {

namespace {

// clang-format off
EM_JS(void, dm_picture_begin, (int width, int height), { Module.dmCanvas.beginPicture(width, height); });
// clang-format on

// clang-format off
EM_JS(int, dm_picture_offer, (const char* file), { return Module.dmCanvas.offerPicture(UTF8ToString(file)); });
// clang-format on

} // namespace

void CanvasPictureOffer::DoOffer(int width, int height, const Painter& paint, const std::string& name,
                                 const Done& done)
{
    dm_picture_begin(width, height);
    {
        CanvasRenderer renderer;
        renderer.SetOutputSize(width, height);
        // The reference size equals the output size, so the painter works at one unit to the
        // picture's pixel.
        renderer.SetReferenceSize(static_cast<float>(width), static_cast<float>(height));
        if (paint)
            paint(renderer);
    }
    Outcome outcome;
    // Zero from the script means that no picture could be made; other values count as offered. The
    // log keeps the name as given, while the file gets the safe one.
    if (dm_picture_offer((PicturesFolder::SafeName(name) + ".png").c_str()) != 0) {
        outcome.kind = Outcome::Kind::Offered;
        Log::Info("Picture offered: " + name);
    } else {
        outcome.error = "the browser cannot make the picture";
        Log::Warning("Picture not offered: " + outcome.error);
    }
    if (done)
        done(outcome);
}

} // namespace engine
