#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

// Work handed to the main thread from other threads. Posting is thread-safe; the engine drains
// the queue once a frame, on the main thread, before any component updates.
class MainThreadQueue
{
public:
    void Post(std::function<void()> work);
    // Runs everything posted before the call; work posted while draining waits for the next drain.
    // Returns the number of items run.
    int Drain();
    bool Empty() const;
    size_t Size() const;

    // Work that runs elsewhere (a parse on a worker thread) and will post its result here later.
    // While any is outstanding the queue is not idle, so drivers that wait for quiet wait for it.
    void BeginWork();
    void EndWork();
    bool Idle() const;
    // Blocks for at most `milliseconds` of wall-clock time until something waits to be drained or
    // no outside work is outstanding; true when that is so. For drivers and tests that wait for a
    // worker between frames instead of sleeping or spinning.
    bool WaitUntilReady(int milliseconds) const;

private:
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Items;
    int m_OutstandingWork = 0;
};

} // namespace engine
