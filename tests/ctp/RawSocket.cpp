#include "tests/ctp/RawSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace rawsocket {

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, (const sockaddr*)&to, sizeof(to)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

int Listen(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(at);
    if (fd < 0 || bind(fd, (const sockaddr*)&at, sizeof(at)) != 0 || listen(fd, 4) != 0
        || getsockname(fd, (sockaddr*)&at, &length) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(at.sin_port);
    return fd;
}

int Accept(int listener, int timeoutMs) {
    pollfd p { listener, POLLIN, 0 };
    return poll(&p, 1, timeoutMs) == 1 ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

bool ReceiveExact(int fd, size_t length, int timeoutMs) {
    uint8_t buffer[4096];
    while (length > 0) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, timeoutMs) != 1) return false;
        const ssize_t n = recv(fd, buffer, length < sizeof(buffer) ? length : sizeof(buffer), 0);
        if (n <= 0) return false;
        length -= (size_t)n;
    }
    return true;
}

bool PeerClosed(int fd) {
    for (;;) {
        uint8_t buffer[1024];
        const ssize_t n = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
}

void Close(int fd) {
    if (fd >= 0) close(fd);
}

}  // namespace rawsocket
