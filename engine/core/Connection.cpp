/*
 * Ties a handler's registration to this object's lifetime through a weak reference to the signal's
 * core and the handler's id. Moving hands both over and leaves the source disconnected.
 */
#include "engine/core/Connection.h"

#include "engine/core/SignalCore.h"

#include <utility>

namespace engine {

Connection::Connection(std::weak_ptr<detail::SignalCore> core, std::uint64_t id)
    : m_Core(std::move(core)), m_Id(id)
{
}

Connection::Connection(Connection&& other) noexcept
    : m_Core(std::move(other.m_Core)), m_Id(std::exchange(other.m_Id, 0))
{
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        // Without this the old handler would stay in its signal with no connection left to remove
        // it.
        Disconnect();
        m_Core = std::move(other.m_Core);
        m_Id = std::exchange(other.m_Id, 0);
    }
    return *this;
}

Connection::~Connection()
{
    Disconnect();
}

void Connection::Disconnect()
{
    // The locked pointer keeps the core alive during Remove.
    if (std::shared_ptr<detail::SignalCore> core = m_Core.lock())
        core->Remove(m_Id);
    m_Core.reset();
    m_Id = 0;
}

bool Connection::Connected() const
{
    std::shared_ptr<detail::SignalCore> core = m_Core.lock();
    return core && core->Contains(m_Id);
}

} // namespace engine
