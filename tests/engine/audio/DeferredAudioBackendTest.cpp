#include "engine/audio/DeferredAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using engine::AudioClip;
using engine::DeferredAudioBackend;
using engine::PlaybackRequest;
using engine::RecordingAudioBackend;

PlaybackRequest Request(const std::string& clip, bool loop)
{
    PlaybackRequest request;
    request.clip = AudioClip(clip);
    request.loop = loop;
    return request;
}

// A device that opens only when the test says so; `device` watches what reaches it.
struct SlowDevice
{
    std::promise<void> release;
    RecordingAudioBackend* device = nullptr;

    DeferredAudioBackend::Opener Opener(bool available)
    {
        return [this, available,
                gate = release.get_future().share()]() -> std::unique_ptr<engine::AudioBackend> {
            gate.wait();
            if (!available)
                return nullptr;
            auto opened = std::make_unique<RecordingAudioBackend>();
            device = opened.get();
            return opened;
        };
    }
};

void WaitUntilOpen(DeferredAudioBackend& audio)
{
    while (!audio.Poll())
        std::this_thread::yield();
}

TEST(DeferredAudioBackend, MusicStartedBeforeTheDeviceOpensStartsWhenItDoesAndEarlyEffectsAreDropped)
{
    SlowDevice slow;
    DeferredAudioBackend audio(slow.Opener(true));
    auto music = audio.Play(Request("Sounds/Music", true));
    audio.SetVolume(music, 0.5f, true);
    audio.Play(Request("Sounds/Button_1", false));
    auto stopped = audio.Play(Request("Sounds/Other", true));
    audio.Stop(stopped);
    EXPECT_FALSE(audio.Poll());
    EXPECT_TRUE(audio.IsPlaying(music));

    slow.release.set_value();
    WaitUntilOpen(audio);
    ASSERT_TRUE(audio.Available());
    ASSERT_EQ(slow.device->Plays().size(), 1u);
    const auto& played = slow.device->Plays()[0];
    EXPECT_EQ(played.clip, "Sounds/Music");
    EXPECT_TRUE(played.loop);
    EXPECT_FLOAT_EQ(played.volume, 0.5f);
    EXPECT_TRUE(played.mute);

    // From now on everything goes straight through, under the ids handed out before.
    audio.Play(Request("Sounds/Button_2", false));
    EXPECT_EQ(slow.device->Plays().size(), 2u);
    audio.Stop(music);
    EXPECT_FALSE(audio.IsPlaying(music));
}

TEST(DeferredAudioBackend, WithoutADeviceNothingPlaysAndNothingBreaks)
{
    SlowDevice slow;
    DeferredAudioBackend audio(slow.Opener(false));
    auto music = audio.Play(Request("Sounds/Music", true));
    slow.release.set_value();
    WaitUntilOpen(audio);
    EXPECT_FALSE(audio.Available());
    EXPECT_FALSE(audio.IsPlaying(music));
    auto effect = audio.Play(Request("Sounds/Button_1", false));
    audio.SetVolume(effect, 1.0f, false);
    audio.Stop(effect);
    EXPECT_FALSE(audio.IsPlaying(effect));
}

TEST(DeferredAudioBackend, GoingAwayWhileTheDeviceIsStillOpeningWaitsForIt)
{
    SlowDevice slow;
    auto audio = std::make_unique<DeferredAudioBackend>(slow.Opener(true));
    audio->Play(Request("Sounds/Music", true));
    slow.release.set_value();
    audio.reset();
    SUCCEED();
}

} // namespace
