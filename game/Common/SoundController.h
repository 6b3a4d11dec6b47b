#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace engine {
class AudioSource;
}

// The game's one sound component: a music source it only mutes and unmutes, and an effects
// source that plays one short effect at a time, picked at random from a list and played at a
// slightly random pitch. The first sound component of a run is the instance; any later one
// destroys its own object as it is created.
class SoundController : public engine::Component
{
public:
    // The live instance, or null.
    static SoundController* Instance();

    // Mutes (true) or unmutes (false) both sources of the instance. A muted source plays on in
    // silence.
    static void Mute(bool value);
    static void RandomButtonSound();
    static void RandomAnswerSound();
    // The coins of a purchase and of a reward, each one clip; nothing when it is not set.
    static void CoinSound();
    static void RewardSound();

    // Plays one clip on the effects source at a random pitch.
    void PlaySingle(const engine::AudioClip& clip);
    // Plays a clip picked uniformly from the list at a random pitch; an empty list only changes
    // the pitch.
    void RandomizeSfx(const std::vector<engine::AudioClip>& clips);

    // The clips behind resource paths that exist; a missing clip leaves the list shorter.
    static std::vector<engine::AudioClip> ExistingClips(const std::vector<std::string>& paths);

    // The player's music and effects levels (0..1) over the sources' own volumes, which the
    // scene set and this component keeps as the full level.
    static void SetLevels(float music, float effects);

    engine::AudioSource* MusicSource() const { return musicSource; }
    // The source's volume as it is now is its full level.
    void SetMusicSource(engine::AudioSource* source);
    engine::AudioSource* EfxSource() const { return efxSource; }
    void SetEfxSource(engine::AudioSource* source);
    float LowPitchRange() const { return lowPitchRange; }
    void SetLowPitchRange(float pitch) { lowPitchRange = pitch; }
    float HighPitchRange() const { return highPitchRange; }
    void SetHighPitchRange(float pitch) { highPitchRange = pitch; }
    const std::vector<engine::AudioClip>& GetButtonSounds() const { return ButtonSounds; }
    void SetButtonSounds(std::vector<engine::AudioClip> clips) { ButtonSounds = std::move(clips); }
    const std::vector<engine::AudioClip>& GetAnswerSounds() const { return AnswerSounds; }
    void SetAnswerSounds(std::vector<engine::AudioClip> clips) { AnswerSounds = std::move(clips); }
    void SetCoinSound(std::vector<engine::AudioClip> clips) { m_CoinSound = std::move(clips); }
    void SetRewardSound(std::vector<engine::AudioClip> clips) { m_RewardSound = std::move(clips); }

protected:
    void OnCreated() override;
    void OnStarted() override;

private:
    void MuteSources(bool value);
    void ApplyLevels();

    engine::AudioSource* musicSource = nullptr;
    engine::AudioSource* efxSource = nullptr;
    float m_MusicFullVolume = 1.0f;
    float m_EfxFullVolume = 1.0f;
    float m_MusicLevel = 1.0f;
    float m_EfxLevel = 1.0f;
    float lowPitchRange = 0.95f;
    float highPitchRange = 1.05f;
    std::vector<engine::AudioClip> ButtonSounds;
    std::vector<engine::AudioClip> AnswerSounds;
    // Lists of at most one clip, so that a missing file leaves them empty.
    std::vector<engine::AudioClip> m_CoinSound;
    std::vector<engine::AudioClip> m_RewardSound;
};
