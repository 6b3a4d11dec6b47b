#include "engine/audio/DeferredAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <atomic>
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

// A recording device that notes when it is closed.
class WatchedDevice : public RecordingAudioBackend
{
public:
    explicit WatchedDevice(std::atomic<bool>& closed) : m_Closed(closed) {}
    ~WatchedDevice() override { m_Closed = true; }

private:
    std::atomic<bool>& m_Closed;
};

// A device that opens only when the test says so; `device` watches what reaches it.
struct SlowDevice
{
    std::promise<void> release;
    RecordingAudioBackend* device = nullptr;
    // Set by the opener as its last step, and by the device when it is closed.
    std::atomic<bool> openerDone{false};
    std::atomic<bool> deviceClosed{false};

    DeferredAudioBackend::Opener Opener(bool available)
    {
        return [this, available,
                gate = release.get_future().share()]() -> std::unique_ptr<engine::AudioBackend> {
            gate.wait();
            std::unique_ptr<WatchedDevice> opened;
            if (available) {
                opened = std::make_unique<WatchedDevice>(deviceClosed);
                device = opened.get();
            }
            openerDone = true;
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
    // The device is let open only once the backend has begun to go away (on another thread, as
    // the destruction has to wait); by the time the destruction returns, the opener must have
    // finished and the device it opened late must be closed again.
    SlowDevice slow;
    auto audio = std::make_unique<DeferredAudioBackend>(slow.Opener(true));
    audio->Play(Request("Sounds/Music", true));
    std::promise<void> goingAway;
    bool openerDoneWhenGone = false;
    bool deviceClosedWhenGone = false;
    std::thread destroyer([&] {
        goingAway.set_value();
        audio.reset();
        openerDoneWhenGone = slow.openerDone;
        deviceClosedWhenGone = slow.deviceClosed;
    });
    goingAway.get_future().wait();
    slow.release.set_value();
    destroyer.join();
    EXPECT_TRUE(openerDoneWhenGone) << "the destruction returned while the device was still opening";
    EXPECT_TRUE(deviceClosedWhenGone) << "the device opened late outlived the backend";
}

TEST(DeferredAudioBackend, OpeningLaterKeepsTheMusicAskedForBeforeItBegins)
{
    // A window begins opening the device only after its first frame; the title's music is asked
    // for before that and must still start once the device is open.
    std::atomic<int> opened{0};
    RecordingAudioBackend* device = nullptr;
    DeferredAudioBackend audio(
        [&]() -> std::unique_ptr<engine::AudioBackend> {
            ++opened;
            auto made = std::make_unique<RecordingAudioBackend>();
            device = made.get();
            return made;
        },
        DeferredAudioBackend::Start::Later);
    auto music = audio.Play(Request("Sounds/Music", true));
    audio.Play(Request("Sounds/Button_1", false));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(audio.Poll()) << "the device was handed over before its opening began";
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(audio.IsPlaying(music));

    audio.Begin();
    audio.Begin(); // a second call starts nothing more
    WaitUntilOpen(audio);
    EXPECT_EQ(opened, 1);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->Plays().size(), 1u) << "only the looping music outlives the wait";
    EXPECT_EQ(device->Plays()[0].clip, "Sounds/Music");
}

TEST(DeferredAudioBackend, ABackendThatNeverBeganGoesAwayWithoutOpeningTheDevice)
{
    std::atomic<int> opened{0};
    {
        DeferredAudioBackend audio(
            [&]() -> std::unique_ptr<engine::AudioBackend> {
                ++opened;
                return std::make_unique<RecordingAudioBackend>();
            },
            DeferredAudioBackend::Start::Later);
        audio.Play(Request("Sounds/Music", true));
    }
    EXPECT_EQ(opened, 0);
}

} // namespace
