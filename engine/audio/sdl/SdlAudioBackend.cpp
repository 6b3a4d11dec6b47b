/*
 * Plays clips through SDL_mixer, keeping a cache of loaded clips and a budgeted cache of copies
 * resampled for other pitches. Play obtains a chunk, picks a free channel, sets its volume and
 * starts it, in that order. Two tables link sounds and channels: m_Channels maps an id to its
 * channel, and m_ChannelOwner maps a channel back to its id, with 0 for none. Both must change
 * together, because channels are reused while callers may still hold old ids.
 */
#include "engine/audio/sdl/SdlAudioBackend.h"

#include "engine/audio/PcmResampler.h"
#include "engine/audio/sdl/MixerLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace engine {

namespace {

// Bytes of resampled samples kept, 32 MiB; loaded originals do not count towards it.
constexpr std::size_t ResampledBudget = 32u << 20;
constexpr int MaxMixChannels = 256;

int MixVolume(float volume, bool mute)
{
    // The negated comparison also turns NaN into silence. With MIX_MAX_VOLUME at 128, volume 0.5
    // gives 64.
    if (mute || !(volume > 0.0f))
        return 0;
    return std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

bool IsSafeRelative(const std::string& path)
{
    // Refuses an empty path, one that starts with a slash, and one with a ".." element:
    // "Sounds/Click1" passes, "../Click1" does not.
    if (path.empty() || path.front() == '/')
        return false;
    for (const auto& part : std::filesystem::path(path))
        if (part == "..")
            return false;
    return true;
}

std::string PitchKey(const std::string& path, float pitch)
{
    char buffer[16];
    // Two decimals lose nothing, as the pitch is already rounded to 0.01. The control character
    // keeps path and pitch apart in the key.
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(pitch));
    return path + '\x1f' + buffer;
}

// SDL_mixer, opened by the backend's constructor; every call below runs only where it is.
const MixerApi& Mix()
{
    return *MixerLibrary::Get();
}

} // namespace

void SdlAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const
{
    // Stops the channels that still play the chunk; a resampled chunk's buffer is not its own,
    // so SDL_mixer leaves it to us.
    Mix().FreeChunk(chunk);
}

SdlAudioBackend::SdlAudioBackend() : SdlAudioBackend(Options{}) {}

SdlAudioBackend::SdlAudioBackend(Options options) : m_Options(std::move(options))
{
    if (!MixerLibrary::Get()) {
        Log::Warning("Sound is off: " + MixerLibrary::Error());
        // m_Open is not set on this path, so Play and FramesFor return 0 before they reach a
        // library function.
        return;
    }
    m_SdlAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The device is opened in exactly the format asked for (SDL converts behind it), so every
    // loaded chunk holds interleaved 16-bit samples that the resampler can read.
    if (m_SdlAudio && Mix().OpenAudioDevice(m_Options.frequency, AUDIO_S16SYS, m_Options.channels,
                                            m_Options.chunkSize, nullptr, 0) == 0) {
        m_Open = true;
        int frequency = 0;
        Uint16 format = 0;
        // The resampler and FramesFor need the device's real channel count to split samples into
        // frames.
        Mix().QuerySpec(&frequency, &format, &m_DeviceChannels);
        int count = Mix().AllocateChannels(std::clamp(m_Options.mixChannels, 1, MaxMixChannels));
        // Sized by the count SDL_mixer reports, not the one requested, so each channel index has
        // an owner slot.
        m_ChannelOwner.assign(static_cast<std::size_t>(count), 0);
    } else {
        Log::Warning(std::string("Sound is off: the audio device cannot be opened: ") + SDL_GetError());
    }
}

