#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace stats {

// Limits how many writes one key (a client's network, or a network and a round) may make per
// period: a token bucket per key that holds `capacity` writes and refills continuously, so a key
// may spend a period's allowance at once and then one write every period/capacity.
//
// The table holds at most `maxKeys` keys, however many networks a client sprays from. A key whose
// bucket has refilled completely is forgotten (it would start full anyway). When the table is full
// of keys still refilling, a new key pushes out the one that will be full soonest: the bucket
// that has spent least, whose loss gives its owner back the fewest writes. A limited client, its
// bucket empty, is pushed out only once every other key in the table has spent as much, so a flood
// of fresh prefixes, each spending one write, evicts only itself.
class RateLimiter
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t DefaultMaxKeys = 65536;

    explicit RateLimiter(int capacity, Clock::duration period = std::chrono::minutes(1),
                         size_t maxKeys = DefaultMaxKeys);

    bool Enabled() const { return m_Capacity > 0; }
    // Takes one write from the key's allowance; false when none is left. Always true when the
    // limiter is off.
    bool Allow(const std::string& client, Clock::time_point now = Clock::now());
    size_t Keys() const;

private:
    using FullAt = std::multimap<Clock::time_point, std::string>;
    struct Bucket
    {
        // Writes left at `updated`, and when the bucket will be full again (its entry in m_ByFullAt).
        double tokens = 0;
        Clock::time_point updated;
        FullAt::iterator fullAt;
    };
    void DropRefilled(Clock::time_point now);

    int m_Capacity = 0;
    double m_Period = 60.0;
    size_t m_MaxKeys = DefaultMaxKeys;
    mutable std::mutex m_Mutex;
    std::unordered_map<std::string, Bucket> m_Buckets;
    // Every key by the time its bucket is full again: the front is both what has expired and what
    // to push out first.
    FullAt m_ByFullAt;
};

} // namespace stats
