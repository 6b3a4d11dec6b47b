/*
 * Registers a PicturesFolderOffer under the PictureOffer service type, so code asking the engine
 * for that service gets the pictures-folder implementation.
 */
#include "app/PictureOfferSetup.h"

#include "engine/core/Engine.h"
#include "engine/render/sdl/PicturesFolderOffer.h"

namespace app {

void InstallPictureOffer(engine::Engine& engine, const std::string& dataDir)
{
    engine.SetService<engine::PictureOffer>(
        std::make_shared<engine::PicturesFolderOffer>(engine::PicturesFolder::FromProcess(), dataDir));
}

} // namespace app