SdlAudioBackend::~SdlAudioBackend()
{
    if (m_Open) {
        // Playback stops first because channels read from the chunks. The caches are then emptied
        // by hand, since their deleters call SDL_mixer and would otherwise run after the audio is
        // closed.
        Mix().HaltChannel(-1);
        m_Resampled.clear();
        m_Clips.clear();
        Mix().CloseAudio();
    }
    // Balances the successful init, also when the device itself could not be opened.
    if (m_SdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::AddSearchFolder(std::string folder)
{
    m_Options.searchFolders.push_back(std::move(folder));
}

std::optional<std::string> SdlAudioBackend::ResolveClip(const std::string& path) const
{
    if (!IsSafeRelative(path))
        return std::nullopt;
    if (auto file = Resources::FilePath(path))
        return file;
    // Folders are tried in the order they were added, each with all three endings: "Sounds/Click1"
    // is looked up as it is, then as .wav, then as .ogg, before the next folder.
    for (const std::string& folder : m_Options.searchFolders)
        for (const char* ext : {"", ".wav", ".ogg"}) {
            std::filesystem::path candidate = std::filesystem::path(folder) / (path + ext);
            // With an error code, an unreadable folder counts as no match instead of throwing.
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec))
                return candidate.string();
        }
    return std::nullopt;
}

Mix_Chunk* SdlAudioBackend::Original(const std::string& path)
{
    if (auto it = m_Clips.find(path); it != m_Clips.end())
        return it->second.get();
    ChunkHandle chunk;
    if (auto file = ResolveClip(path)) {
        // The stream is closed here rather than by the loader, which leaks it when it does not
        // recognise the file's format.
        if (SDL_RWops* stream = SDL_RWFromFile(file->c_str(), "rb")) {
            chunk.reset(Mix().LoadWAV_RW(stream, 0));
            SDL_RWclose(stream);
        }
        if (!chunk)
            Log::Warning("Sound cannot be loaded: " + path + ": " + SDL_GetError());
    } else {
        Log::Warning("Sound not found: " + path);
    }
    // A failure is cached as a null chunk, so a missing clip is searched for and warned about
    // once. A folder added later does not bring it back.
    return m_Clips.emplace(path, std::move(chunk)).first->second.get();
}

void SdlAudioBackend::EvictResampled()
{
    // The oldest copy goes first, by creation and not by last use, since a cache hit does not move
    // its key. Erasing a copy frees its chunk, which cuts off a sound still playing it.
    while (m_ResampledBytes > ResampledBudget && !m_ResampledOrder.empty()) {
        auto it = m_Resampled.find(m_ResampledOrder.front());
        m_ResampledOrder.pop_front();
        if (it == m_Resampled.end())
            continue;
        m_ResampledBytes -= it->second.samples.size() * sizeof(std::int16_t);
        m_Resampled.erase(it);
    }
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const AudioClip& clip, float pitch)
{
    Mix_Chunk* original = Original(clip.Path());
    float step = PcmResampler::QuantisePitch(pitch);
    // Pitches that round to 1, such as 1.004, share the original and cost no extra memory.
    if (!original || step == 1.0f)
        return original;
    std::string key = PitchKey(clip.Path(), step);
    if (auto it = m_Resampled.find(key); it != m_Resampled.end())
        return it->second.chunk.get();
    ++m_Resamplings;
    const auto* samples = reinterpret_cast<const std::int16_t*>(original->abuf);
    std::span<const std::int16_t> source(samples, original->alen / sizeof(std::int16_t));
    Resampled copy;
    copy.samples = PcmResampler::Resample(source, m_DeviceChannels, step);
    // When no copy can be made, the clip still plays, at its recorded pitch.
    if (copy.samples.empty())
        return original;
    // QuickLoad_RAW does not copy the samples: the chunk points into the vector, so the two are
    // stored together and must live equally long.
    copy.chunk.reset(Mix().QuickLoad_RAW(reinterpret_cast<Uint8*>(copy.samples.data()),
                                         static_cast<Uint32>(copy.samples.size() * sizeof(std::int16_t))));
    if (!copy.chunk)
        return original;
    copy.chunk->volume = original->volume;
    Mix_Chunk* chunk = copy.chunk.get();
    m_ResampledBytes += copy.samples.size() * sizeof(std::int16_t);
    // Moving the vector keeps its heap buffer, so the chunk's pointer into it stays valid.
    m_Resampled.emplace(key, std::move(copy));
    m_ResampledOrder.push_back(key);
    EvictResampled();
    // The newest copy is never the one evicted unless it alone is over the budget.
    auto it = m_Resampled.find(key);
    return it == m_Resampled.end() ? original : chunk;
}

