/*
 * Drops or releases a job through the state it shares with the work and completion.
 */
#include "engine/core/JobHandle.h"

namespace engine {

JobHandle& JobHandle::operator=(JobHandle&& other) noexcept
{
    if (this != &other) {
        Cancel();
        m_State = std::move(other.m_State);
    }
    return *this;
}

JobHandle::~JobHandle()
{
    Cancel();
}

void JobHandle::Cancel()
{
    // Resetting the pointer alone would not stop the job; the other holders read this flag.
    if (m_State)
        m_State->cancelled = true;
    m_State.reset();
}

void JobHandle::Detach()
{
    m_State.reset();
}

bool JobHandle::Pending() const
{
    return m_State && !m_State->Dropped() && !m_State->finished;
}

} // namespace engine
