#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>

namespace engine {

// Identifies one playing sound; 0 is "nothing playing".
using PlaybackId = std::uint64_t;

// What to play and how.
struct PlaybackRequest
{
    AudioClip clip;
    // 0..1.
    float volume = 1.0f;
    // Speed factor: 1 plays the clip as recorded, 1.05 five percent faster and higher.
    float pitch = 1.0f;
    // A muted sound plays on in silence, so unmuting it later resumes it where it has got to.
    bool mute = false;
    bool loop = false;
};

// The sound device as the audio sources see it. The engine run holds one as a service
// (Engine::SetService<AudioBackend>); the game plays through SDL_mixer, tests through a silent
// recorder. Failures (a missing clip, no device) are the backend's to report; the caller just
// gets no playback.
class AudioBackend
{
public:
    virtual ~AudioBackend() = default;

    // Starts a sound; 0 when it cannot be played.
    virtual PlaybackId Play(const PlaybackRequest& request) = 0;
    // Stops a sound; ids that finished or never played are ignored.
    virtual void Stop(PlaybackId id) = 0;
    // True while the sound plays (a looping one until it is stopped), muted or not.
    virtual bool IsPlaying(PlaybackId id) const = 0;
    // Changes the loudness of a playing sound.
    virtual void SetVolume(PlaybackId id, float volume, bool mute) = 0;
};

} // namespace engine
