/*
 * Sends prepared requests one at a time over a single loopback connection and collects the status
 * codes that come back. RawConversation owns the socket and one receive buffer; ReadResponse takes
 * a response off that buffer, calling Fill for more bytes, so whatever arrives beyond one response
 * is kept for the next read.
 */
#include "tests/server/support/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace stats::test {

namespace {

bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool Fill(int fd, std::string& buffer)
{
    char chunk[65536];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
}

// Takes one response off the front of `buffer`, reading more as needed; its status, or -1 when
// the connection ended first.
int ReadResponse(int fd, std::string& buffer)
{
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!Fill(fd, buffer))
            return -1;
    }
    std::string head = buffer.substr(0, end);
    if (head.rfind("HTTP/1.1 ", 0) != 0)
        throw std::runtime_error("not an HTTP response: " + head);
    int status = std::stoi(head.substr(9, 3));
    size_t length = 0;
    // The search string is 18 characters, counting its leading line break, so the number starts at
    // `at + 18` and stoul stops at the line's end. The name is matched in exactly this case;
    // without it the body counts as empty.
    size_t at = head.find("\r\nContent-Length: ");
    if (at != std::string::npos)
        length = std::stoul(head.substr(at + 18));
    while (buffer.size() < end + 4 + length) {
        if (!Fill(fd, buffer))
            return -1;
    }
    // The body goes too, or its bytes would be read as the start of the next response.
    buffer.erase(0, end + 4 + length);
    return status;
}

} // namespace

std::vector<int> RawConversation(int port, const std::vector<std::string>& requests)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    // Only a safety net: a test that waits this long has already failed.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("connect failed");
    }
    std::vector<int> statuses;
    std::string buffer;
    for (const std::string& request : requests) {
        // A server that closed early may refuse the bytes; what it answered still counts.
        SendAll(fd, request);
        int status = ReadResponse(fd, buffer);
        if (status < 0)
            break;
        statuses.push_back(status);
    }
    // Runs until the server closes the connection or the receive timeout passes; both make
    // ReadResponse return -1.
    for (int status; (status = ReadResponse(fd, buffer)) >= 0;)
        statuses.push_back(status);
    ::close(fd);
    return statuses;
}

} // namespace stats::test
