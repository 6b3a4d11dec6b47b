/*
 * Fills a table of SDL_mixer functions by looking each one up under its exported name. Get and
 * Error go through the same process-wide object, so the error belongs to the attempt that Get
 * reports on.
 */
#include "engine/audio/sdl/MixerLibrary.h"

#include "engine/core/LibraryApi.h"

namespace engine {

namespace {

void BindMixer(const SharedLibrary& lib, MixerApi& api)
{
    // The field's own type is the lookup's type, so signatures follow SDL_mixer's header. A new
    // function needs a field in MixerApi and a line here.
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
}

const LibraryApi<MixerApi>& MixerInstance()
{
    // A local static is initialised once, and concurrent first callers wait for it.
    static const LibraryApi<MixerApi> loaded({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, "SDL_mixer",
                                             &BindMixer);
    return loaded;
}

} // namespace

const MixerApi* MixerLibrary::Get()
{
    return MixerInstance().Get();
}

std::string MixerLibrary::Error()
{
    return MixerInstance().Error();
}

} // namespace engine
