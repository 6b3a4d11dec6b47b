/*
 * Checks pitch shifting on small made-up PCM buffers, where the right answer can be worked out by
 * hand or measured from the output. Samples are interleaved 16-bit values, so lengths are counted
 * in frames of one sample per channel. Tone makes the input for the frequency test and Crossings
 * measures the result; the other tests compare short vectors or single pitch values directly.
 */
#include "engine/audio/PcmResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using engine::PcmResampler;

namespace {

constexpr int Rate = 44100;

// One second of a stereo tone: a sine on the left, silence on the right.
std::vector<std::int16_t> Tone(double hertz)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < Rate; ++i) {
        // The peak of 20000 stays inside the 16-bit range. Left and right are pushed in turn,
        // which gives 88200 samples for 44100 frames.
        samples.push_back(static_cast<std::int16_t>(
            std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * hertz * i / Rate))));
        samples.push_back(0);
    }
    return samples;
}

// Upward zero crossings of one channel, a measure of the frequency.
int Crossings(const std::vector<std::int16_t>& samples, int channels, int channel)
{
    int n = 0;
    // Starts at the channel's second frame, because each sample is compared with the one before
    // it. A tone that begins on a crossing therefore counts one short: 439 for a second of 440 Hz.
    for (std::size_t i = static_cast<std::size_t>(channels + channel); i < samples.size();
         i += static_cast<std::size_t>(channels))
        n += samples[i - static_cast<std::size_t>(channels)] < 0 && samples[i] >= 0 ? 1 : 0;
    return n;
}

TEST(PcmResampler, AHigherPitchPlaysShorterAndHigher)
{
    const auto tone = Tone(440.0);
    for (float pitch : {0.9f, 0.95f, 1.05f, 1.1f}) {
        const auto out = PcmResampler::Resample(tone, 2, pitch);
        const double frames = static_cast<double>(out.size()) / 2.0;
        // At pitch 1.1 the 44100 frames shrink to about 40091.
        EXPECT_NEAR(frames, Rate / pitch, 1.0) << pitch;
        // Played at the same rate, the tone's cycles per second change by the pitch factor.
        const double hertz = Crossings(out, 2, 0) * Rate / frames;
        // The tolerance takes in the crossing lost at the start: at pitch 1.1, 439 crossings give
        // about 482.9 Hz against the ideal 484.
        EXPECT_NEAR(hertz, 440.0 * pitch, 2.0) << pitch;
        EXPECT_EQ(Crossings(out, 2, 1), 0) << "the silent channel stays silent: channels are not mixed";
    }
}

TEST(PcmResampler, PitchOneCopiesAndInBetweenFramesAreInterpolated)
{
    const std::vector<std::int16_t> ramp{0, 100, 200, 300};
    EXPECT_EQ(PcmResampler::Resample(ramp, 1, 1.0f), ramp);
    // Each output frame moves on by the pitch in input frames. At 0.5 the positions run 0, 0.5, 1
    // up to 3, so seven values come out and none lies past the last input. At 2.0 only positions 0
    // and 2 fit.
    EXPECT_EQ(PcmResampler::Resample(ramp, 1, 0.5f),
              (std::vector<std::int16_t>{0, 50, 100, 150, 200, 250, 300}));
    EXPECT_EQ(PcmResampler::Resample(ramp, 1, 2.0f), (std::vector<std::int16_t>{0, 200}));
    const std::vector<std::int16_t> extremes{32767, -32768};
    for (std::int16_t v : PcmResampler::Resample(extremes, 1, 0.3f)) {
        EXPECT_GE(v, -32768);
        EXPECT_LE(v, 32767);
    }
}

TEST(PcmResampler, NothingToResampleGivesNothing)
{
    EXPECT_TRUE(PcmResampler::Resample({}, 2, 1.1f).empty());
    const std::vector<std::int16_t> one{5};
    EXPECT_TRUE(PcmResampler::Resample(one, 2, 1.1f).empty()) << "half a stereo frame";
    // Without channels there is no frame size to divide by, and a pitch of zero, below, would
    // never move through the input.
    EXPECT_TRUE(PcmResampler::Resample(one, 0, 1.1f).empty());
    EXPECT_TRUE(PcmResampler::Resample(one, 1, 0.0f).empty());
}

TEST(PcmResampler, PitchesAreQuantisedToHundredthsWithinTheRange)
{
    struct Case
    {
        float pitch;
        float quantised;
    };
    // Rounding goes to the nearest hundredth: 1.049 is 104.9 hundredths and becomes 1.05, 0.9549
    // is 95.49 and becomes 0.95. Values outside 0.25 to 4 go to the nearer end, negative ones
    // included, and NaN falls back to 1.
    const Case cases[] = {{1.0f, 1.0f},  {1.049f, 1.05f}, {1.051f, 1.05f}, {0.9549f, 0.95f},
                          {0.1f, 0.25f}, {10.0f, 4.0f},   {-1.0f, 0.25f},  {std::nanf(""), 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PcmResampler::QuantisePitch(c.pitch), c.quantised) << c.pitch;
}

} // namespace
