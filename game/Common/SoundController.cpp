/*
 * Plays sound effects and controls the volume and muting of one music source and one effects
 * source. The first component created in a run registers itself as the shared instance, and the
 * static calls go through it, doing nothing when there is none. Volume is the source's own volume
 * times a level, and muting is applied separately, so neither setting overwrites the other.
 */
#include "game/Common/SoundController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/WeakRef.h"
#include "game/Settings/Settings.h"

#include <algorithm>

namespace {
// The instance of the current run; a new run starts without one.
engine::WeakRef<SoundController>& InstanceRef()
{
    static engine::WeakRef<SoundController> instance;
    static unsigned run = 0;
    // The static reference outlives an engine run, so a changed run number drops the previous
    // run's instance.
    if (run != engine::Engine::RunId()) {
        run = engine::Engine::RunId();
        instance.Reset();
    }
    return instance;
}
} // namespace

SoundController* SoundController::Instance()
{
    return InstanceRef().Get();
}

void SoundController::OnCreated()
{
    // The first instance wins: a later one destroys its own object and leaves the registered one
    // in place.
    SoundController* current = Instance();
    if (!current)
        InstanceRef() = RefAs(this);
    else if (current != this)
        Object().Destroy();
    Object().SetKeepAcrossScenes(true);
}

void SoundController::OnStarted()
{
    // Applies the stored audio setting once at the start; later changes have to come through Mute.
    MuteSources(!Quillmere::Settings::Settings::AudioEnabled());
}

void SoundController::MuteSources(bool value)
{
    if (musicSource)
        musicSource->SetMute(value);
    if (efxSource)
        efxSource->SetMute(value);
}

void SoundController::SetMusicSource(engine::AudioSource* source)
{
    musicSource = source;
    // Takes the source's volume at this moment as full volume, so the source must arrive unscaled.
    // With volume 0.8 and level 0.5, ApplyLevels sets 0.4.
    m_MusicFullVolume = source ? source->Volume() : 1.0f;
    ApplyLevels();
}

void SoundController::SetEfxSource(engine::AudioSource* source)
{
    efxSource = source;
    m_EfxFullVolume = source ? source->Volume() : 1.0f;
    ApplyLevels();
}

void SoundController::ApplyLevels()
{
    if (musicSource)
        musicSource->SetVolume(m_MusicFullVolume * m_MusicLevel);
    if (efxSource)
        efxSource->SetVolume(m_EfxFullVolume * m_EfxLevel);
}

void SoundController::SetLevels(float music, float effects)
{
    SoundController* instance = Instance();
    if (!instance)
        return;
    // Levels are limited to 0..1, so a source never gets louder than its full volume; 1.3 counts
    // as 1.
    instance->m_MusicLevel = std::clamp(music, 0.0f, 1.0f);
    instance->m_EfxLevel = std::clamp(effects, 0.0f, 1.0f);
    instance->ApplyLevels();
}

void SoundController::Mute(bool value)
{
    if (SoundController* instance = Instance())
        instance->MuteSources(value);
}

void SoundController::PlaySingle(const engine::AudioClip& clip)
{
    if (!efxSource)
        return;
    efxSource->SetClip(clip);
    // A random pitch within the range keeps a repeated effect from sounding identical each time.
    efxSource->SetPitch(engine::Random::Range(lowPitchRange, highPitchRange));
    efxSource->Play();
}

void SoundController::RandomizeSfx(const std::vector<engine::AudioClip>& clips)
{
    if (!efxSource)
        return;
    efxSource->SetPitch(engine::Random::Range(lowPitchRange, highPitchRange));
    if (clips.empty())
        return;
    // The upper bound has to be exclusive for the index to stay valid: three clips need 0, 1 or 2.
    int index = engine::Random::Range(0, static_cast<int>(clips.size()));
    efxSource->SetClip(clips[static_cast<size_t>(index)]);
    efxSource->Play();
}

void SoundController::RandomButtonSound()
{
    if (SoundController* instance = Instance())
        instance->RandomizeSfx(instance->ButtonSounds);
}

void SoundController::CoinSound()
{
    SoundController* instance = Instance();
    // Only the first clip of the list is used; an empty list plays nothing.
    if (instance && !instance->m_CoinSound.empty())
        instance->PlaySingle(instance->m_CoinSound.front());
}

void SoundController::RewardSound()
{
    SoundController* instance = Instance();
    if (instance && !instance->m_RewardSound.empty())
        instance->PlaySingle(instance->m_RewardSound.front());
}

void SoundController::RandomAnswerSound()
{
    if (SoundController* instance = Instance())
        instance->RandomizeSfx(instance->AnswerSounds);
}

std::vector<engine::AudioClip> SoundController::ExistingClips(const std::vector<std::string>& paths)
{
    std::vector<engine::AudioClip> clips;
    // Keeps the order of the paths and drops those that resolve to no file, so the result may be
    // shorter than the input or empty.
    for (const std::string& path : paths)
        if (engine::Resources::FilePath(path))
            clips.emplace_back(path);
    return clips;
}
