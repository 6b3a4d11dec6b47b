/*
 * Builds each outcome through a factory that sets the flags belonging to it, and gives out the
 * body by reference or as a shared pointer.
 */
#include "engine/http/HttpResponse.h"

namespace engine {

HttpResponse HttpResponse::Completed(long status, std::string statusLine, std::string body)
{
    HttpResponse response;
    response.m_Status = status;
    response.m_Body = std::make_shared<const std::string>(std::move(body));
    // Status 404 with an empty status line gives the error "HTTP 404"; 302 leaves the error empty.
    if (status >= 400) {
        response.m_ErrorStatus = true;
        // A status line is always sent over HTTP/1.x; the fallback covers a peer that sent
        // something curl accepted without one.
        response.m_Error = statusLine.empty() ? "HTTP " + std::to_string(status) : std::move(statusLine);
    }
    return response;
}

const std::string& HttpResponse::Body() const
{
    // A failure holds no body, so the returned reference needs a string that outlives the call.
    static const std::string empty;
    return m_Body ? *m_Body : empty;
}

std::shared_ptr<const std::string> HttpResponse::SharedBody() const
{
    // Never null, so a caller can dereference the result even after a failure.
    return m_Body ? m_Body : std::make_shared<const std::string>();
}

HttpResponse HttpResponse::ConnectionFailure(std::string error, long status)
{
    HttpResponse response;
    response.m_ConnectionFailed = true;
    response.m_Status = status;
    response.m_Error = std::move(error);
    return response;
}

HttpResponse HttpResponse::BodyTooLarge(std::uint64_t limitBytes, long status)
{
    // Starting from a connection failure makes Failed() true and leaves the body unset.
    HttpResponse response = ConnectionFailure("Response body exceeds the limit of " +
                                                  std::to_string(limitBytes) + " bytes; transfer aborted",
                                              status);
    response.m_BodyLimitExceeded = true;
    return response;
}

} // namespace engine
