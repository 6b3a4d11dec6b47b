/*
 * Plays a generated tone through SdlAudioBackend on a silent driver and checks which file a clip
 * name leads to, how long a sound lasts and when it counts as playing. The fixture writes the tone
 * into a temporary folder, names that folder as an extra search folder and opens the backend for
 * each test. Tests start sounds with Play and follow them by the returned ID, where 0 means
 * nothing was started. The backend's own counters and the captured log show whether work and
 * reports are repeated.
 */
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>

using engine::AudioClip;
using engine::PlaybackRequest;
using engine::SdlAudioBackend;

namespace {

// Writes a mono 16-bit WAV file of a tone.
void WriteWav(const std::string& path, int rate, double seconds)
{
    // At 22050 Hz, 2.0 seconds give 44100 frames, and with two bytes each the data takes 88200
    // bytes.
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    // The bytes go out in the order the machine holds them, which matches WAV's little-endian
    // fields on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: of the 44 header bytes 36 remain, plus the
    // samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second: one channel of two bytes a frame, so 22050 Hz gives 44100.
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(
            std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / rate)))));
}

// The backend on SDL's dummy audio driver, with the generated sounds in a folder outside the
// resources, as the build lays them out.
class SdlAudioBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ofstream creates a file but not its folder, so the folder has to come first.
        std::filesystem::create_directories(m_Generated.File("Sounds"));
        WriteWav(m_Generated.File("Sounds/Tone.wav"), 22050, 2.0);
        SdlAudioBackend::Options options;
        options.searchFolders.push_back(m_Generated.Path());
        // Kept small so that a test can ask for more sounds than the mixer starts with.
        options.mixChannels = 2;
        m_Backend = std::make_unique<SdlAudioBackend>(options);
        ASSERT_TRUE(m_Backend->IsOpen());
    }

    // Members are destroyed in reverse order, so the backend goes first, while its folder and the
    // log capture still exist.
    engine::LogCapture m_Log;
    testing_support::TempFolder m_Generated;
    std::unique_ptr<SdlAudioBackend> m_Backend;
    const AudioClip m_Tone{"Sounds/Tone"};
};

TEST_F(SdlAudioBackendTest, PlaysAClipFromTheExtraFolderUntilStopped)
{
    ASSERT_TRUE(m_Backend->ResolveClip("Sounds/Tone"));
    engine::PlaybackId id = m_Backend->Play(PlaybackRequest{m_Tone, 1.0f, 1.0f, false, false});
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(m_Backend->IsPlaying(id));
    m_Backend->SetVolume(id, 0.5f, true);
    EXPECT_TRUE(m_Backend->IsPlaying(id)) << "muted, it plays on";
    m_Backend->Stop(id);
    EXPECT_FALSE(m_Backend->IsPlaying(id));
    m_Backend->Stop(id); // twice is harmless
    // Resolving, playing and stopping the one clip leaves a single loaded copy.
    EXPECT_EQ(m_Backend->LoadedClips(), 1);
}

TEST_F(SdlAudioBackendTest, APitchChangesTheLengthOfWhatPlays)
{
    // A higher pitch plays faster and so needs fewer frames: 44100 frames at pitch 1.05 become
    // 42000. Two frames of slack allow for rounding.
    const std::size_t recorded = m_Backend->FramesFor(m_Tone, 1.0f);
    ASSERT_GT(recorded, 0u);
    for (float pitch : {0.9f, 0.95f, 1.05f, 1.1f}) {
        const double frames = static_cast<double>(m_Backend->FramesFor(m_Tone, pitch));
        EXPECT_NEAR(frames, static_cast<double>(recorded) / pitch, 2.0) << pitch;
    }
}

