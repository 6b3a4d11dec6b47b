#pragma once

#include "engine/core/Signal.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace engine {

// One event of an advertisement object, with (sender, args) handlers: a signal that whoever holds
// the object may connect to, and that only the object itself (Sender, a friend) raises. Handlers
// run in the order they were connected, on the main thread, never inside the call that caused
// the event; each runs for as long as its connection is held.
template <class Sender, class Args> class AdEvent
{
public:
    using Handler = std::function<void(Sender&, const Args&)>;

    // A null handler is not connected: the connection returned is empty.
    [[nodiscard]] Connection Connect(Handler handler) { return m_Signal.Connect(std::move(handler)); }
    void DisconnectAll() { m_Signal.DisconnectAll(); }
    size_t HandlerCount() const { return m_Signal.ConnectionCount(); }

private:
    friend Sender;

    // A handler may destroy the sender, and with it this event: a closed advertisement is usually
    // destroyed and replaced from its own closed handler. The signal then stops its emission; a
    // handler disconnected by an earlier one is skipped. `args` must not live inside the sender.
    void Raise(Sender& sender, const Args& args) { m_Signal.Emit(sender, args); }

    Signal<Sender&, const Args&> m_Signal;
};

} // namespace engine
