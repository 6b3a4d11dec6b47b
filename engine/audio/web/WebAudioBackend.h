#pragma once

#include "engine/audio/AudioBackend.h"

#include <string>

namespace engine {

// Sound in the page, through the browser's Web Audio. Browsers start audio only from a user's
// gesture, so the page unlocks it on the first tap or key (WebPage.js); a looping sound asked for
// before that (the music) starts then, a short one is dropped. Clips are the build's synthesised
// sounds, fetched from the site's `sounds/` folder and decoded by the browser on first use; a clip
// still on its way plays when it arrives, unless it was a short sound that would now be late.
class WebAudioBackend final : public AudioBackend
{
public:
    // `folder`: the address of the clips relative to the page, "sounds/" by default.
    explicit WebAudioBackend(std::string folder = "sounds/");

    PlaybackId Play(const PlaybackRequest& request) override;
    void Stop(PlaybackId id) override;
    bool IsPlaying(PlaybackId id) const override;
    void SetVolume(PlaybackId id, float volume, bool mute) override;

private:
    std::string m_Folder;
};

} // namespace engine
