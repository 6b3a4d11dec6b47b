#include "engine/audio/sdl/MixerLibrary.h"

#include "engine/core/SharedLibrary.h"

#include <memory>

namespace engine {

namespace {

struct LoadedMixer
{
    std::unique_ptr<SharedLibrary> library;
    MixerApi api;
    bool usable = false;
    std::string error;
};

LoadedMixer OpenMixer()
{
    LoadedMixer loaded;
    loaded.library = std::make_unique<SharedLibrary>(
        std::initializer_list<const char*>{"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"});
    SharedLibrary& lib = *loaded.library;
    if (!lib.IsOpen()) {
        loaded.error = "SDL_mixer cannot be opened: " + lib.Error();
        return loaded;
    }
    MixerApi& api = loaded.api;
    api.OpenAudioDevice = lib.Find<decltype(api.OpenAudioDevice)>("Mix_OpenAudioDevice");
    api.QuerySpec = lib.Find<decltype(api.QuerySpec)>("Mix_QuerySpec");
    api.AllocateChannels = lib.Find<decltype(api.AllocateChannels)>("Mix_AllocateChannels");
    api.CloseAudio = lib.Find<decltype(api.CloseAudio)>("Mix_CloseAudio");
    api.LoadWAV_RW = lib.Find<decltype(api.LoadWAV_RW)>("Mix_LoadWAV_RW");
    api.QuickLoad_RAW = lib.Find<decltype(api.QuickLoad_RAW)>("Mix_QuickLoad_RAW");
    api.FreeChunk = lib.Find<decltype(api.FreeChunk)>("Mix_FreeChunk");
    api.PlayChannelTimed = lib.Find<decltype(api.PlayChannelTimed)>("Mix_PlayChannelTimed");
    api.HaltChannel = lib.Find<decltype(api.HaltChannel)>("Mix_HaltChannel");
    api.Playing = lib.Find<decltype(api.Playing)>("Mix_Playing");
    api.Volume = lib.Find<decltype(api.Volume)>("Mix_Volume");
    if (!lib.Complete()) {
        loaded.error = "SDL_mixer is too old: a function the game calls is missing";
        return loaded;
    }
    loaded.usable = true;
    return loaded;
}

const LoadedMixer& MixerInstance()
{
    static const LoadedMixer loaded = OpenMixer();
    return loaded;
}

} // namespace

const MixerApi* MixerLibrary::Get()
{
    const LoadedMixer& loaded = MixerInstance();
    return loaded.usable ? &loaded.api : nullptr;
}

std::string MixerLibrary::Error()
{
    return MixerInstance().error;
}

} // namespace engine
