#include "app/DeviceAudio.h"

#include "BuildSettings.h"
#include "engine/audio/DeferredAudioBackend.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace app {

std::shared_ptr<engine::AudioBackend> DeviceAudio::Open(engine::Engine& engine)
{
    // Opening a sound device can take a tenth of a second; the first frame does not wait.
    auto deferred =
        std::make_shared<engine::DeferredAudioBackend>([]() -> std::unique_ptr<engine::AudioBackend> {
            engine::SdlAudioBackend::Options audioOptions;
            audioOptions.searchFolders.push_back(BuildSettings::GeneratedAssetsDir);
            auto device = std::make_unique<engine::SdlAudioBackend>(audioOptions);
            if (!device->IsOpen())
                return nullptr;
            return device;
        });
    auto reported = std::make_shared<bool>(false);
    engine.AddSystem(-50, [deferred, reported](double) {
        if (*reported || !deferred->Poll())
            return;
        *reported = true;
        if (!deferred->Available())
            engine::Log::Warning("No sound device could be opened; the game plays silently");
    });
    return deferred;
}

} // namespace app