TEST_F(SdlAudioBackendTest, ResampledCopiesAreMadeOncePerHundredthOfPitch)
{
    // All three round to 1.05, so the first play makes the copy and the other two find it.
    for (float pitch : {1.051f, 1.049f, 1.05f}) {
        engine::PlaybackId id = m_Backend->Play(PlaybackRequest{m_Tone, 1.0f, pitch, false, false});
        EXPECT_NE(id, 0u);
        m_Backend->Stop(id);
    }
    EXPECT_EQ(m_Backend->Resamplings(), 1);
    m_Backend->Play(PlaybackRequest{m_Tone, 1.0f, 0.97f, false, false});
    m_Backend->Play(PlaybackRequest{m_Tone, 1.0f, 1.0f, false, false});
    EXPECT_EQ(m_Backend->Resamplings(), 2) << "pitch 1 plays the clip itself";
}

TEST_F(SdlAudioBackendTest, MoreSoundsThanChannelsGrowTheMixer)
{
    // The fixture asks for two channels, so the third sound already needs more; none of the five
    // may be refused or cut off.
    std::vector<engine::PlaybackId> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(m_Backend->Play(PlaybackRequest{m_Tone, 1.0f, 1.0f, false, true}));
    for (engine::PlaybackId id : ids)
        EXPECT_TRUE(m_Backend->IsPlaying(id)) << id;
    m_Backend->Stop(ids[2]);
    EXPECT_FALSE(m_Backend->IsPlaying(ids[2]));
    EXPECT_TRUE(m_Backend->IsPlaying(ids[3]));
    // The freed channel is reused; the sound that played on it before stays stopped.
    engine::PlaybackId next = m_Backend->Play(PlaybackRequest{m_Tone, 1.0f, 1.0f, false, false});
    EXPECT_TRUE(m_Backend->IsPlaying(next));
    // An ID names one playback, not a channel, so the old ID must not report the new sound that
    // took over its channel.
    EXPECT_FALSE(m_Backend->IsPlaying(ids[2]));
}

TEST_F(SdlAudioBackendTest, MissingAndRefusedClipsPlayNothing)
{
    // The second try fails as well but adds no second log line, so a missing sound cannot flood
    // the log.
    EXPECT_EQ(m_Backend->Play(PlaybackRequest{AudioClip("Sounds/Nowhere"), 1.0f, 1.0f, false, false}), 0u);
    EXPECT_EQ(m_Backend->Play(PlaybackRequest{AudioClip("Sounds/Nowhere"), 1.0f, 1.0f, false, false}), 0u);
    EXPECT_EQ(m_Log.CountContaining("Sound not found: Sounds/Nowhere"), 1);
    // This path climbs out of the search folder and straight back in, so it leads to a file that
    // exists: the refusal comes from the form of the name, not from a missing file.
    EXPECT_FALSE(m_Backend->ResolveClip(
        "../" + std::filesystem::path(m_Generated.Path()).filename().string() + "/Sounds/Tone"));
    EXPECT_FALSE(m_Backend->ResolveClip(m_Generated.File("Sounds/Tone.wav")));
    EXPECT_EQ(m_Backend->Play(PlaybackRequest{AudioClip(), 1.0f, 1.0f, false, false}), 0u);
    EXPECT_FALSE(m_Backend->IsPlaying(12345));

    // The temporary stream closes at the end of the statement, so the text is on disk before Play
    // reads it.
    std::ofstream(m_Generated.File("Sounds/Broken.wav")) << "not a sound";
    EXPECT_EQ(m_Backend->Play(PlaybackRequest{AudioClip("Sounds/Broken"), 1.0f, 1.0f, false, false}), 0u);
    EXPECT_EQ(m_Log.CountContaining("Sound cannot be loaded: Sounds/Broken"), 1);
}

TEST_F(SdlAudioBackendTest, TheResourceFolderComesBeforeTheExtraFolder)
{
    testing_support::TempFolder resources;
    std::filesystem::create_directories(resources.File("Sounds"));
    WriteWav(resources.File("Sounds/Tone.wav"), 22050, 0.5);
    const std::string previous = engine::Resources::Root();
    engine::Resources::SetRoot(resources.Path());
    auto file = m_Backend->ResolveClip("Sounds/Tone");
    // Restored before the assertions, since a failed ASSERT returns at once and would leave later
    // tests with a deleted folder as their root.
    engine::Resources::SetRoot(previous);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, resources.File("Sounds/Tone.wav"));
}

} // namespace
