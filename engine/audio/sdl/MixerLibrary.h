#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine {

// The functions of SDL_mixer the sound backend calls, taken from the library once it is opened.
// The game links no SDL_mixer: it and the codecs and synthesiser behind it (some thirty
// libraries) are opened with the sound device, on the thread that opens it, so that the loader at
// exec pays for none of them.
struct MixerApi
{
    decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
};

class MixerLibrary
{
public:
    // SDL_mixer opened, once for the process (any thread; a second caller waits for the first);
    // null when it cannot be opened.
    static const MixerApi* Get();
    // Why Get() returned null (empty when it did not).
    static std::string Error();
};

} // namespace engine
