#pragma once

#include "engine/core/Connection.h"
#include "engine/core/SignalCore.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

// An event with any number of handlers. Connect returns the Connection that keeps the handler
// in: hold it for as long as the handler should run (a member of the component the handler
// works for, or a ConnectionList), since dropping it disconnects.
//
// Emit runs the handlers in the order they were connected, on the calling thread. A handler
// connected while the signal emits first runs at the next emission; one disconnected meanwhile
// (by an earlier handler) is skipped. A handler may destroy the signal itself: the emission then
// stops after it.
template <class... Args> class Signal
{
public:
    using Handler = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() { m_Core->RemoveAll(); }

    // A null handler is not connected: the connection returned is empty.
    [[nodiscard]] Connection Connect(Handler handler)
    {
        if (!handler)
            return {};
        std::uint64_t id = m_Core->Add(std::make_shared<HandlerSlot>(std::move(handler)));
        return Connection(m_Core, id);
    }
    std::size_t ConnectionCount() const { return m_Core->Count(); }
    void DisconnectAll() { m_Core->RemoveAll(); }

    void Emit(Args... args) const
    {
        // The snapshot holds the slots (and the core) even if a handler destroys this signal.
        const std::shared_ptr<detail::SignalCore> core = m_Core;
        for (const auto& slot : core->Snapshot()) {
            if (!slot->connected)
                continue;
            static_cast<const HandlerSlot&>(*slot).handler(args...);
        }
    }

private:
    struct HandlerSlot : detail::SignalCore::Slot
    {
        explicit HandlerSlot(Handler h) : handler(std::move(h)) {}
        Handler handler;
    };

    std::shared_ptr<detail::SignalCore> m_Core = std::make_shared<detail::SignalCore>();
};

} // namespace engine
