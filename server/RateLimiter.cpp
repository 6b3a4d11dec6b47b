/*
 * Keeps one token bucket per key in two structures that must agree: a hash map of buckets and a
 * multimap ordering the keys by when they are full again. Allow drops the refilled buckets, finds
 * or creates the caller's, tries to take a token and files the bucket under its new full time, all
 * under one mutex.
 */
#include "server/RateLimiter.h"

#include <algorithm>

namespace stats {

RateLimiter::RateLimiter(int capacity, Clock::duration period, size_t maxKeys)
    : m_Capacity(capacity), m_Period(std::chrono::duration<double>(period).count()),
      m_MaxKeys(std::max<size_t>(1, maxKeys))
{
}

// The caller holds m_Mutex. The map is sorted by time, so the loop can stop at the first entry
// still ahead of now.
void RateLimiter::DropRefilled(Clock::time_point now)
{
    while (!m_ByFullAt.empty() && m_ByFullAt.begin()->first <= now) {
        m_Buckets.erase(m_ByFullAt.begin()->second);
        m_ByFullAt.erase(m_ByFullAt.begin());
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
    DropRefilled(now);
    double perSecond = m_Capacity / m_Period;
    auto it = m_Buckets.find(client);
    if (it == m_Buckets.end()) {
        if (m_Buckets.size() >= m_MaxKeys) {
            m_Buckets.erase(m_ByFullAt.begin()->second);
            m_ByFullAt.erase(m_ByFullAt.begin());
        }
        it = m_Buckets.try_emplace(client).first;
        it->second.tokens = m_Capacity;
        it->second.updated = now;
    } else {
        Bucket& bucket = it->second;
        double seconds = std::chrono::duration<double>(now - bucket.updated).count();
        // A now no later than the last update adds nothing and leaves the stamp alone, so no
        // interval is credited twice.
        if (seconds > 0) {
            bucket.tokens = std::min<double>(m_Capacity, bucket.tokens + seconds * perSecond);
            bucket.updated = now;
        }
        m_ByFullAt.erase(bucket.fullAt);
    }
    Bucket& bucket = it->second;
    bool allowed = bucket.tokens >= 1.0;
    if (allowed)
        bucket.tokens -= 1.0;
    // With 120 writes per 60 s, a new bucket left at 119 is full again in 0.5 s.
    auto untilFull = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>((m_Capacity - bucket.tokens) / perSecond));
    // A bucket refilled in no time is full now; it still needs an entry to stay consistent.
    bucket.fullAt = m_ByFullAt.emplace(now + untilFull, client);
    return allowed;
}

} // namespace stats
