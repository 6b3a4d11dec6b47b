#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace stats {

// Limits how many writes one key (a client's network, or a network and a round) may make per
// period: a token bucket per key that holds `capacity` writes and refills continuously, so a key
// may spend a period's allowance at once and then one write every period/capacity. Keys whose
// bucket has refilled completely are forgotten, so the table stays as small as the set of
// recently active keys.
class RateLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(int capacity, Clock::duration period = std::chrono::minutes(1))
        : m_PerMinute(capacity), m_Period(std::chrono::duration<double>(period).count())
    {
    }

    bool Enabled() const { return m_PerMinute > 0; }
    // Takes one write from the key's allowance; false when none is left. Always true when the
    // limiter is off.
    bool Allow(const std::string& client, Clock::time_point now = Clock::now());
    size_t Keys() const;

private:
    struct Bucket
    {
        double tokens = 0;
        Clock::time_point updated;
    };
    double Refill(Bucket& bucket, Clock::time_point now) const;
    void Prune(Clock::time_point now);

    int m_PerMinute = 0;
    double m_Period = 60.0;
    mutable std::mutex m_Mutex;
    std::unordered_map<std::string, Bucket> m_Buckets;
    Clock::time_point m_LastPrune{};
};

} // namespace stats
