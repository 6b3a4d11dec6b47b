// The port the tests of unreachable services use: it must refuse at once, every time, and no other
// program may take it while the tests run.
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// The errno of binding (and, when that works, listening on) the port, or 0 when both worked.
int TryToListenOn(int port, bool reuseAddress)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd, 0);
    int on = 1;
    if (reuseAddress)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Loopback(port);
    int error = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
        error = errno;
    ::close(fd);
    return error;
}

// The errno of a blocking connect to the port, or 0 when it connected.
int TryToConnectTo(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd, 0);
    sockaddr_in address = Loopback(port);
    int error = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

TEST(UnusedPort, RefusesEveryConnectionAndCannotBeTakenByAnotherSocket)
{
    const int port = testing_support::LoopbackServer::UnusedPort();
    ASSERT_GT(port, 0);
    EXPECT_EQ(testing_support::LoopbackServer::UnusedPort(), port) << "one port for the whole run";
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(TryToConnectTo(port), ECONNREFUSED) << std::strerror(TryToConnectTo(port));
    for (bool reuse : {false, true})
        EXPECT_EQ(TryToListenOn(port, reuse), EADDRINUSE) << "reuse address: " << reuse;
    EXPECT_EQ(TryToConnectTo(port), ECONNREFUSED) << "still refused after the attempts to take it";
}

} // namespace
