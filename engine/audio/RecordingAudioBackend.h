#pragma once

#include "engine/audio/AudioBackend.h"

#include <set>
#include <string>
#include <vector>

namespace engine {

// A silent audio backend for tests and for headless runs: it records every sound it is asked to
// play and keeps each one "playing" until it is stopped or the test lets it finish.
class RecordingAudioBackend : public AudioBackend
{
public:
    struct Record
    {
        PlaybackId id = 0;
        std::string clip;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool mute = false;
        bool loop = false;
        // The state now: volume and mute follow later changes; stopped once it ends.
        bool playing = true;
    };

    PlaybackId Play(const PlaybackRequest& request) override;
    void Stop(PlaybackId id) override;
    bool IsPlaying(PlaybackId id) const override;
    void SetVolume(PlaybackId id, float volume, bool mute) override;

    // Every sound played, oldest first, with its current state.
    const std::vector<Record>& Plays() const { return m_Plays; }
    const Record* Find(PlaybackId id) const;
    std::vector<Record> Playing() const;
    // The clips of every play, in order.
    std::vector<std::string> Clips() const;
    // Lets every sound that does not loop reach its end.
    void FinishNonLooping();
    // Plays of this clip fail from now on, as a missing file would.
    void SetUnplayable(std::string clip) { m_Unplayable.insert(std::move(clip)); }
    void Clear() { m_Plays.clear(); }

private:
    Record* FindMutable(PlaybackId id);

    std::vector<Record> m_Plays;
    std::set<std::string> m_Unplayable;
    PlaybackId m_NextId = 1;
};

} // namespace engine
