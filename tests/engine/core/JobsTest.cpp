/*
 * Checks that background work runs where it should and that its completion comes back on the main
 * thread through the engine's queue. Most tests run in both modes, with worker threads and inline,
 * because callers must see the same order of events in either. A typical test starts a job, lets
 * Settle step frames until the queue is idle, and then reads local variables that the callbacks
 * wrote. Others cover dropped jobs, an engine that closes first, ForEach, Discard and, on Linux,
 * the scheduling of workers.
 */
#include "engine/core/Jobs.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using engine::JobHandle;
using engine::Jobs;

namespace {

// Steps frames until the main-thread queue is idle, waiting for the workers between frames; a
// deadline, not a number of turns, bounds it.
bool Settle(engine::Engine& run)
{
    // The steady clock is used because a change of the system time can't move the deadline.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!run.Queue().Idle()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Sleeping here spares a busy loop while a worker is still at it; the step that follows
        // then runs the completions that are ready. Tests assert on the result, since after a
        // timeout a callback could still be outstanding.
        run.Queue().WaitUntilReady(100);
        run.Step(0.0);
    }
    return true;
}

class JobsTest : public testing::TestWithParam<Jobs::Mode>
{
protected:
    // The mode is set before a test body can start any job.
    JobsTest() { Jobs::Of(m_Run).SetMode(GetParam()); }

    engine::Engine m_Run;
    // Refers to the facility that belongs to m_Run, so it must be declared after it.
    Jobs& m_Jobs = Jobs::Of(m_Run);
};

// GoogleTest builds test names from this, so it may return only letters, digits and underscores,
// and a different name for each parameter.
std::string ModeName(const testing::TestParamInfo<Jobs::Mode>& info)
{
    return info.param == Jobs::Mode::Threads ? "Threads" : "Inline";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothModes, JobsTest, testing::Values(Jobs::Mode::Threads, Jobs::Mode::Inline),
                         ModeName);

TEST_P(JobsTest, TheResultComesBackOnTheMainThreadInALaterFrameNeverInsideRun)
{
    const auto mainThread = std::this_thread::get_id();
    // Both start as the id of no thread, so the check on doneThread fails if the completion never
    // ran. workThread is written on a worker but read only after Settle, when the job is over.
    std::thread::id workThread, doneThread;
    int result = 0;
    JobHandle job = m_Jobs.Run<int>(
        [&] {
            workThread = std::this_thread::get_id();
            return 6 * 7;
        },
        [&](int& value) {
            doneThread = std::this_thread::get_id();
            result = value;
        });
    // Holds inline too: the work may be done by now, but its result still waits in the queue for a
    // later frame.
    EXPECT_EQ(result, 0) << "the completion never runs inside Run";
    EXPECT_TRUE(job.Pending());
    EXPECT_FALSE(m_Run.Queue().Idle()) << "an outstanding job keeps the queue from being idle";

    ASSERT_TRUE(Settle(m_Run));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(doneThread, mainThread);
    EXPECT_FALSE(job.Pending());
    if (GetParam() == Jobs::Mode::Threads)
        EXPECT_NE(workThread, mainThread) << "the work ran off the main thread";
    else
        EXPECT_EQ(workThread, mainThread) << "inline, the work ran on the calling thread";
}

TEST_P(JobsTest, ADroppedJobRunsNoCompletionAndLeavesTheQueueIdle)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*drop)(JobHandle& job, std::shared_ptr<int>& owner);
    };
    // Each case gives the job up in another way. In the second, the handle moves into a local that
    // dies as the lambda returns; in the last, the handle stays untouched and only the owner goes.
    const Case cases[] = {
        {"the handle is cancelled", [](JobHandle& job, std::shared_ptr<int>&) { job.Cancel(); }},
        {"the handle is destroyed",
         [](JobHandle& job, std::shared_ptr<int>&) { JobHandle gone = std::move(job); }},
        {"the handle is replaced", [](JobHandle& job, std::shared_ptr<int>&) { job = JobHandle(); }},
        {"the owner goes away", [](JobHandle&, std::shared_ptr<int>& owner) { owner.reset(); }},
    };
    for (const auto& c : cases) {
        auto owner = std::make_shared<int>(0);
        int completions = 0;
        // The completion refers to this iteration's locals, so the queue has to settle before the
        // next round. The job must not keep the owner alive, or the reset in the last case would
        // have no effect.
        JobHandle job = m_Jobs.Run<int>([] { return 1; }, [&](int&) { ++completions; }, owner);
        c.drop(job, owner);
        EXPECT_FALSE(job.Pending()) << c.name;
        ASSERT_TRUE(Settle(m_Run)) << c.name;
        EXPECT_EQ(completions, 0) << c.name;
    }
}

