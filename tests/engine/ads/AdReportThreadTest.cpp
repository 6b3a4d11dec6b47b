#include "engine/ads/AdReportThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A sink that keeps what it is handed, as the main-thread queue does, and notes the thread it ran on.
struct RecordingSink
{
    std::mutex mutex;
    std::vector<std::function<void()>> handed;
    std::vector<std::thread::id> threads;
    // While closed, the sink holds the worker inside its first call.
    bool gateOpen = true;
    std::condition_variable gate;
    // Set once the worker is inside the sink.
    bool entered = false;
    std::condition_variable enteredChanged;

    engine::AdReportThread::Sink Sink()
    {
        return [this](std::function<void()> delivery) {
            std::unique_lock lock(mutex);
            entered = true;
            enteredChanged.notify_all();
            gate.wait(lock, [&] { return gateOpen; });
            handed.push_back(std::move(delivery));
            threads.push_back(std::this_thread::get_id());
        };
    }
    void Open()
    {
        {
            std::lock_guard lock(mutex);
            gateOpen = true;
        }
        gate.notify_all();
    }
    bool WaitUntilEntered()
    {
        std::unique_lock lock(mutex);
        return enteredChanged.wait_for(lock, 5s, [&] { return entered; });
    }
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return handed.size();
    }
};

TEST(AdReportThread, HandsEveryDeliveryToTheSinkFromItsOwnThreadInOrderBeforeReportReturns)
{
    RecordingSink sink;
    engine::AdReportThread reporter(sink.Sink());
    std::vector<int> ran;
    std::vector<std::function<void()>> deliveries;
    for (int i = 1; i <= 3; ++i)
        deliveries.push_back([&ran, i] { ran.push_back(i); });

    EXPECT_TRUE(reporter.Report(std::move(deliveries), 5000ms));
    ASSERT_EQ(sink.Count(), 3u);
    for (const auto& id : sink.threads) {
        EXPECT_EQ(id, reporter.Id());
        EXPECT_NE(id, std::this_thread::get_id());
    }
    EXPECT_TRUE(ran.empty()) << "the worker runs no delivery itself";
    for (auto& delivery : sink.handed)
        delivery();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(reporter.Report({}, 5000ms));
}

TEST(AdReportThread, ReportGivesUpAfterItsTimeoutWhenTheWorkerIsHeldUp)
{
    RecordingSink sink;
    sink.gateOpen = false;
    {
        engine::AdReportThread reporter(sink.Sink());
        EXPECT_FALSE(reporter.Report({[] {}}, 20ms));
        EXPECT_EQ(sink.Count(), 0u);
        sink.Open();
        // The late delivery still goes through.
        EXPECT_TRUE(reporter.Report({[] {}}, 5000ms));
        EXPECT_EQ(sink.Count(), 2u);
    }
}

TEST(AdReportThread, DestroyingItWithDeliveriesQueuedStopsAndJoinsTheWorker)
{
    // The worker is held inside the first delivery while 49 more wait; destruction must neither hang
    // nor let the worker run on afterwards (the sanitizer builds check the latter).
    RecordingSink sink;
    sink.gateOpen = false;
    {
        engine::AdReportThread reporter(sink.Sink());
        std::vector<std::function<void()>> deliveries(50, [] {});
        EXPECT_FALSE(reporter.Report(std::move(deliveries), 1ms));
        const bool entered = sink.WaitUntilEntered();
        sink.Open(); // before any assertion can leave the scope, or the destructor would wait forever
        ASSERT_TRUE(entered);
    }
    const size_t handed = sink.Count();
    EXPECT_GE(handed, 1u) << "the delivery in progress is finished";
    EXPECT_LE(handed, 50u);
}

TEST(AdReportThread, StoppingFinishesTheDeliveryInProgressAndDropsTheQueuedOnes)
{
    // The worker is held inside the first of 50 deliveries until the stop has been asked for, so
    // exactly one reaches the sink, however the threads are scheduled.
    RecordingSink sink;
    sink.gateOpen = false;
    {
        engine::AdReportThread reporter(sink.Sink());
        EXPECT_FALSE(reporter.Report(std::vector<std::function<void()>>(50, [] {}), 1ms));
        const bool entered = sink.WaitUntilEntered();
        reporter.Stop();
        sink.Open(); // before any assertion can leave the scope, or the destructor would wait forever
        ASSERT_TRUE(entered);
        EXPECT_FALSE(reporter.Report({[] {}}, 1ms)) << "nothing is handed on after the stop";
    }
    EXPECT_EQ(sink.Count(), 1u);
}

} // namespace
