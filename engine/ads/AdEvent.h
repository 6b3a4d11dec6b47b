#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// One event of an advertisement object, with (sender, args) handlers. Whoever holds the object may
// connect and disconnect handlers; only the object itself (Sender, a friend) raises the event.
// Handlers run in the order they were connected, on the main thread, never inside the call that
// caused the event.
template <class Sender, class Args> class AdEvent
{
public:
    using Handler = std::function<void(Sender&, const Args&)>;

    // Returns the id to disconnect with; a null handler is not connected and gets 0.
    int Connect(Handler handler)
    {
        if (!handler)
            return 0;
        const int id = ++m_LastId;
        m_Handlers.push_back({id, std::move(handler)});
        return id;
    }
    void Disconnect(int id)
    {
        std::erase_if(m_Handlers, [id](const Entry& e) { return e.id == id; });
    }
    void DisconnectAll() { m_Handlers.clear(); }
    size_t HandlerCount() const { return m_Handlers.size(); }

private:
    friend Sender;

    struct Entry
    {
        int id = 0;
        Handler handler;
    };

    // A handler may destroy the sender, and with it this event: a closed advertisement is usually
    // destroyed and replaced from its own closed handler. So the handlers run from a copy, and the
    // loop stops as soon as `senderAlive` expires; a handler disconnected by an earlier one is skipped.
    // `args` must not live inside the sender.
    void Raise(Sender& sender, const Args& args, const std::weak_ptr<void>& senderAlive)
    {
        const std::vector<Entry> handlers = m_Handlers;
        for (const auto& entry : handlers) {
            if (senderAlive.expired())
                return;
            if (!IsConnected(entry.id))
                continue;
            entry.handler(sender, args);
        }
    }
    bool IsConnected(int id) const
    {
        for (const auto& e : m_Handlers)
            if (e.id == id)
                return true;
        return false;
    }

    std::vector<Entry> m_Handlers;
    int m_LastId = 0;
};

} // namespace engine
