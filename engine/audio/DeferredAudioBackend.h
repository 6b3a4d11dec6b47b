#pragma once

#include "engine/audio/AudioBackend.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

// Opens a sound device on a worker thread, so that a slow audio system does not hold up the
// first frame; meanwhile (and before the opening has begun, when it starts later) the game runs
// as if the device were there. Looping sounds started before the device is open (the music) start
// when it is; one-shot effects of those first moments are dropped, as they would be over by then.
// Poll() once a frame hands the device over.
class DeferredAudioBackend : public AudioBackend
{
public:
    using Opener = std::function<std::unique_ptr<AudioBackend>()>;

    enum class Start
    {
        Now,
        // Once Begin() is called (a window's start calls it after its first frame, whose
        // drawing the opening would otherwise compete with).
        Later
    };

    explicit DeferredAudioBackend(Opener open, Start start = Start::Now);
    ~DeferredAudioBackend() override;

    // Starts opening the device, if not started yet.
    void Begin();

    // True once the device is open (or known to be unavailable: then nothing ever plays).
    bool Poll();
    // Whether sound reaches a device (false before Poll() first returns true).
    bool Available() const { return m_Device != nullptr; }

    PlaybackId Play(const PlaybackRequest& request) override;
    void Stop(PlaybackId id) override;
    bool IsPlaying(PlaybackId id) const override;
    void SetVolume(PlaybackId id, float volume, bool mute) override;

private:
    struct Waiting
    {
        PlaybackRequest request;
    };

    Opener m_Open;
    std::thread m_Worker;
    std::atomic<bool> m_Done{false};
    std::unique_ptr<AudioBackend> m_Opened; // written by the worker before m_Done
    AudioBackend* m_Device = nullptr;       // main thread, once handed over
    bool m_HandedOver = false;
    PlaybackId m_NextId = 1;
    std::unordered_map<PlaybackId, PlaybackId> m_Ids; // ours -> the device's
    std::unordered_map<PlaybackId, Waiting> m_Waiting;
};

} // namespace engine
