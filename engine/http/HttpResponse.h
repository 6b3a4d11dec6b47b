#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// The outcome of a finished request, handed to its completion callback.
//
// Exactly one of three shapes:
// - Completed: the server answered. Status() is its code and Body() the whole body as received.
//   ErrorStatus() is true for 400 and above; Error() then holds the status line as the server
//   sent it, trimmed ("HTTP/1.1 404 Not Found"; "HTTP/2 404" where the protocol has no reason
//   phrase). Below 400 Error() is empty. Redirects are not followed, so a 3xx is a completed
//   answer like any other.
// - Connection failure: no complete answer arrived (refused, host not found, TLS failure,
//   connection lost, malformed or unsupported address, body over the limit). ConnectionFailed()
//   is true, ErrorStatus() false, Error() is libcurl's description of what went wrong, Body() is
//   empty and Status() is whatever status line had arrived before the failure (0 if none).
// - Body over the limit: a connection failure as above that also sets BodyLimitExceeded().
class HttpResponse
{
public:
    static HttpResponse Completed(long status, std::string statusLine, std::string body);
    static HttpResponse ConnectionFailure(std::string error, long status = 0);
    static HttpResponse BodyTooLarge(std::uint64_t limitBytes, long status = 0);

    bool ConnectionFailed() const { return m_ConnectionFailed; }
    bool ErrorStatus() const { return m_ErrorStatus; }
    // Either of the two above.
    bool Failed() const { return m_ConnectionFailed || m_ErrorStatus; }
    bool BodyLimitExceeded() const { return m_BodyLimitExceeded; }
    long Status() const { return m_Status; }
    const std::string& Error() const { return m_Error; }
    const std::string& Body() const;
    // The body itself, shared rather than copied: a reader on another thread can keep it for as
    // long as it needs, without a second copy of what may be tens of megabytes.
    std::shared_ptr<const std::string> SharedBody() const;

private:
    bool m_ConnectionFailed = false;
    bool m_ErrorStatus = false;
    bool m_BodyLimitExceeded = false;
    long m_Status = 0;
    std::string m_Error;
    std::shared_ptr<const std::string> m_Body;
};

} // namespace engine
