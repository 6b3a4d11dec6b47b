/*
 * Passes closures from any thread to the one that drains them, and counts outside work still due
 * to post a result. One mutex guards both the items and the count, and changes that can end a wait
 * notify m_Changed.
 */
#include "engine/core/MainThreadQueue.h"

#include <chrono>

namespace engine {

void MainThreadQueue::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_Mutex);
        m_Items.push_back(std::move(work));
    }
    m_Changed.notify_all();
}

int MainThreadQueue::Drain()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_Mutex);
        // Taking the whole batch lets the items run unlocked, so they may call Post() themselves
        // without deadlock.
        batch.swap(m_Items);
    }
    for (auto& work : batch)
        if (work)
            work();
    return static_cast<int>(batch.size());
}

bool MainThreadQueue::Empty() const
{
    std::lock_guard lock(m_Mutex);
    return m_Items.empty();
}

size_t MainThreadQueue::Size() const
{
    std::lock_guard lock(m_Mutex);
    return m_Items.size();
}

void MainThreadQueue::BeginWork()
{
    std::lock_guard lock(m_Mutex);
    ++m_OutstandingWork;
}

void MainThreadQueue::EndWork()
{
    {
        std::lock_guard lock(m_Mutex);
        // The count stops at zero, so an unmatched EndWork() cannot make it negative and keep
        // Idle() false.
        if (m_OutstandingWork > 0)
            --m_OutstandingWork;
    }
    m_Changed.notify_all();
}

bool MainThreadQueue::Idle() const
{
    std::lock_guard lock(m_Mutex);
    return m_Items.empty() && m_OutstandingWork == 0;
}

bool MainThreadQueue::WaitUntilReady(int milliseconds) const
{
    std::unique_lock lock(m_Mutex);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return !m_Items.empty() || m_OutstandingWork == 0; });
}

} // namespace engine
