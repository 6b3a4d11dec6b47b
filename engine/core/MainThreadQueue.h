#pragma once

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

private:
    mutable std::mutex m_Mutex;
    std::deque<std::function<void()>> m_Items;
};

} // namespace engine
