#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace stats {

// Limits how many votes one client may cast per minute: a token bucket per client address that
// holds `perMinute` votes and refills continuously, so a client may spend a minute's allowance at
// once and then one vote every 60/perMinute seconds. Clients whose bucket has refilled completely
// are forgotten, so the table stays as small as the set of recently active clients.
class RateLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(int perMinute) : m_PerMinute(perMinute) {}

    bool Enabled() const { return m_PerMinute > 0; }
    // Takes one vote from the client's allowance; false when none is left. Always true when the
    // limiter is off.
    bool Allow(const std::string& client, Clock::time_point now = Clock::now());

private:
    struct Bucket
    {
        double tokens = 0;
        Clock::time_point updated;
    };
    double Refill(Bucket& bucket, Clock::time_point now) const;
    void Prune(Clock::time_point now);

    int m_PerMinute = 0;
    std::mutex m_Mutex;
    std::unordered_map<std::string, Bucket> m_Buckets;
    Clock::time_point m_LastPrune{};
};

} // namespace stats
