#include "server/RateLimiter.h"

#include <gtest/gtest.h>

#include <string>

namespace stats {
namespace {

using namespace std::chrono_literals;
using Clock = RateLimiter::Clock;

// A fixed start: the limiter takes the time as an argument, so nothing here waits.
const Clock::time_point T0 = Clock::time_point() + 1000h;

std::string Prefix(int i)
{
    return "2001:db8:" + std::to_string(i) + "::/64";
}

TEST(RateLimiter, SpendsTheAllowanceThenRefillsContinuously)
{
    RateLimiter limiter(3, 60s);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limiter.Allow("a", T0)) << i;
    EXPECT_FALSE(limiter.Allow("a", T0));
    EXPECT_TRUE(limiter.Allow("b", T0)) << "keys are counted apart";
    EXPECT_FALSE(limiter.Allow("a", T0 + 19s)) << "one write comes back every 20 s";
    EXPECT_TRUE(limiter.Allow("a", T0 + 20s));
    EXPECT_FALSE(limiter.Allow("a", T0 + 20s));
}

TEST(RateLimiter, OffAllowsEverythingAndKeepsNothing)
{
    RateLimiter limiter(0, 60s, 4);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(limiter.Allow("a", T0));
    EXPECT_EQ(limiter.Keys(), 0u);
}

TEST(RateLimiter, AFloodOfFreshPrefixesStaysWithinTheCapAndLeavesALimitedClientLimited)
{
    RateLimiter limiter(5, 60s, 100);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(limiter.Allow("limited", T0));
    ASSERT_FALSE(limiter.Allow("limited", T0));

    // Spread over 10 s, less than the 12 s a flood key needs to refill, so none expires.
    for (int i = 0; i < 20000; ++i) {
        auto now = T0 + std::chrono::microseconds(500 * i);
        EXPECT_TRUE(limiter.Allow(Prefix(i), now)) << i;
        ASSERT_LE(limiter.Keys(), 100u) << i;
    }
    EXPECT_FALSE(limiter.Allow("limited", T0 + 10s)) << "the flood gave the limited client a fresh allowance";
    // Its own refill goes on as if nothing happened: one write per 12 s (a little more, so the
    // sum of fractions is past one whatever the rounding).
    EXPECT_TRUE(limiter.Allow("limited", T0 + 13s));
    EXPECT_FALSE(limiter.Allow("limited", T0 + 13s));
}

TEST(RateLimiter, RefilledKeysAreForgotten)
{
    RateLimiter limiter(10, 60s, 1000);
    for (int i = 0; i < 500; ++i)
        limiter.Allow(Prefix(i), T0);
    EXPECT_EQ(limiter.Keys(), 500u);
    // One write was spent of ten, so every bucket is full again after 6 s.
    limiter.Allow("later", T0 + 6s);
    EXPECT_EQ(limiter.Keys(), 1u);
}

TEST(RateLimiter, AFullTableOfDrainedKeysPushesOutTheOneFullSoonest)
{
    RateLimiter limiter(2, 60s, 2);
    for (const char* key : {"first", "second"}) {
        auto now = std::string(key) == "first" ? T0 : T0 + 10s;
        ASSERT_TRUE(limiter.Allow(key, now));
        ASSERT_TRUE(limiter.Allow(key, now));
        ASSERT_FALSE(limiter.Allow(key, now));
    }
    EXPECT_TRUE(limiter.Allow("third", T0 + 10s));
    EXPECT_EQ(limiter.Keys(), 2u);
    EXPECT_FALSE(limiter.Allow("second", T0 + 10s)) << "the key drained last was pushed out";
}

} // namespace
} // namespace stats
