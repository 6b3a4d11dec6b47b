#include "app/DeviceAudio.h"

#include "engine/audio/web/WebAudioBackend.h"
#include "engine/core/Engine.h"

namespace app {

std::shared_ptr<engine::AudioBackend> DeviceAudio::Open(engine::Engine&)
{
    // The clips are the build's synthesised sounds, beside the page in its sounds/ folder.
    return std::make_shared<engine::WebAudioBackend>("sounds/");
}

} // namespace app
