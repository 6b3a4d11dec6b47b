/*
 * Drives an audio source in a headless engine run and judges playback from what a recording
 * backend notes, with no sound card involved. The fixture tests set up the source, play, then read
 * Plays(), which keeps stopped entries in call order, or Playing(), which holds the sounds still
 * going. Frames move on through Step and sounds end through FinishNonLooping, so no test waits on
 * real time. The last two tests leave the fixture aside: one runs without installing a backend,
 * the other checks the clip value type.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/SceneObject.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using engine::AudioClip;
using engine::AudioSource;
using engine::RecordingAudioBackend;

namespace {

// A headless run with the recording backend installed and one source on an object.
class AudioSourceTest : public ::testing::Test
{
protected:
    // Member initialisers run before this body, so m_Backend already exists when it is handed to
    // the engine. The fixture keeps its own share of it to read the log later.
    AudioSourceTest()
    {
        m_Run.Engine().SetService<engine::AudioBackend>(m_Backend);
        m_Object = &m_Run.Scene().CreateObject("SoundController");
        m_Source = m_Object->AddComponent<AudioSource>();
    }

    // Declared first and so destroyed last. The scene in it holds the object and the source that
    // the raw pointers below refer to.
    testing_support::HeadlessRun m_Run;
    std::shared_ptr<RecordingAudioBackend> m_Backend = std::make_shared<RecordingAudioBackend>();
    engine::SceneObject* m_Object = nullptr;
    AudioSource* m_Source = nullptr;
    const AudioClip m_Click{"Sounds/Click1"};
    const AudioClip m_Pop{"Sounds/Pop"};
};

TEST_F(AudioSourceTest, PlayRecordsTheClipWithTheSourcesSettings)
{
    m_Source->SetClip(m_Click);
    m_Source->SetPitch(1.04f);
    m_Source->SetVolume(0.7f);
    m_Source->SetMute(true);
    m_Source->Play();
    // An ASSERT, since the next line indexes the log and an empty one has no element 0.
    ASSERT_EQ(m_Backend->Plays().size(), 1u);
    const auto& play = m_Backend->Plays()[0];
    EXPECT_EQ(play.clip, "Sounds/Click1");
    EXPECT_FLOAT_EQ(play.pitch, 1.04f);
    EXPECT_FLOAT_EQ(play.volume, 0.7f);
    EXPECT_TRUE(play.mute);
    EXPECT_FALSE(play.loop);
    EXPECT_TRUE(m_Source->IsPlaying()) << "a muted source plays in silence";
}

TEST_F(AudioSourceTest, PlayRestartsTheMainClipButLeavesOneShotsPlaying)
{
    m_Source->SetClip(m_Click);
    m_Source->Play();
    m_Source->PlayOneShot(m_Pop);
    m_Source->Play();
    // Entries follow the calls: 0 is the first main play, 1 the one-shot, 2 the second main play.
    // Three were started and one was stopped, which leaves the two in Playing().
    const auto& plays = m_Backend->Plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_FALSE(plays[0].playing) << "the first play was stopped by the second";
    EXPECT_TRUE(plays[1].playing) << "the one-shot goes on";
    EXPECT_TRUE(plays[2].playing);
    EXPECT_EQ(m_Backend->Playing().size(), 2u);
}

TEST_F(AudioSourceTest, OneShotsEndButALoopPlaysUntilStopped)
{
    m_Source->SetClip(m_Click);
    m_Source->SetLoop(true);
    m_Source->Play();
    m_Source->PlayOneShot(m_Pop);
    EXPECT_FALSE(m_Backend->Plays()[1].loop) << "a one-shot never loops";
    m_Backend->FinishNonLooping();
    // The one-shot has just ended, so this answer rests on the loop alone.
    EXPECT_TRUE(m_Source->IsPlaying());
    EXPECT_FALSE(m_Backend->Plays()[1].playing);

    m_Source->SetLoop(false);
    // Has to replace the running loop as well as start a play that can end. If the old loop went
    // on, FinishNonLooping would leave it and IsPlaying would stay true.
    m_Source->Play();
    m_Backend->FinishNonLooping();
    EXPECT_FALSE(m_Source->IsPlaying());
}

TEST_F(AudioSourceTest, MuteAndVolumeApplyAtOnceToEverythingPlaying)
{
    m_Source->SetClip(m_Click);
    m_Source->SetLoop(true);
    m_Source->Play();
    m_Source->PlayOneShot(m_Pop, 0.5f);
    m_Source->SetMute(true);
    for (const auto& play : m_Backend->Plays()) {
        EXPECT_TRUE(play.mute) << play.clip;
        EXPECT_TRUE(play.playing) << play.clip << " plays on in silence";
    }
    m_Source->SetMute(false);
    m_Source->SetVolume(0.8f);
    EXPECT_FALSE(m_Backend->Plays()[0].mute);
    EXPECT_FLOAT_EQ(m_Backend->Plays()[0].volume, 0.8f);
    // The one-shot's own scale of 0.5 times the source's new volume of 0.8 gives 0.4.
    EXPECT_FLOAT_EQ(m_Backend->Plays()[1].volume, 0.4f) << "a one-shot keeps its volume scale";

    m_Source->Stop();
    // Entry 0 was last unmuted while it played, so a false here shows that a later change no
    // longer reaches it.
    m_Source->SetMute(true);
    EXPECT_FALSE(m_Backend->Plays()[0].mute) << "a stopped sound is left alone";
}

TEST_F(AudioSourceTest, StopStopsTheMainClipAndTheOneShots)
{
    m_Source->SetClip(m_Click);
    m_Source->Play();
    m_Source->PlayOneShot(m_Pop);
    // A second one-shot overlaps the first, so Stop has to reach more than the latest one.
    m_Source->PlayOneShot(m_Pop);
    m_Source->Stop();
    EXPECT_TRUE(m_Backend->Playing().empty());
    EXPECT_FALSE(m_Source->IsPlaying());
}

TEST_F(AudioSourceTest, DestroyingTheObjectStopsItsSounds)
{
    m_Source->SetClip(m_Click);
    m_Source->SetLoop(true);
    m_Source->Play();
    m_Object->Destroy();
    // The check comes after a whole frame, so the sounds need not end inside Destroy itself.
    // m_Object and m_Source must not be used from here on.
    m_Run.Step();
    EXPECT_TRUE(m_Backend->Playing().empty());
}

TEST_F(AudioSourceTest, PlayOnStartPlaysWhenTheSourceStarts)
{
    auto& music = m_Run.Scene().CreateObject("Music");
    auto* source = music.AddComponent<AudioSource>();
    source->SetClip(AudioClip("Sounds/Theme"));
    source->SetLoop(true);
    source->SetPlayOnStart(true);
    EXPECT_TRUE(m_Backend->Plays().empty());
    // The source starts in this step and not in AddComponent, which is why the clip and loop set
    // in between still count.
    m_Run.Step();
    ASSERT_EQ(m_Backend->Plays().size(), 1u);
    EXPECT_EQ(m_Backend->Plays()[0].clip, "Sounds/Theme");
    EXPECT_TRUE(m_Backend->Plays()[0].loop);
}

TEST_F(AudioSourceTest, NothingToPlayPlaysNothing)
{
    m_Source->Play(); // no clip
    m_Source->PlayOneShot(AudioClip());
    EXPECT_TRUE(m_Backend->Plays().empty());
    EXPECT_FALSE(m_Source->IsPlaying());

    m_Backend->SetUnplayable("Sounds/Missing");
    m_Source->SetClip(AudioClip("Sounds/Missing"));
    m_Source->Play();
    // A clip the backend can't play must not leave the source believing that it plays.
    EXPECT_FALSE(m_Source->IsPlaying());

    // A clip set to nothing while one plays: Play stops the old one.
    m_Source->SetClip(m_Click);
    m_Source->Play();
    m_Source->SetClip(AudioClip());
    m_Source->Play();
    EXPECT_TRUE(m_Backend->Playing().empty());
}

TEST_F(AudioSourceTest, SettingsOutOfRangeAreClampedOrIgnored)
{
    m_Source->SetVolume(1.5f);
    EXPECT_FLOAT_EQ(m_Source->Volume(), 1.0f);
    m_Source->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(m_Source->Volume(), 0.0f);
    // A valid pitch goes in first, so that there is a value to keep: bad pitches are ignored,
    // while volume is clamped to 0 to 1.
    m_Source->SetPitch(1.1f);
    m_Source->SetPitch(0.0f);
    m_Source->SetPitch(-2.0f);
    // NaN compares false with everything, so a plain test for "zero or less" would let it through.
    m_Source->SetPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(m_Source->Pitch(), 1.1f);
}

TEST(AudioSourceWithoutBackend, PlaysNothingAndSaysNothing)
{
    testing_support::HeadlessRun run;
    auto* source = run.Scene().CreateObject("Silent").AddComponent<AudioSource>();
    source->SetClip(AudioClip("Sounds/Click1"));
    source->Play();
    source->PlayOneShot(AudioClip("Sounds/Click1"));
    source->SetMute(true);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    // The missing backend is a normal state, so none of the calls above may log anything.
    EXPECT_TRUE(run.Log().All().empty());
}

TEST(AudioClip, IsNamedByTheLastElementOfItsPath)
{
    EXPECT_EQ(AudioClip("Sounds/Click1").Name(), "Click1");
    EXPECT_EQ(AudioClip("Pop").Name(), "Pop");
    EXPECT_TRUE(AudioClip().Empty());
    EXPECT_EQ(AudioClip("a"), AudioClip("a"));
}

} // namespace
