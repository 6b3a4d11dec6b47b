#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// The worker thread from which the test network reports its events, as a real network reports from
// its own threads. It runs no game code: it hands each delivery to the sink (the engine's main-thread
// queue), and the delivery runs when the main thread drains that queue.
//
// The thread starts with the object and is joined when the object goes; deliveries not yet handed on
// by then are dropped.
class AdReportThread
{
public:
    using Delivery = std::function<void()>;
    // Called on the worker thread, once per delivery, in order.
    using Sink = std::function<void(Delivery)>;

    explicit AdReportThread(Sink sink);
    AdReportThread(const AdReportThread&) = delete;
    AdReportThread& operator=(const AdReportThread&) = delete;
    ~AdReportThread();

    // Hands the deliveries to the worker and waits until it has passed every one to the sink, so that
    // an event due in one frame is always delivered at the next drain. Waits at most `timeout` of wall
    // time; false when that ran out (the deliveries still follow, later).
    bool Report(std::vector<Delivery> deliveries, std::chrono::milliseconds timeout);

    // Tells the worker to stop once it has handed on the delivery in progress, if any; the
    // deliveries still queued, and any reported later, are dropped. Returns at once: the
    // destructor, which stops the worker the same way, joins it.
    void Stop();

    std::thread::id Id() const { return m_Thread.get_id(); }

private:
    void Run();

    Sink m_Sink;
    std::mutex m_Mutex;
    std::condition_variable m_Work;
    std::condition_variable m_Posted;
    std::deque<Delivery> m_Queue;
    uint64_t m_HandedCount = 0;
    uint64_t m_PostedCount = 0;
    bool m_Stop = false;
    // Declared last, so that it starts once everything it uses exists.
    std::thread m_Thread;
};

} // namespace engine
