/*
 * Registers the canvas implementation under the PictureOffer interface as the service type; the
 * string argument is ignored.
 */
#include "app/PictureOfferSetup.h"

#include "engine/core/Engine.h"
#include "engine/render/web/CanvasPictureOffer.h"

namespace app {

void InstallPictureOffer(engine::Engine& engine, const std::string&)
{
    engine.SetService<engine::PictureOffer>(std::make_shared<engine::CanvasPictureOffer>());
}

} // namespace app
