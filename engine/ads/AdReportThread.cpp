/*
 * Passes deliveries from callers to the sink through a queue emptied by one worker. Two running
 * totals under the same mutex, handed and posted, tell Report when its own batch is through.
 */
#include "engine/ads/AdReportThread.h"

namespace engine {

AdReportThread::AdReportThread(Sink sink) : m_Sink(std::move(sink)), m_Thread([this] { Run(); }) {}

AdReportThread::~AdReportThread()
{
    Stop();
    m_Thread.join();
}

void AdReportThread::Stop()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Work.notify_all();
}

bool AdReportThread::Report(std::vector<Delivery> deliveries, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_Mutex);
    for (auto& delivery : deliveries)
        m_Queue.push_back(std::move(delivery));
    m_HandedCount += deliveries.size();
    // With 5 handed over before and 3 now, the wait ends at a posted count of 8.
    const uint64_t target = m_HandedCount;
    m_Work.notify_one();
    return m_Posted.wait_for(lock, timeout, [&] { return m_PostedCount >= target; });
}

void AdReportThread::Run()
{
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Work.wait(lock, [&] { return m_Stop || !m_Queue.empty(); });
        if (m_Stop)
            return;
        Delivery delivery = std::move(m_Queue.front());
        m_Queue.pop_front();
        // Unlocked so that Report and Stop can take the mutex while the sink runs.
        lock.unlock();
        if (m_Sink)
            m_Sink(std::move(delivery));
        lock.lock();
        ++m_PostedCount;
        m_Posted.notify_all();
    }
}

} // namespace engine
