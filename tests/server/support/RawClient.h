#pragma once

#include <map>
#include <string>
#include <string_view>

namespace stats::test {

// One loopback connection that sends exactly the bytes it is given, from a chosen loopback source
// address (127.0.0.0/8 is all loopback, so tests can play clients of different networks).
class RawClient
{
public:
    struct Response
    {
        int status = -1;                            // -1: the connection ended before a whole response
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    explicit RawClient(int port, const std::string& source = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_Fd >= 0; }
    bool Send(std::string_view bytes);
    // Reads one response (a HEAD response when `head`: no body whatever its length says).
    Response Read(bool head = false);
    // True when the server closes the connection with nothing more sent.
    bool ClosedByServer();
    // True when the connection has ended, closed or reset, whatever was sent before.
    bool Ended();

private:
    bool Fill();
    int m_Fd = -1;
    std::string m_Buffer;
};

// "POST PATH HTTP/1.1" with a form body, a Host and the given extra header lines.
std::string FormRequest(const std::string& path, const std::string& body, const std::string& extra = "");

} // namespace stats::test
