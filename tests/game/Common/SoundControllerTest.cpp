/*
 * Checks which sounds are played, at what pitch and whether muted, by reading what a recording
 * backend noted. The fixture installs that backend first, Make then builds an object with a music
 * and an effect source, and the first step starts it; after that the static operations act through
 * the one instance. The music plays from the start, so it is part of the recorded plays unless
 * they are cleared. The last test works without the fixture, on a temporary resource folder.
 */
#include "game/Common/SoundController.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "game/Settings/Settings.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using Quillmere::Settings::Settings;
using testing_support::HeadlessRun;

namespace {

// A run with the recording backend and one sound component with its two sources.
class SoundTest : public ::testing::Test
{
protected:
    SoundController& Make(const std::string& name = "SoundController")
    {
        auto& object = run.Scene().CreateObject(name);
        auto* musicSource = object.AddComponent<engine::AudioSource>();
        auto* efxSource = object.AddComponent<engine::AudioSource>();
        musicSource->SetClip(engine::AudioClip("Sounds/Music"));
        musicSource->SetLoop(true);
        musicSource->SetPlayOnStart(true);
        // Adding the component already decides whether it becomes the instance or gives way to an
        // earlier one. The sources follow right after and have to be set before the first step,
        // when the start applies the sound switch to them.
        auto* sound = object.AddComponent<SoundController>();
        sound->SetMusicSource(musicSource);
        sound->SetEfxSource(efxSource);
        return *sound;
    }
    // Installed before a test body can call Make, so that every source plays into the recorder.
    void SetUp() override { run.Engine().SetService<engine::AudioBackend>(audio); }

