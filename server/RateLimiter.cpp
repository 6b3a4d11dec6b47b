#include "server/RateLimiter.h"

#include <algorithm>

namespace stats {

double RateLimiter::Refill(Bucket& bucket, Clock::time_point now) const
{
    double seconds = std::chrono::duration<double>(now - bucket.updated).count();
    if (seconds > 0) {
        bucket.tokens = std::min<double>(m_PerMinute, bucket.tokens + seconds * m_PerMinute / m_Period);
        bucket.updated = now;
    }
    return bucket.tokens;
}

void RateLimiter::Prune(Clock::time_point now)
{
    if (now - m_LastPrune < std::chrono::minutes(1))
        return;
    m_LastPrune = now;
    for (auto it = m_Buckets.begin(); it != m_Buckets.end();) {
        if (Refill(it->second, now) >= m_PerMinute)
            it = m_Buckets.erase(it);
        else
            ++it;
    }
}

size_t RateLimiter::Keys() const
{
    std::lock_guard lock(m_Mutex);
    return m_Buckets.size();
}

bool RateLimiter::Allow(const std::string& client, Clock::time_point now)
{
    if (!Enabled())
        return true;
    std::lock_guard lock(m_Mutex);
    Prune(now);
    auto [it, inserted] = m_Buckets.try_emplace(client);
    Bucket& bucket = it->second;
    if (inserted) {
        bucket.tokens = m_PerMinute;
        bucket.updated = now;
    } else {
        Refill(bucket, now);
    }
    if (bucket.tokens < 1.0)
        return false;
    bucket.tokens -= 1.0;
    return true;
}

} // namespace stats
