#include "app/DeviceAudio.h"

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"

namespace app {

std::shared_ptr<engine::AudioBackend> DeviceAudio::Open(engine::Engine&)
{
    // The page plays no sound yet: its sounds are synthesised by a native tool at build time.
    return std::make_shared<engine::RecordingAudioBackend>();
}

} // namespace app
