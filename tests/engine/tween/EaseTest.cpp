/*
 * Checks the easing curves through Eases::Evaluate, which maps a progress from 0 to 1 onto an
 * eased progress. The end-point checks loop over the whole enumeration, so a newly added curve
 * meets them without new test code, while single points pin down the shape of some curves. The
 * last test fixes the default ease, which several expected values in the sequence tests rest on.
 */
#include "engine/tween/Eases.h"

#include "engine/tween/Timelines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Ease;
using engine::Eases;

TEST(Eases, every_curve_starts_at_zero_and_ends_at_one)
{
    // The cast needs the enumerators to run without gaps from 0 to Count - 1.
    for (int i = 0; i < Eases::Count; ++i) {
        auto ease = static_cast<Ease>(i);
        EXPECT_DOUBLE_EQ(Eases::Evaluate(ease, 0.0), 0.0) << Eases::Name(ease);
        EXPECT_DOUBLE_EQ(Eases::Evaluate(ease, 1.0), 1.0) << Eases::Name(ease);
        // Within the step of 2^-10 that the exponential and elastic curves take at their ends.
        EXPECT_NEAR(Eases::Evaluate(ease, 1e-9), 0.0, 1e-3) << Eases::Name(ease) << " near 0";
        EXPECT_NEAR(Eases::Evaluate(ease, 1.0 - 1e-9), 1.0, 1e-3) << Eases::Name(ease) << " near 1";
        EXPECT_EQ(Eases::FromName(Eases::Name(ease)), ease);
    }
}

TEST(Eases, out_is_in_turned_around_and_in_out_is_symmetric)
{
    const Ease families[][3] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
    };
    for (const auto& f : families) {
        for (double t : {0.1, 0.25, 0.4, 0.6, 0.9}) {
            // OutQuad at 0.25 is 1 - 0.75² = 0.4375 and InQuad at 0.75 is 0.5625, so the two add
            // up to 1.
            EXPECT_NEAR(Eases::Evaluate(f[1], t), 1.0 - Eases::Evaluate(f[0], 1.0 - t), 1e-9)
                << Eases::Name(f[1]);
            EXPECT_NEAR(Eases::Evaluate(f[2], t), 1.0 - Eases::Evaluate(f[2], 1.0 - t), 1e-9)
                << Eases::Name(f[2]);
        }
        // Symmetry leaves one possible middle: f(0.5) = 1 - f(0.5) gives 0.5.
        EXPECT_NEAR(Eases::Evaluate(f[2], 0.5), 0.5, 1e-9) << Eases::Name(f[2]);
    }
}

TEST(Eases, known_values_and_shapes)
{
    EXPECT_DOUBLE_EQ(Eases::Evaluate(Ease::Linear, 0.3), 0.3);
    EXPECT_DOUBLE_EQ(Eases::Evaluate(Ease::OutQuad, 0.5), 0.75);
    EXPECT_DOUBLE_EQ(Eases::Evaluate(Ease::InQuad, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(Eases::Evaluate(Ease::InOutQuad, 0.25), 0.125);
    EXPECT_DOUBLE_EQ(Eases::Evaluate(Ease::InCubic, 0.5), 0.125);
    EXPECT_NEAR(Eases::Evaluate(Ease::InOutSine, 0.25), (1.0 - std::sqrt(0.5)) / 2.0, 1e-12);
    EXPECT_LT(Eases::Evaluate(Ease::InBack, 0.2), 0.0) << "back pulls back first";
    EXPECT_GT(Eases::Evaluate(Ease::OutBack, 0.8), 1.0) << "and overshoots at the end";
    EXPECT_GT(Eases::Evaluate(Ease::OutElastic, 0.1), 1.0) << "elastic springs past the end";
    // 1/2.75 has no exact binary form, hence the small tolerance.
    EXPECT_NEAR(Eases::Evaluate(Ease::OutBounce, 1.0 / 2.75), 1.0, 1e-12)
        << "the first bounce touches the ground";
    // Without the clamp, 1 - (1 - t)² would give -3 at -1 and 0 at 2.
    EXPECT_DOUBLE_EQ(Eases::Evaluate(Ease::OutQuad, -1.0), 0.0) << "input is clamped";
    EXPECT_DOUBLE_EQ(Eases::Evaluate(Ease::OutQuad, 2.0), 1.0);
}

TEST(Eases, the_default_ease_of_the_facility_is_quadratic_out)
{
    EXPECT_EQ(engine::Timelines().DefaultEase(), Ease::OutQuad);
}

} // namespace
