/*
 * Checks the generator from the bytes of an encoded WAV up to the finished clips. The first two
 * tests use tiny hand-made buffers whose results can be worked out on paper. The clip tests share
 * one set built by Generated, and the repeatability test builds a second set to compare with it.
 * Properties such as length, peak and continuity are checked against ranges, so a voice can be
 * retuned without editing exact sample values here.
 */
#include "tools/soundgen/Instruments.h"
#include "tools/soundgen/Sounds.h"
#include "tools/soundgen/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

using namespace soundgen;

namespace {

// Assembles the value lowest byte first, independently of the host's byte order. The cast through
// unsigned char stops a byte such as 0xFF from sign-extending into the higher bits.
uint32_t ReadU32(const std::string& bytes, std::size_t at)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

uint16_t ReadU16(const std::string& bytes, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Root mean square over the half-open range [from, to). The range must not be empty, since its
// length is the divisor.
double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Generating is the slow part of these tests: do it once for all of them.
const std::vector<Clip>& Generated()
{
    // Built on the first call and kept until the program ends, so references into it stay valid
    // across tests.
    static const std::vector<Clip> clips = AllClips();
    return clips;
}

} // namespace

TEST(Wav, EncodesSixteenBitMonoPcmWithRoundedClampedSamples)
{
    // Starts empty because the samples are assigned directly on the next line, past any rounding
    // of a duration.
    SoundBuffer buffer(0.0, false);
    buffer.Samples() = {0.0f, 0.5f, -0.5f, 1.5f, -1.5f};
    const std::string bytes = EncodeWav(buffer);

    ASSERT_EQ(bytes.size(), 44u + 10u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(ReadU32(bytes, 4), 36u + 10u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(ReadU32(bytes, 16), 16u);
    EXPECT_EQ(ReadU16(bytes, 20), 1u);     // integer PCM
    EXPECT_EQ(ReadU16(bytes, 22), 1u);     // mono
    EXPECT_EQ(ReadU32(bytes, 24), 44100u); // sample rate
    EXPECT_EQ(ReadU32(bytes, 28), 88200u); // bytes per second
    EXPECT_EQ(ReadU16(bytes, 32), 2u);     // block align
    EXPECT_EQ(ReadU16(bytes, 34), 16u);    // bits per sample
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(ReadU32(bytes, 40), 10u);

    // 0.5 * 32767 is 16383.5, which rounds away from zero to 16384. The 1.5 inputs are clamped to
    // 1 first, so they give 32767 and -32767 instead of overflowing.
    const int16_t expected[] = {0, 16384, -16384, 32767, -32767};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<int16_t>(ReadU16(bytes, 44 + 2 * i)), expected[i]) << "sample " << i;
    }
}

TEST(SoundBuffer, LoopingBufferWrapsLateSamplesToTheStartAndOneShotDropsThem)
{
    SoundBuffer loop(4.0 / SoundBuffer::SampleRate, true);
    SoundBuffer once(4.0 / SoundBuffer::SampleRate, false);
    // Both buffers hold four samples. Index 3 fits in either, while index 5 becomes 5 % 4 = 1 in
    // the loop and is dropped by the one-shot.
    for (SoundBuffer* buffer : {&loop, &once}) {
        buffer->Add(3, 1.0f);
        buffer->Add(5, 2.0f);
    }
    EXPECT_EQ(loop.Samples(), (std::vector<float>{0.0f, 2.0f, 0.0f, 1.0f}));
    EXPECT_EQ(once.Samples(), (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST(Sounds, EveryRunWritesTheSameBytes)
{
    const std::vector<Clip>& first = Generated();
    // Calls AllClips directly: going through Generated again would compare the cached set with
    // itself.
    const std::vector<Clip> second = AllClips();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        // Compares inside EXPECT_TRUE so that a mismatch prints the clip's name and not the binary
        // contents.
        EXPECT_TRUE(EncodeWav(first[i].buffer) == EncodeWav(second[i].buffer)) << first[i].name;
    }
}

TEST(Sounds, ClipsHaveTheirNamesLengthsAndLevels)
{
    struct Expectation
    {
        std::string name;
        double minSeconds;
        double maxSeconds;
    };
    const std::vector<Expectation> table = {
        {"Button_1.wav", 0.05, 0.15}, {"Button_2.wav", 0.05, 0.15}, {"Button_3.wav", 0.05, 0.15},
        {"Answer_1.wav", 0.3, 1.0},   {"Answer_2.wav", 0.3, 1.0},   {"Answer_3.wav", 0.3, 1.0},
        {"Coin.wav", 0.2, 0.6},       {"Reward.wav", 0.8, 2.5},     {"Music.wav", 8.0, 16.0},
    };
    const std::vector<Clip>& clips = Generated();
    // Stops here on a different count, because the loop indexes both lists together and relies on
    // the order AllClips pushes them in.
    ASSERT_EQ(clips.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Clip& clip = clips[i];
        SCOPED_TRACE(clip.name);
        EXPECT_EQ(clip.name, table[i].name);
        EXPECT_GE(clip.buffer.Seconds(), table[i].minSeconds);
        EXPECT_LE(clip.buffer.Seconds(), table[i].maxSeconds);
        // Audible, and with headroom: nothing reaches full scale.
        EXPECT_GT(clip.buffer.Peak(), 0.3f);
        // The largest peak the clips are normalized to is 0.7, so 0.75 leaves a little room above
        // it.
        EXPECT_LE(clip.buffer.Peak(), 0.75f);
        if (!clip.buffer.Looping()) {
            // A one-shot starts and ends at rest, so it never clicks.
            EXPECT_LT(std::fabs(clip.buffer.Samples().front()), 0.05f);
            // Exact equality holds because the fade multiplies the last sample by 0 and
            // normalizing keeps zero at zero.
            EXPECT_EQ(clip.buffer.Samples().back(), 0.0f);
        }
    }
}

TEST(Sounds, MusicLoopsWithoutASeam)
{
    // Takes the last clip, so the music must stay at the end of AllClips; the name check below
    // catches a reorder.
    const SoundBuffer& music = Generated().back().buffer;
    ASSERT_EQ(Generated().back().name, "Music.wav");
    ASSERT_TRUE(music.Looping());
    const std::vector<float>& s = music.Samples();
    ASSERT_GT(s.size(), 2u);

    // Crossing the loop point is just one more step between neighbouring samples.
    float largestStep = 0.0f;
    // The biggest jump inside the clip sets the limit, so the check adapts to the music's own
    // brightness and level.
    for (std::size_t i = 1; i < s.size(); ++i) {
        largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    }
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);

    // No fade-in or fade-out at the ends: the loop keeps sounding across the join.
    const std::size_t half = SoundBuffer::IndexOf(0.5);
    const double whole = Rms(s, 0, s.size());
    // Each half second at the ends must carry over 40% of the whole loop's level, which leaves
    // room for quieter passages.
    EXPECT_GT(Rms(s, 0, half), 0.4 * whole);
    EXPECT_GT(Rms(s, s.size() - half, s.size()), 0.4 * whole);
}
