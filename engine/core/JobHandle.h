#pragma once

#include <atomic>
#include <memory>

namespace engine {

// The handle of one job (Jobs::Run). Whoever starts a job keeps the handle for as long as its
// result matters: destroying the handle, or calling Cancel(), drops the job: work not started yet
// never starts, work already running finishes on its thread and its result is thrown away, and the
// completion never runs. Detach() lets the job run to its end without a handle; it can still be
// bound to an owner's lifetime when started. Main thread only, like the completions.
class [[nodiscard]] JobHandle
{
public:
    JobHandle() = default;
    JobHandle(const JobHandle&) = delete;
    JobHandle& operator=(const JobHandle&) = delete;
    JobHandle(JobHandle&& other) noexcept = default;
    // Cancels the job this handle held before taking over the other one.
    JobHandle& operator=(JobHandle&& other) noexcept;
    ~JobHandle();

    // Safe at any time, also from inside the completion, and more than once.
    void Cancel();
    // Lets go of the job without cancelling it.
    void Detach();
    // True while the completion is still to run: not cancelled, not run yet, and its owner (if it
    // was given one) still there.
    bool Pending() const;

private:
    friend class Jobs;
    // Shared by the handle, the work on its thread and the completion in the main-thread queue.
    // The owner is set before the work starts and read on the main thread only.
    struct State
    {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> finished{false};
        bool bound = false;
        std::weak_ptr<void> owner;

        bool Dropped() const { return cancelled || (bound && owner.expired()); }
    };
    explicit JobHandle(std::shared_ptr<State> state) : m_State(std::move(state)) {}

    std::shared_ptr<State> m_State;
};

} // namespace engine
