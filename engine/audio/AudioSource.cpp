/*
 * Turns a component's sound settings into calls on the audio backend, which is looked up for each
 * operation and may be absent. The main clip is tracked by one playback id and the one-shots by a
 * list of ids with their scales, so that a later volume or mute change can reach them. Finished
 * one-shots are pruned when another starts or when volume or mute is set.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioBackend* AudioSource::Backend() const
{
    return GetEngine().Service<AudioBackend>();
}

void AudioSource::SetVolume(float volume)
{
    // A non-finite value keeps the old volume; clamp alone would let NaN through.
    m_Volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : m_Volume;
    ApplyVolume();
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isfinite(pitch) && pitch > 0.0f)
        m_Pitch = pitch;
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ApplyVolume();
}

void AudioSource::ApplyVolume()
{
    AudioBackend* backend = Backend();
    if (!backend)
        return;
    if (m_Playback)
        backend->SetVolume(m_Playback, m_Volume, m_Mute);
    ForgetFinishedOneShots(*backend);
    // Each one-shot keeps its own scale: volume 0.5 with scale 1.5 gives 0.75.
    for (const OneShot& shot : m_OneShots)
        backend->SetVolume(shot.id, std::clamp(m_Volume * shot.volumeScale, 0.0f, 1.0f), m_Mute);
}

void AudioSource::ForgetFinishedOneShots(AudioBackend& backend)
{
    std::erase_if(m_OneShots, [&](const OneShot& shot) { return !backend.IsPlaying(shot.id); });
}

void AudioSource::Play()
{
    AudioBackend* backend = Backend();
    if (!backend)
        return;
    if (m_Playback)
        backend->Stop(m_Playback);
    // Cleared before the empty-clip check, so that playing no clip leaves no stale id.
    m_Playback = 0;
    if (m_Clip.Empty())
        return;
    m_Playback = backend->Play(PlaybackRequest{m_Clip, m_Volume, m_Pitch, m_Mute, m_Loop});
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale)
{
    AudioBackend* backend = Backend();
    if (!backend || clip.Empty())
        return;
    ForgetFinishedOneShots(*backend);
    // The scale is stored without an upper limit, since only the product is clamped: scale 3 plays
    // at 1 under volume 0.5, and at 0.6 once the volume drops to 0.2.
    float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
    float volume = std::clamp(m_Volume * scale, 0.0f, 1.0f);
    if (PlaybackId id = backend->Play(PlaybackRequest{clip, volume, m_Pitch, m_Mute, false}))
        m_OneShots.push_back(OneShot{id, scale});
}

void AudioSource::Stop()
{
    AudioBackend* backend = Backend();
    if (backend) {
        if (m_Playback)
            backend->Stop(m_Playback);
        for (const OneShot& shot : m_OneShots)
            backend->Stop(shot.id);
    }
    m_Playback = 0;
    m_OneShots.clear();
}

bool AudioSource::IsPlaying() const
{
    AudioBackend* backend = Backend();
    return backend && m_Playback && backend->IsPlaying(m_Playback);
}

void AudioSource::OnStarted()
{
    if (m_PlayOnStart)
        Play();
}

void AudioSource::OnDestroyed()
{
    Stop();
}

} // namespace engine