TEST_P(JobsTest, AnOwnerAlreadyGoneStartsNothing)
{
    // The only shared_ptr is a temporary that dies at the end of this statement, so the weak_ptr
    // has expired before Run sees it.
    std::weak_ptr<void> gone = std::make_shared<int>(0);
    bool worked = false;
    JobHandle job = m_Jobs.Run<int>(
        [&] {
            worked = true;
            return 1;
        },
        [](int&) {}, gone);
    EXPECT_FALSE(job.Pending());
    // Checked before any frame is stepped: the job was turned down at once, not queued and dropped
    // later.
    EXPECT_TRUE(m_Run.Queue().Idle());
    ASSERT_TRUE(Settle(m_Run));
    EXPECT_FALSE(worked);
}

TEST_P(JobsTest, ADetachedJobStillCompletesAndCanCancelItselfFromItsCompletion)
{
    int detached = 0;
    // Without Detach the returned handle would be destroyed at the end of this statement, and that
    // cancels the job.
    m_Jobs.Run<int>([] { return 1; }, [&](int& v) { detached += v; }).Detach();
    // Declared ahead of Run because the completion captures it. The assignment is finished by the
    // time the completion reads it, since completions never run inside Run.
    JobHandle self;
    // Starts true, so the check below also fails if the completion never ran.
    bool pendingInside = true;
    self = m_Jobs.Run<int>([] { return 2; },
                           [&](int&) {
                               pendingInside = self.Pending();
                               // Cancels the very job whose completion is running, which must do
                               // no harm.
                               self.Cancel();
                           });
    ASSERT_TRUE(Settle(m_Run));
    EXPECT_EQ(detached, 1);
    EXPECT_FALSE(pendingInside) << "a job whose completion runs is no longer pending";
    EXPECT_FALSE(self.Pending());
}

TEST_P(JobsTest, AJobWhoseRunEndsFirstIsDroppedWithoutACompletion)
{
    // Lives outside the inner scope, so it outlasts the engine and any job still under way when
    // that closes. No frame is stepped in there, so results that are ready must be thrown away
    // too.
    int completions = 0;
    {
        engine::Engine shortRun;
        Jobs& jobs = Jobs::Of(shortRun);
        jobs.SetMode(GetParam());
        for (int i = 0; i < 20; ++i)
            jobs.Run<std::string>([] { return std::string(1000, 'x'); }, [&](std::string&) { ++completions; })
                .Detach();
    }
    EXPECT_EQ(completions, 0);
}

TEST_P(JobsTest, ForEachCallsEveryIndexOnceAndReturnsWhenAllHaveReturned)
{
    struct Case
    {
        size_t count;
        size_t threads;
    };
    // The cases cover no work at all, fewer indices than threads, a single thread, many more
    // indices than threads, and as many threads as indices.
    for (Case c : {Case{0, 4}, Case{1, 4}, Case{3, 1}, Case{1000, 4}, Case{64, 64}}) {
        // Sized once and never grown, because atomics can't be moved.
        std::vector<std::atomic<int>> calls(c.count);
        // Needs no lock: only the main thread appends to it, and other threads just set offMain.
        std::vector<size_t> order;
        const auto mainThread = std::this_thread::get_id();
        std::atomic<bool> offMain{false};
        m_Jobs.ForEach(c.count, c.threads, [&](size_t i) {
            calls[i].fetch_add(1);
            if (std::this_thread::get_id() == mainThread)
                order.push_back(i);
            else
                offMain = true;
        });
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(calls[i].load(), 1) << "index " << i << " of " << c.count;
        // A limit of one thread has to behave like inline mode: the caller does all the work, in
        // index order.
        if (GetParam() == Jobs::Mode::Inline || c.threads <= 1) {
            EXPECT_FALSE(offMain) << c.count;
            ASSERT_EQ(order.size(), c.count);
            for (size_t i = 0; i < c.count; ++i)
                EXPECT_EQ(order[i], i) << "inline, in order";
        }
    }
    EXPECT_TRUE(m_Run.Queue().Idle()) << "ForEach leaves nothing behind for the main thread";
}

// What Discard lets go of is let go exactly once: on a worker with threads, before Discard returns
// inline, and by the facility itself when it closes first.
TEST_P(JobsTest, ADiscardedValueIsLetGoOnceOffTheMainThreadWhenThereAreThreads)
{
    struct Seen
    {
        // Guards the list below, which destructors on several threads may append to.
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::thread::id> threads;
    };
    // Counts its own end only: a moved-from one holds nothing.
    struct Held
    {
        explicit Held(std::shared_ptr<Seen> s) : seen(std::move(s)) {}
        // Declaring the move constructor removes the copy constructor, so one value has one live
        // holder at a time and its end is counted once.
        Held(Held&& other) noexcept = default;
        ~Held()
        {
            if (!seen)
                return;
            // The lock is a local and is released before the member `seen` is, so the mutex can't
            // go away while it is held.
            std::lock_guard lock(seen->mutex);
            seen->threads.push_back(std::this_thread::get_id());
            seen->changed.notify_all();
        }
        std::shared_ptr<Seen> seen;
    };
    const auto mainThread = std::this_thread::get_id();

    auto seen = std::make_shared<Seen>();
    m_Jobs.Discard(Held(seen));
    {
        std::unique_lock lock(seen->mutex);
        // The predicate is tested before the first wait, so a value let go before this point isn't
        // missed.
        ASSERT_TRUE(
            seen->changed.wait_for(lock, std::chrono::seconds(30), [&] { return !seen->threads.empty(); }));
        ASSERT_EQ(seen->threads.size(), 1u);
        if (GetParam() == Jobs::Mode::Inline)
            EXPECT_EQ(seen->threads[0], mainThread);
        else
            EXPECT_NE(seen->threads[0], mainThread);
    }
    EXPECT_TRUE(m_Run.Queue().Idle()) << "nothing for the main thread to wait for";

    auto late = std::make_shared<Seen>();
    {
        engine::Engine shortRun;
        Jobs& jobs = Jobs::Of(shortRun);
        jobs.SetMode(GetParam());
        for (int i = 0; i < 20; ++i)
            jobs.Discard(Held(late));
    }
    std::lock_guard lock(late->mutex);
    // Needs no wait: the engine is gone, and closing it must already have let go of both the
    // values that ran and those still queued.
    EXPECT_EQ(late->threads.size(), 20u) << "every one let go, whether it ran or was dropped";
}

