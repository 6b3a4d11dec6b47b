#include "engine/core/Jobs.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <system_error>

#if defined(__linux__)
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

// Enough for the work the game hands off (a parse, a few packs serialised side by side) without
// crowding a machine that builds or plays something else.
constexpr unsigned kMostWorkers = 8;

// How much nicer than the thread that starts them the workers are. Their work (a parse, the frees
// of large values, a commit) is looked at once a frame and seldom waited for, but on a machine with
// fewer free cores than runnable threads a worker at the frame thread's own priority took the core
// from it for 3-4 ms in the middle of a frame; a nicer one gives way once the frame thread can run,
// and still has the cores to itself while the frame thread sleeps between frames.
constexpr int kWorkerNiceness = 10;

// How long a worker may keep a core once it has it, when other threads want it too. A nicer thread
// still ran for the scheduler's whole slice (about 3 ms on this many cores) once picked, and a
// frame thread that woke meanwhile waited for the end of it: the longest waits left in a fetch's
// merge were 3-4 ms behind a worker. The kernel takes a thread's own slice from 0.1 ms up.
constexpr std::uint64_t kWorkerSliceNanoseconds = 500'000;

#if defined(__linux__)
// The kernel's scheduling attributes (sched_setattr(2)); glibc has no wrapper here.
struct SchedulingAttributes
{
    std::uint32_t size = sizeof(SchedulingAttributes);
    std::uint32_t policy = 0; // SCHED_OTHER
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    std::uint64_t runtime = 0; // for SCHED_OTHER, the thread's own slice
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
};
#endif

// On Linux a thread's nice value and slice are its own, so this leaves the rest of the process as
// it is. A kernel without slices of a thread's own keeps the nice value alone.
void MakeThisThreadNicer()
{
#if defined(__linux__)
    const pid_t self = ::gettid();
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (errno != 0)
        return;
    const int nicer = std::min(nice + kWorkerNiceness, 19);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(self), nicer);
    // Only a thread of the ordinary policy has a slice to shorten.
    SchedulingAttributes attributes;
    if (::syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0 || attributes.policy != 0)
        return;
    attributes.size = sizeof attributes;
    attributes.flags = 0;
    attributes.nice = nicer;
    attributes.runtime = kWorkerSliceNanoseconds;
    ::syscall(SYS_sched_setattr, 0, &attributes, 0);
#endif
}

// Runs a job's work; a failure is logged and the job then has no result to hand back.
bool RunWork(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("Jobs: a job failed: ") + e.what());
    } catch (...) {
        Log::Error("Jobs: a job failed");
    }
    return false;
}

} // namespace

Jobs::Mode Jobs::BuildMode()
{
#if defined(DUALMIND_JOBS_INLINE) && DUALMIND_JOBS_INLINE
    return Mode::Inline;
#else
    return Mode::Threads;
#endif
}

Jobs::Jobs(MainThreadQueue& queue, Mode mode) : m_Queue(queue), m_Mode(mode) {}

Jobs::~Jobs()
{
    std::deque<Task> dropped;
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
        dropped.swap(m_Tasks);
    }
    m_Wake.notify_all();
    for (auto& worker : m_Workers)
        worker.join();
    for (auto& task : dropped)
        task(false);
}

Jobs& Jobs::Of(Engine& engine)
{
    if (auto* jobs = engine.Service<Jobs>())
        return *jobs;
    engine.SetService<Jobs>(std::make_shared<Jobs>(engine.Queue()));
    return *engine.Service<Jobs>();
}

Jobs* Jobs::Current()
{
    Engine* engine = Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

size_t Jobs::Workers() const
{
    std::lock_guard lock(m_Mutex);
    return m_Workers.size();
}

JobHandle Jobs::Start(Parts parts, std::optional<std::weak_ptr<void>> owner)
{
    if (owner && owner->expired())
        return {};
    auto state = std::make_shared<JobHandle::State>();
    if (owner) {
        state->bound = true;
        state->owner = std::move(*owner);
    }
    MainThreadQueue& queue = m_Queue;
    // Hands the completion to the main thread; it checks the handle and the owner only there, on
    // the thread that can drop either.
    auto post = [state, deliver = std::move(parts.deliver), &queue]() mutable {
        queue.Post([state, deliver = std::move(deliver)] {
            if (state->Dropped())
                return;
            state->finished = true;
            deliver();
        });
    };
    if (m_Mode == Mode::Threads) {
        // Counted as outstanding until its completion is posted, so that the queue is never idle
        // between the work and its completion.
        queue.BeginWork();
        bool submitted = Submit([state, work = parts.work, post, &queue](bool run) mutable {
            if (run && !state->cancelled && RunWork(work))
                post();
            queue.EndWork();
        });
        if (submitted)
            return JobHandle(state);
        queue.EndWork();
        // No thread to be had: the job runs here, as inline.
    }
    if (RunWork(parts.work))
        post();
    return JobHandle(state);
}

void Jobs::Release(std::function<void()> work)
{
    // Whoever runs the work first lets the value go; the copies of the closure only share it.
    if (m_Mode == Mode::Threads && Submit([work](bool run) {
            if (run)
                work();
        }))
        return;
    work();
}

bool Jobs::Submit(Task task)
{
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Started) {
            m_Started = true;
            unsigned wanted = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
            for (unsigned i = 0; i < wanted; ++i) {
                try {
                    m_Workers.emplace_back([this] { WorkerLoop(); });
                } catch (const std::system_error&) {
                    break; // As many as could be had.
                }
            }
        }
        if (m_Workers.empty())
            return false;
        m_Tasks.push_back(std::move(task));
    }
    m_Wake.notify_one();
    return true;
}

void Jobs::WorkerLoop()
{
    MakeThisThreadNicer();
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
        if (m_Stop)
            return;
        Task task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        lock.unlock();
        task(true);
        task = nullptr;
        lock.lock();
    }
}

void Jobs::ForEach(size_t count, size_t threads, const std::function<void(size_t)>& body)
{
    threads = std::min(threads, count);
    if (m_Mode == Mode::Inline || threads <= 1) {
        for (size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    // Helpers that start only after the caller has finished everything must not touch `body`,
    // which lives on the caller's stack: they sign in before taking an index, and the caller
    // closes the door and waits only for those that signed in.
    struct Shared
    {
        std::atomic<size_t> next{0};
        std::mutex mutex;
        std::condition_variable done;
        size_t active = 0;
        bool closed = false;
    };
    auto shared = std::make_shared<Shared>();
    const std::function<void(size_t)>* work = &body;
    auto loop = [count, work](Shared& s) {
        for (size_t i = s.next++; i < count; i = s.next++)
            (*work)(i);
    };
    for (size_t h = 1; h < threads; ++h) {
        bool submitted = Submit([shared, loop](bool run) {
            if (!run)
                return;
            {
                std::lock_guard lock(shared->mutex);
                if (shared->closed)
                    return;
                ++shared->active;
            }
            loop(*shared);
            std::lock_guard lock(shared->mutex);
            if (--shared->active == 0)
                shared->done.notify_all();
        });
        if (!submitted)
            break;
    }
    loop(*shared);
    std::unique_lock lock(shared->mutex);
    shared->closed = true;
    shared->done.wait(lock, [&] { return shared->active == 0; });
}

} // namespace engine
