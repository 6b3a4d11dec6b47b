#pragma once

#include "engine/core/JobHandle.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

class Engine;
class MainThreadQueue;

// Work run off the main thread, with its result handed back to the main thread through the
// engine's main-thread queue. One facility per run, installed as a service of the engine on first
// use; its worker threads start with the first job and stop with the run.
//
// In inline mode (platforms without threads, and tests that want it) a job's work runs on the
// calling thread inside Run(). Either way its completion runs later, from the queue's drain at the
// start of a frame, never inside Run(): callers see one behaviour in both modes. The build picks
// the mode (the DUALMIND_JOBS_INLINE option); SetMode() changes it for the jobs started after.
//
// Work must not touch game state: it gets what it needs by value and returns its result; only
// the completion, on the main thread, may use the result.
class Jobs
{
public:
    enum class Mode
    {
        Threads,
        Inline
    };

    // The mode this build was made for.
    static Mode BuildMode();

    explicit Jobs(MainThreadQueue& queue, Mode mode = BuildMode());
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;
    // Waits for the work running on the workers; work not started yet is dropped, and no
    // completion of a dropped job runs.
    ~Jobs();

    // The run's facility, installed on first use.
    static Jobs& Of(Engine& engine);
    // The current run's facility (installed on first use, as with Of), or null when no engine exists.
    static Jobs* Current();

    Mode GetMode() const { return m_Mode; }
    void SetMode(Mode mode) { m_Mode = mode; }

    // Runs `work` off the main thread, then `done` with its result on the main thread. While the
    // job is outstanding the queue is not idle, so a driver that waits for quiet waits for it.
    template <class R> JobHandle Run(std::function<R()> work, std::function<void(R&)> done)
    {
        return Start(Wrap(std::move(work), std::move(done)), std::nullopt);
    }
    // As above, and bound to an owner's lifetime (Component::LifetimeWatch(), a weak_ptr to any
    // object): once the owner is gone the completion never runs. An owner that is already gone
    // starts nothing and gets an empty handle.
    template <class R>
    JobHandle Run(std::function<R()> work, std::function<void(R&)> done, std::weak_ptr<void> owner)
    {
        return Start(Wrap(std::move(work), std::move(done)), std::move(owner));
    }

    // Lets go of `value` on a worker thread, for containers so large that handing their memory
    // back to the system would take milliseconds of a frame. No completion and no handle; inline,
    // or when no thread can be had, it is let go here, and a facility that closes first lets go of
    // what is still waiting where it closes.
    template <class T> void Discard(T value)
    {
        auto held = std::make_shared<std::optional<T>>(std::move(value));
        Release([held] { held->reset(); });
    }

    // Calls body(i) for every i below `count`, on at most `threads` threads at once (the calling
    // thread among them), and returns when every call has returned. For work the caller waits on
    // anyway; inline, or with one thread, the calls run on the calling thread in order.
    void ForEach(size_t count, size_t threads, const std::function<void(size_t)>& body);

    // Worker threads started so far.
    size_t Workers() const;

private:
    // The work and the completion of one job, sharing its result.
    struct Parts
    {
        std::function<void()> work;
        std::function<void()> deliver;
    };
    // A task for a worker: called with true to run it, or with false when it is dropped unrun.
    using Task = std::function<void(bool run)>;

    template <class R> static Parts Wrap(std::function<R()> work, std::function<void(R&)> done)
    {
        auto result = std::make_shared<std::optional<R>>();
        return {[work = std::move(work), result] { result->emplace(work()); },
                [done = std::move(done), result] {
                    if (*result)
                        done(**result);
                }};
    }

    JobHandle Start(Parts parts, std::optional<std::weak_ptr<void>> owner);
    // Runs `work` on a worker with nothing handed back; the queue is not kept busy by it.
    void Release(std::function<void()> work);
    // Hands a task to the workers, starting them first; false when no thread can be had.
    bool Submit(Task task);
    void WorkerLoop();

    MainThreadQueue& m_Queue;
    Mode m_Mode;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Task> m_Tasks;
    bool m_Stop = false;
    bool m_Started = false;
    std::vector<std::thread> m_Workers;
};

} // namespace engine