#if defined(__linux__)
// The scheduler's slice of the calling thread in nanoseconds (for the ordinary policy, its own
// when it asked for one), or 0 where the kernel keeps none per thread.
std::uint64_t OwnSlice()
{
    // The kernel fills this in by position, so the order and widths of the fields must stay as
    // they are. They add up to 48 bytes, and the size passed to the call tells the kernel how much
    // it may write.
    struct
    {
        std::uint32_t size, policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime, deadline, period;
    } attributes{};
    // The first 0 stands for the calling thread, so each thread can ask only about itself here.
    if (::syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0)
        return 0;
    return attributes.runtime;
}

// Background work gives way to the frame: a worker runs nicer than the thread that started it, and
// for a shorter time once it has a core, and the starting thread keeps its own of both.
TEST(Jobs, WorkersRunNicerThanTheThreadThatStartedThemWhichKeepsItsOwn)
{
    auto niceness = [] {
        // A nice value of -1 is legal and is also what getpriority returns on failure, so only
        // errno, cleared beforehand, tells the two apart.
        errno = 0;
        // On Linux niceness belongs to each thread, so the thread id is passed and not the process
        // id.
        const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        EXPECT_EQ(errno, 0);
        return value;
    };
    const int before = niceness();
    const std::uint64_t sliceBefore = OwnSlice();
    engine::Engine run;
    Jobs& jobs = Jobs::Of(run);
    jobs.SetMode(Jobs::Mode::Threads);
    // Begins with the starting thread's own values, so below niceness 19 a completion that never
    // ran fails the comparison.
    std::pair<int, std::uint64_t> worker{before, sliceBefore};
    jobs.Run<std::pair<int, std::uint64_t>>(
            [&] {
                // Both values are read on the worker itself and carried back as the job's result.
                return std::pair{niceness(), OwnSlice()};
            },
            [&](std::pair<int, std::uint64_t>& value) { worker = value; })
        .Detach();
    ASSERT_TRUE(Settle(run));
    // Read again once the worker has run, to show that starting it left this thread unchanged.
    EXPECT_EQ(niceness(), before);
    EXPECT_EQ(OwnSlice(), sliceBefore);
    // 19 is the top of the range, so a thread already there leaves a worker no room to be nicer.
    if (before < 19) {
        EXPECT_GT(worker.first, before) << "the slice was asked for without the nice value";
    } else {
        EXPECT_EQ(worker.first, 19) << "already as nice as a thread can be";
    }
    if (sliceBefore != 0) { // a kernel that keeps a slice per thread
        EXPECT_LT(worker.second, sliceBefore);
    }
}
#endif

TEST(Jobs, ABuildWithoutThreadsRunsInlineByDefault)
{
    // Declared before the jobs that use it, so it outlives them. There is no engine here to step
    // the frames, which is why the test drains the queue itself.
    engine::MainThreadQueue queue;
    Jobs jobs(queue);
#if defined(DUALMIND_JOBS_INLINE) && DUALMIND_JOBS_INLINE
    EXPECT_EQ(jobs.GetMode(), Jobs::Mode::Inline);
#else
    EXPECT_EQ(jobs.GetMode(), Jobs::Mode::Threads);
#endif
    EXPECT_EQ(jobs.GetMode(), Jobs::BuildMode());
    // Inline starts no worker at all.
    jobs.SetMode(Jobs::Mode::Inline);
    int done = 0;
    jobs.Run<int>([] { return 1; }, [&](int& v) { done = v; }).Detach();
    // Asks for eight threads, yet the worker count below must still be zero.
    jobs.ForEach(100, 8, [](size_t) {});
    EXPECT_EQ(jobs.Workers(), 0u);
    // Inline, the work is done but its completion still sits in the queue; `done` stays 0 until
    // this call runs it.
    queue.Drain();
    EXPECT_EQ(done, 1);
}
