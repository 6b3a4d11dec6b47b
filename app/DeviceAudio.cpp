#include "app/DeviceAudio.h"

#include "BuildSettings.h"
#include "engine/audio/DeferredAudioBackend.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace app {

std::shared_ptr<engine::AudioBackend> DeviceAudio::Open(engine::Engine& engine)
{
    // Opening a sound device can take a tenth of a second, and opening SDL_mixer and the audio
    // system's libraries holds the loader's lock the first frame's drawing also takes: the opening
    // starts once the first frame is drawn, and meanwhile the game plays as if it were open.
    auto deferred = std::make_shared<engine::DeferredAudioBackend>(
        []() -> std::unique_ptr<engine::AudioBackend> {
            engine::SdlAudioBackend::Options audioOptions;
            audioOptions.searchFolders.push_back(BuildSettings::GeneratedAssetsDir);
            auto device = std::make_unique<engine::SdlAudioBackend>(audioOptions);
            if (!device->IsOpen())
                return nullptr;
            return device;
        },
        engine::DeferredAudioBackend::Start::Later);
    auto reported = std::make_shared<bool>(false);
    auto frames = std::make_shared<int>(0);
    engine.AddSystem(-50, [deferred, reported, frames](double) {
        // The first call comes before the first frame is drawn, the second after it.
        if (++*frames == 2)
            deferred->Begin();
        if (*reported || !deferred->Poll())
            return;
        *reported = true;
        if (!deferred->Available())
            engine::Log::Warning("No sound device could be opened; the game plays silently");
    });
    return deferred;
}

} // namespace app
