#pragma once

#include <cstdint>
#include <memory>

namespace engine {

namespace detail {
class SignalCore;
}

// The link between a signal and one handler, owned by whoever the handler works for. Dropping
// the connection (or calling Disconnect) takes the handler out of the signal; a connection that
// outlives its signal is simply no longer connected. Move-only: exactly one owner decides when
// the handler stops.
class Connection
{
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::SignalCore> core, std::uint64_t id);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    void Disconnect();
    // The signal still exists and still holds the handler.
    bool Connected() const;

private:
    std::weak_ptr<detail::SignalCore> m_Core;
    std::uint64_t m_Id = 0;
};

} // namespace engine