std::size_t SdlAudioBackend::FramesFor(const AudioClip& clip, float pitch)
{
    if (!m_Open || clip.Empty())
        return 0;
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (!chunk)
        return 0;
    // alen counts bytes: 8820 bytes in stereo are 4410 samples, or 2205 frames.
    return chunk->alen / sizeof(std::int16_t) / static_cast<std::size_t>(std::max(m_DeviceChannels, 1));
}

int SdlAudioBackend::FreeChannel()
{
    for (std::size_t ch = 0; ch < m_ChannelOwner.size(); ++ch)
        if (!Mix().Playing(static_cast<int>(ch))) {
            // A sound that ended by itself keeps its entries until its channel is reused. They are
            // removed here, so the old id cannot refer to the new sound.
            if (m_ChannelOwner[ch])
                m_Channels.erase(m_ChannelOwner[ch]);
            m_ChannelOwner[ch] = 0;
            return static_cast<int>(ch);
        }
    int current = static_cast<int>(m_ChannelOwner.size());
    if (current >= MaxMixChannels)
        return -1;
    // With all channels busy the pool doubles, up to the limit. Growing from 16 to 32 returns 16,
    // the index of the first new channel.
    int grown = Mix().AllocateChannels(std::min(current * 2, MaxMixChannels));
    m_ChannelOwner.resize(static_cast<std::size_t>(grown), 0);
    return grown > current ? current : -1;
}

PlaybackId SdlAudioBackend::Play(const PlaybackRequest& request)
{
    if (!m_Open || request.clip.Empty())
        return 0;
    // A resampled copy of the chunk may be evicted (and its channel halted) by this play, so
    // the chunk is made before a channel is chosen.
    Mix_Chunk* chunk = ChunkFor(request.clip, request.pitch);
    if (!chunk)
        return 0;
    int channel = FreeChannel();
    if (channel < 0) {
        Log::Warning("Sound dropped, every channel is busy: " + request.clip.Path());
        return 0;
    }
    // The volume is set before the sound starts so that a muted sound never sounds for a moment.
    Mix().Volume(channel, MixVolume(request.volume, request.mute));
    // A loop count of -1 repeats until stopped and 0 plays once; the last -1 sets no time limit.
    if (Mix().PlayChannelTimed(channel, chunk, request.loop ? -1 : 0, -1) < 0) {
        Log::Warning("Sound cannot be played: " + request.clip.Path() + ": " + SDL_GetError());
        return 0;
    }
    // The id is recorded only after a successful start, so a failed play leaves the channel
    // without an owner.
    PlaybackId id = m_NextId++;
    m_ChannelOwner[static_cast<std::size_t>(channel)] = id;
    m_Channels[id] = channel;
    return id;
}

void SdlAudioBackend::Stop(PlaybackId id)
{
    auto it = m_Channels.find(id);
    if (it == m_Channels.end())
        return;
    // Only the sound that owns the channel may halt it.
    if (m_ChannelOwner[static_cast<std::size_t>(it->second)] == id) {
        Mix().HaltChannel(it->second);
        m_ChannelOwner[static_cast<std::size_t>(it->second)] = 0;
    }
    m_Channels.erase(it);
}

bool SdlAudioBackend::IsPlaying(PlaybackId id) const
{
    auto it = m_Channels.find(id);
    // SDL_mixer knows channels, not ids, so a busy channel counts only if this id still owns it.
    return it != m_Channels.end() && m_ChannelOwner[static_cast<std::size_t>(it->second)] == id &&
           Mix().Playing(it->second) != 0;
}

void SdlAudioBackend::SetVolume(PlaybackId id, float volume, bool mute)
{
    // Ended sounds are skipped; for a playing one IsPlaying has already found the entry, so at()
    // cannot throw.
    if (IsPlaying(id))
        Mix().Volume(m_Channels.at(id), MixVolume(volume, mute));
}

} // namespace engine
