#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// The handle of one request in flight. Whoever sends a request keeps the handle for as long as
// the answer matters: destroying the handle, or calling Abort(), cancels the transfer and its
// completion callback never runs. Detach() lets a request run to its end without a handle
// (fire-and-forget); it can then still be bound to an owner's lifetime (HttpClient::Send).
//
// A handle may outlive its client (the engine run that made it); it then does nothing.
// Main thread only, like the client.
class [[nodiscard]] HttpTransfer
{
public:
    HttpTransfer() = default;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    HttpTransfer(HttpTransfer&& other) noexcept;
    // Aborts the request this handle held before taking over the other one.
    HttpTransfer& operator=(HttpTransfer&& other) noexcept;
    ~HttpTransfer();

    // Cancels the request if it has not completed yet; its callback will not run. Safe to call
    // at any time, also from inside a completion callback, and more than once.
    void Abort();
    // Lets go of the request without cancelling it.
    void Detach();
    // True while the request waits for its completion callback.
    bool Pending() const;

private:
    friend class HttpClient;
    HttpTransfer(std::weak_ptr<void> client, std::uint64_t id) : m_Client(std::move(client)), m_Id(id) {}

    std::weak_ptr<void> m_Client;
    std::uint64_t m_Id = 0;
};

} // namespace engine
