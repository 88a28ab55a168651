#include "ctp/LinkSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace ctplink {

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool WaitFor(int fd, short events, int stopFd, long long deadlineMs) {
    for (;;) {
        const long long left = deadlineMs - NowMs();
        if (left <= 0) return false;
        pollfd fds[2] = { { fd, events, 0 }, { stopFd, POLLIN, 0 } };
        const int n = poll(fds, 2, (int)std::min(left, 1000LL));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (fds[1].revents) return false;
        if (fds[0].revents) return true;
    }
}

bool SendAll(int fd, const void* data, size_t length, int stopFd, long long deadlineMs) {
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = send(fd, p, length, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            length -= (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, stopFd, deadlineMs)) continue;
        return false;
    }
    return true;
}

bool ReceiveExact(int fd, void* data, size_t length, int stopFd, long long deadlineMs) {
    char* p = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t n = recv(fd, p, length, 0);
        if (n > 0) {
            p += n;
            length -= (size_t)n;
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, stopFd, deadlineMs)) continue;
        return false;
    }
    return true;
}

namespace {

bool Resolve(const std::string& host, int port, sockaddr_in& out) {
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &result) != 0 || !result) return false;
    std::memcpy(&out, result->ai_addr, sizeof(out));
    freeaddrinfo(result);
    return true;
}

int ConnectTcp(const std::string& host, int port, int stopFd, long long deadline, std::string& error) {
    sockaddr_in addr {};
    if (!Resolve(host, port, addr)) {
        error = "cannot resolve " + host;
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 && errno != EINPROGRESS) {
        error = std::string("connect: ") + std::strerror(errno);
        close(fd);
        return -1;
    }
    int soError = 0;
    socklen_t len = sizeof(soError);
    if (!WaitFor(fd, POLLOUT, stopFd, deadline) || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
        error = "cannot connect to " + host + ":" + std::to_string(port) + (soError ? std::string(": ") + std::strerror(soError) : "");
        close(fd);
        return -1;
    }
    return fd;
}

// SOCKS4 CONNECT: the target as an IPv4 address, the user as the user id.
bool Socks4(int fd, const ctpwire::FrontAddress& a, int stopFd, long long deadline, std::string& error) {
    sockaddr_in target {};
    if (!Resolve(a.host, a.port, target)) return error = "cannot resolve " + a.host, false;
    std::vector<unsigned char> req = { 4, 1 };
    const uint16_t port = htons((uint16_t)a.port);
    req.insert(req.end(), (const unsigned char*)&port, (const unsigned char*)&port + 2);
    req.insert(req.end(), (const unsigned char*)&target.sin_addr, (const unsigned char*)&target.sin_addr + 4);
    req.insert(req.end(), a.proxyUser.begin(), a.proxyUser.end());
    req.push_back(0);
    unsigned char reply[8];
    if (!SendAll(fd, req.data(), req.size(), stopFd, deadline) || !ReceiveExact(fd, reply, 8, stopFd, deadline))
        return error = "the SOCKS4 proxy did not answer", false;
    if (reply[1] != 90) return error = "the SOCKS4 proxy refused the connection (" + std::to_string(reply[1]) + ")", false;
    return true;
}

// SOCKS5 CONNECT with no authentication or with user and password, the target by name.
bool Socks5(int fd, const ctpwire::FrontAddress& a, int stopFd, long long deadline, std::string& error) {
    const bool credentials = !a.proxyUser.empty();
    const unsigned char greeting[] = { 5, (unsigned char)(credentials ? 2 : 1), 0, 2 };
    unsigned char choice[2];
    if (!SendAll(fd, greeting, credentials ? 4 : 3, stopFd, deadline) || !ReceiveExact(fd, choice, 2, stopFd, deadline))
        return error = "the SOCKS5 proxy did not answer", false;
    if (choice[0] != 5 || (choice[1] != 0 && !(credentials && choice[1] == 2)))
        return error = "the SOCKS5 proxy accepts none of our methods", false;
    if (choice[1] == 2) {
        std::vector<unsigned char> auth = { 1, (unsigned char)a.proxyUser.size() };
        auth.insert(auth.end(), a.proxyUser.begin(), a.proxyUser.end());
        auth.push_back((unsigned char)a.proxyPassword.size());
        auth.insert(auth.end(), a.proxyPassword.begin(), a.proxyPassword.end());
        unsigned char status[2];
        if (!SendAll(fd, auth.data(), auth.size(), stopFd, deadline) || !ReceiveExact(fd, status, 2, stopFd, deadline) || status[1] != 0)
            return error = "the SOCKS5 proxy refused the user", false;
    }
    if (a.host.size() > 255) return error = "the front's host name is too long", false;
    std::vector<unsigned char> req = { 5, 1, 0, 3, (unsigned char)a.host.size() };
    req.insert(req.end(), a.host.begin(), a.host.end());
    req.push_back((unsigned char)(a.port >> 8));
    req.push_back((unsigned char)(a.port & 0xFF));
    unsigned char head[4];
    if (!SendAll(fd, req.data(), req.size(), stopFd, deadline) || !ReceiveExact(fd, head, 4, stopFd, deadline))
        return error = "the SOCKS5 proxy did not answer the connect", false;
    if (head[1] != 0) return error = "the SOCKS5 proxy refused the connection (" + std::to_string(head[1]) + ")", false;
    // The bound address follows: IPv4, a name or IPv6, then the port.
    size_t rest = 0;
    if (head[3] == 1) rest = 4 + 2;
    else if (head[3] == 4) rest = 16 + 2;
    else if (head[3] == 3) {
        unsigned char len = 0;
        if (!ReceiveExact(fd, &len, 1, stopFd, deadline)) return error = "the SOCKS5 answer ends early", false;
        rest = len + 2u;
    } else return error = "the SOCKS5 answer has an unknown address type", false;
    unsigned char skip[258];
    if (!ReceiveExact(fd, skip, rest, stopFd, deadline)) return error = "the SOCKS5 answer ends early", false;
    return true;
}

}  // namespace

int OpenLink(const ctpwire::FrontAddress& address, int stopFd, int timeoutMs, std::string& error) {
    const long long deadline = NowMs() + timeoutMs;
    if (address.proxyKind == 0) return ConnectTcp(address.host, address.port, stopFd, deadline, error);
    const int fd = ConnectTcp(address.proxyHost, address.proxyPort, stopFd, deadline, error);
    if (fd < 0) return -1;
    const bool ok = address.proxyKind == 4 ? Socks4(fd, address, stopFd, deadline, error) : Socks5(fd, address, stopFd, deadline, error);
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace ctplink
