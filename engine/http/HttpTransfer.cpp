/*
 * Ties a request to a movable handle made of a weak reference to the client and an id, where 0
 * means no request.
 */
#include "engine/http/HttpTransfer.h"

#include "engine/http/HttpClient.h"

namespace engine {

HttpTransfer::HttpTransfer(HttpTransfer&& other) noexcept
    : m_Client(std::move(other.m_Client)), m_Id(other.m_Id)
{
    other.m_Client.reset();
    // With its id kept, the moved-from handle would still claim the request that now belongs to
    // this one.
    other.m_Id = 0;
}

HttpTransfer& HttpTransfer::operator=(HttpTransfer&& other) noexcept
{
    // Without this check, moving a handle onto itself would abort its own request.
    if (this != &other) {
        Abort();
        m_Client = std::move(other.m_Client);
        m_Id = other.m_Id;
        other.m_Client.reset();
        other.m_Id = 0;
    }
    return *this;
}

HttpTransfer::~HttpTransfer()
{
    Abort();
}

void HttpTransfer::Abort()
{
    if (m_Id != 0)
        HttpClient::AbortTransfer(m_Client, m_Id);
    Detach();
}

void HttpTransfer::Detach()
{
    m_Client.reset();
    m_Id = 0;
}

bool HttpTransfer::Pending() const
{
    return m_Id != 0 && HttpClient::TransferPending(m_Client, m_Id);
}

} // namespace engine
