#pragma once

#include "engine/audio/AudioBackend.h"

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace engine {

// Plays sounds on the audio device through SDL_mixer. A clip's file is found through the
// resource folder first, then through the extra search folders (the build writes the generated
// sounds outside the source tree). Clips are loaded on first play and kept; a clip played at a
// pitch other than 1 is resampled once per pitch step of 0.01 and the copy kept too.
class SdlAudioBackend : public AudioBackend
{
public:
    struct Options
    {
        int frequency = 44100;
        int channels = 2;
        int chunkSize = 1024;
        int mixChannels = 16;
        std::vector<std::string> searchFolders;
    };

    SdlAudioBackend();
    explicit SdlAudioBackend(Options options);
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;
    ~SdlAudioBackend() override;

    // False when no audio device could be opened; the backend then plays nothing.
    bool IsOpen() const { return m_Open; }
    void AddSearchFolder(std::string folder);

    PlaybackId Play(const PlaybackRequest& request) override;
    void Stop(PlaybackId id) override;
    bool IsPlaying(PlaybackId id) const override;
    void SetVolume(PlaybackId id, float volume, bool mute) override;

    // The file a clip path names, or nullopt. Paths that climb out of a folder are refused.
    std::optional<std::string> ResolveClip(const std::string& path) const;
    // The length in device frames of the sound a play of the clip at this pitch would start, 0
    // when it cannot be played.
    std::size_t FramesFor(const AudioClip& clip, float pitch);
    int LoadedClips() const { return static_cast<int>(m_Clips.size()); }
    int ResampledCopies() const { return static_cast<int>(m_Resampled.size()); }
    long Resamplings() const { return m_Resamplings; }

private:
    struct ChunkDeleter
    {
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkHandle = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
    struct Resampled
    {
        std::vector<std::int16_t> samples; // owns the chunk's buffer
        ChunkHandle chunk;
    };

    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);
    Mix_Chunk* Original(const std::string& path);
    int FreeChannel();
    void EvictResampled();

    Options m_Options;
    bool m_SdlAudio = false;
    bool m_Open = false;
    int m_DeviceChannels = 2;
    std::unordered_map<std::string, ChunkHandle> m_Clips; // null for clips that cannot be loaded
    std::unordered_map<std::string, Resampled> m_Resampled;
    std::list<std::string> m_ResampledOrder; // oldest first
    std::size_t m_ResampledBytes = 0;
    long m_Resamplings = 0;
    std::vector<PlaybackId> m_ChannelOwner;
    std::unordered_map<PlaybackId, int> m_Channels;
    PlaybackId m_NextId = 1;
};

} // namespace engine
