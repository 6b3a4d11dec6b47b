#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <vector>

namespace engine {

// A component that plays sounds through the run's audio backend: one main clip, started with
// Play (which restarts it), and any number of overlapping one-shots. Volume and mute apply at once
// to what is playing; a muted source keeps playing in silence. Pitch applies to the sounds
// started after it is set. With no backend installed the source plays nothing and says nothing.
class AudioSource : public Component
{
public:
    const AudioClip& Clip() const { return m_Clip; }
    void SetClip(AudioClip clip) { m_Clip = std::move(clip); }
    float Volume() const { return m_Volume; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    float Pitch() const { return m_Pitch; }
    // A speed factor, above 0; other values are ignored.
    void SetPitch(float pitch);
    bool Mute() const { return m_Mute; }
    void SetMute(bool mute);
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool PlayOnStart() const { return m_PlayOnStart; }
    void SetPlayOnStart(bool play) { m_PlayOnStart = play; }

    // Plays the clip from its start, stopping the main clip if it plays; one-shots go on.
    void Play();
    // Plays a clip once over whatever plays, at this source's volume times `volumeScale`.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // True while the main clip plays.
    bool IsPlaying() const;

protected:
    void OnStarted() override;
    void OnDestroyed() override;

private:
    struct OneShot
    {
        PlaybackId id;
        float volumeScale;
    };

    AudioBackend* Backend() const;
    void ApplyVolume();
    void ForgetFinishedOneShots(AudioBackend& backend);

    AudioClip m_Clip;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Mute = false;
    bool m_Loop = false;
    bool m_PlayOnStart = false;
    PlaybackId m_Playback = 0;
    std::vector<OneShot> m_OneShots;
};

} // namespace engine