    HeadlessRun run;
    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
};

TEST_F(SoundTest, TheFirstSoundComponentIsTheInstanceAndASecondDestroysItself)
{
    // Reading the instance creates nothing here; a component has to be placed in the scene first.
    EXPECT_EQ(SoundController::Instance(), nullptr);
    SoundController& first = Make("First");
    EXPECT_EQ(SoundController::Instance(), &first);
    EXPECT_TRUE(first.Object().KeepAcrossScenes());
    SoundController& second = Make("Second");
    EXPECT_EQ(SoundController::Instance(), &first);
    // The duplicate is dead at once but is taken out of the scene by the next step, so the
    // reference is not used after it.
    EXPECT_FALSE(second.Object().IsAlive());
    run.Step();
    EXPECT_EQ(run.Scene().FindRoot("Second"), nullptr);
    EXPECT_EQ(SoundController::Instance(), &first);
    EXPECT_EQ(run.Scene().FindComponents<SoundController>().size(), 1u);
}

TEST_F(SoundTest, AtStartBothSourcesFollowTheSoundSwitchAndMuteOnlySilencesThem)
{
    // Set before the component starts, because the start is where the switch is read.
    Settings::SetAudioEnabled(false);
    SoundController& sound = Make();
    run.Step();
    EXPECT_TRUE(sound.MusicSource()->Mute());
    EXPECT_TRUE(sound.EfxSource()->Mute());
    ASSERT_EQ(audio->Playing().size(), 1u);
    EXPECT_TRUE(audio->Playing()[0].mute) << "the music plays on in silence";

    SoundController::Mute(false);
    EXPECT_FALSE(sound.MusicSource()->Mute());
    EXPECT_FALSE(sound.EfxSource()->Mute());
    EXPECT_FALSE(audio->Playing()[0].mute);
    // Plays lists each start of a sound, so a restart of the music would show up as a second
    // entry.
    EXPECT_EQ(audio->Plays().size(), 1u) << "unmuting resumes, it does not restart";
}

TEST_F(SoundTest, ButtonSoundsPickEveryClipUniformlyAtAPitchInTheClosedRange)
{
    // A fixed seed makes the picks and pitches repeat from run to run, so the statistical limits
    // below cannot fail by chance.
    engine::Random::Seed(7);
    SoundController& sound = Make();
    sound.SetButtonSounds({engine::AudioClip("Sounds/Button_1"), engine::AudioClip("Sounds/Button_2"),
                           engine::AudioClip("Sounds/Button_3")});
    run.Step();
    std::map<std::string, int> picks;
    // Both starting values lie beyond the opposite end of the range, so the first press replaces
    // them.
    float lowest = 2.0f;
    float highest = 0.0f;
    const int presses = 3000;
    for (int i = 0; i < presses; ++i) {
        SoundController::RandomButtonSound();
        const auto& play = audio->Plays().back();
        ++picks[play.clip];
        lowest = std::min(lowest, play.pitch);
        highest = std::max(highest, play.pitch);
    }
    EXPECT_GE(lowest, 0.95f);
    EXPECT_LE(highest, 1.05f);
    // The range is 0.1 wide, so about one draw in a hundred, some 30 of 3000, should fall within
    // 0.001 of each end. This shows that the whole range is used.
    EXPECT_LT(lowest, 0.951f);
    EXPECT_GT(highest, 1.049f);
    ASSERT_EQ(picks.size(), 3u);
    // An even share is 1000 presses for each clip, and a deviation of up to 200 is accepted.
    for (const auto& [clip, count] : picks)
        EXPECT_NEAR(count, presses / 3, presses / 15) << clip;
    EXPECT_EQ(audio->Playing().size(), 2u) << "one effect at a time, beside the music";
}

TEST_F(SoundTest, OneClipAlwaysPlaysAndAnEmptyListOnlyChangesThePitch)
{
    SoundController& sound = Make();
    sound.SetAnswerSounds({engine::AudioClip("Sounds/Answer_2")});
    run.Step();
    // Drops the start of the music, which the step recorded, so the count of 20 covers the effects
    // alone.
    audio->Clear();
    for (int i = 0; i < 20; ++i)
        SoundController::RandomAnswerSound();
    ASSERT_EQ(audio->Plays().size(), 20u);
    for (const auto& play : audio->Plays())
        EXPECT_EQ(play.clip, "Sounds/Answer_2");

    audio->Clear();
    // With both limits at the same value the random pitch can only be 0.5, which makes the checks
    // exact.
    sound.SetLowPitchRange(0.5f);
    sound.SetHighPitchRange(0.5f);
    sound.RandomizeSfx({});
    EXPECT_TRUE(audio->Plays().empty());
    EXPECT_FLOAT_EQ(sound.EfxSource()->Pitch(), 0.5f);

    sound.PlaySingle(engine::AudioClip("Sounds/Coin"));
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(audio->Plays()[0].clip, "Sounds/Coin");
    // PlaySingle sets no pitch of its own; it plays at the one the call with the empty list left
    // behind.
    EXPECT_FLOAT_EQ(audio->Plays()[0].pitch, 0.5f);
}

TEST_F(SoundTest, WithoutAnInstanceTheStaticOperationsDoNothing)
{
    SoundController::RandomButtonSound();
    SoundController::Mute(true);
    EXPECT_TRUE(audio->Plays().empty());
}

TEST(SoundClips, TheGeneratedSoundsAreFoundAndMissingClipsLeaveTheListShorter)
{
    testing_support::TempFolder generated;
    std::filesystem::create_directories(generated.Path() + "/Sounds");
    // Four bytes are no playable sound, but they are enough here because the lookup only asks
    // whether the file is there.
    std::ofstream(generated.File("Sounds/Button_1.wav")) << "RIFF";
    std::ofstream(generated.File("Sounds/Button_3.wav")) << "RIFF";
    const std::string previous = engine::Resources::GeneratedRoot();
    engine::Resources::SetGeneratedRoot(generated.Path());
    auto clips = SoundController::ExistingClips({"Sounds/Button_1", "Sounds/Button_2", "Sounds/Button_3"});
    // The root is shared by the whole process, so it is put back before the first check that could
    // end the test early.
    engine::Resources::SetGeneratedRoot(previous);
    // Button_2 has no file and is left out; the two others keep their order.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].Path(), "Sounds/Button_1");
    EXPECT_EQ(clips[1].Path(), "Sounds/Button_3");
}

} // namespace
