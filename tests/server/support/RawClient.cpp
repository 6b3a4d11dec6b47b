/*
 * Drives one TCP connection by hand, so a test controls each byte sent and sees how the server
 * ends the connection. The constructor binds, connects and keeps the socket only if both work;
 * Fill moves received bytes into m_Buffer, and Read cuts one response off its front, leaving later
 * bytes for the next call. ClosedByServer and Ended read the socket directly, past that buffer.
 * FormRequest builds the text of a form POST to send.
 */
#include "tests/server/support/RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace stats::test {

RawClient::RawClient(int port, const std::string& source)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    // Only a safety net: a test that waits this long has already failed.
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // The port in `from` stays 0, so the system picks one and only the source address is fixed. On
    // failure m_Fd stays -1, which Connected() reports.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return;
    }
    m_Fd = fd;
}

RawClient::~RawClient()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

bool RawClient::Send(std::string_view bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from `sent`. MSG_NOSIGNAL
        // turns a write to a closed connection into an error instead of a SIGPIPE.
        ssize_t n = ::send(m_Fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool RawClient::Fill()
{
    char chunk[65536];
    ssize_t n = ::recv(m_Fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    m_Buffer.append(chunk, static_cast<size_t>(n));
    return true;
}

RawClient::Response RawClient::Read(bool head)
{
    Response response;
    size_t end;
    while ((end = m_Buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!Fill())
            return response;
    }
    std::string text = m_Buffer.substr(0, end);
    size_t lineEnd = text.find("\r\n");
    std::string statusLine = text.substr(0, lineEnd);
    // In "HTTP/1.1 200 OK" the code starts at index 9, so a line needs at least 12 characters to
    // hold it.
    if (statusLine.rfind("HTTP/1.1 ", 0) != 0 || statusLine.size() < 12)
        return response;
    int status = std::stoi(statusLine.substr(9, 3));
    size_t at = lineEnd == std::string::npos ? text.size() : lineEnd + 2;
    while (at < text.size()) {
        size_t next = text.find("\r\n", at);
        if (next == std::string::npos)
            next = text.size();
        std::string line = text.substr(at, next - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t value = line.find_first_not_of(' ', colon + 1);
            response.headers[name] = value == std::string::npos ? "" : line.substr(value);
        }
        at = next + 2;
    }
    size_t length = 0;
    if (!head && response.headers.count("content-length"))
        length = std::stoul(response.headers["content-length"]);
    while (m_Buffer.size() < end + 4 + length) {
        if (!Fill())
            return response;
    }
    response.body = m_Buffer.substr(end + 4, length);
    m_Buffer.erase(0, end + 4 + length);
    // Set last, so a body cut short leaves the status at -1 even though the headers are already
    // filled in.
    response.status = status;
    return response;
}

bool RawClient::ClosedByServer()
{
    if (!m_Buffer.empty())
        return false;
    char byte;
    // Only 0 is an orderly close; a byte, a reset or the receive timeout gives false.
    return ::recv(m_Fd, &byte, 1, 0) == 0;
}

bool RawClient::Ended()
{
    char chunk[4096];
    for (;;) {
        ssize_t n = ::recv(m_Fd, chunk, sizeof chunk, 0);
        if (n == 0)
            return true;
        if (n < 0)
            return errno == ECONNRESET;
    }
}

std::string FormRequest(const std::string& path, const std::string& body, const std::string& extra)
{
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace stats::test
