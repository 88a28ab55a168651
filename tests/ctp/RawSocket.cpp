/*
 * Blocking TCP helpers for the loopback interface, and a small SOCKS5 proxy built on them. The
 * proxy runs one thread that accepts a client, takes it through the login and connect request,
 * then relays bytes until a side ends or the stop pipe becomes readable. Clients are served one
 * after another, so a second one waits until the first is done. What the client sent at login is
 * kept in m_seen, which the proxy thread writes and Seen reads under a shared lock.
 */
#include "tests/ctp/RawSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {
std::mutex g_seenLock;
}

namespace rawsocket {

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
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
    // The port in the address is 0, so bind lets the system pick a free one and getsockname reads
    // it back; on failure the caller's port is left unchanged.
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
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // could end the process. A short send is normal, so the loop goes on from done.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

// The timeout applies to each wait, not to the whole read. Bytes are appended to pBytes, and those
// read before a failure stay there; a null pBytes discards them.
bool ReceiveExact(int fd, size_t length, int timeoutMs, std::vector<uint8_t>* pBytes) {
    uint8_t buffer[4096];
    while (length > 0) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, timeoutMs) != 1) return false;
        const ssize_t n = recv(fd, buffer, length < sizeof(buffer) ? length : sizeof(buffer), 0);
        if (n <= 0) return false;
        if (pBytes) pBytes->insert(pBytes->end(), buffer, buffer + n);
        length -= (size_t)n;
    }
    return true;
}

// Reads and drops whatever is pending, since the end of the stream shows only after it. An empty
// but open connection gives EAGAIN and so false, while a reset counts as closed.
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

Socks5Proxy::Socks5Proxy() {
    // The listener and pipe must exist before the thread starts, because Run polls both at once.
    m_listener = Listen(m_port);
    if (pipe2(m_stop, O_CLOEXEC) != 0) m_stop[0] = m_stop[1] = -1;
    m_thread = std::thread([this] { Run(); });
}

Socks5Proxy::~Socks5Proxy() {
    if (m_stop[1] >= 0) {
        const ssize_t written = write(m_stop[1], "x", 1);
        (void)written;
    }
    // The byte wakes whichever poll is watching the pipe. Joining before the closes keeps the
    // thread from using descriptors that are already closed.
    m_thread.join();
    Close(m_listener);
    Close(m_stop[0]);
    Close(m_stop[1]);
}

std::string Socks5Proxy::Seen() {
    std::lock_guard<std::mutex> lock(g_seenLock);
    return m_seen;
}

void Socks5Proxy::Run() {
    for (;;) {
        pollfd p[2] = { { m_listener, POLLIN, 0 }, { m_stop[0], POLLIN, 0 } };
        // Nobody reads the stop byte, so the pipe stays readable for later polls too.
        if (poll(p, 2, -1) < 0 || p[1].revents) return;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++m_links;
        const bool stopped = Serve(client);
        close(client);
        if (stopped) return;
    }
}

// The handshake, then the relay; true when told to stop.
bool Socks5Proxy::Serve(int client) {
    auto read = [client](void* out, size_t n) {
        size_t got = 0;
        while (got < n) {
            pollfd p { client, POLLIN, 0 };
            if (poll(&p, 1, 5000) != 1) return false;
            const ssize_t r = recv(client, (uint8_t*)out + got, n - got, 0);
            if (r <= 0) return false;
            got += (size_t)r;
        }
        return true;
    };
    uint8_t head[2];
    // The count is a single byte, so 255 entries always suffice; likewise the zeroed 256-byte
    // texts below keep a terminator after at most 255 characters.
    uint8_t methods[255];
    if (!read(head, 2) || head[0] != 5 || !read(methods, head[1])) return false;
    // Method 2 is user name and password, so the client's next message must carry those.
    if (!SendAll(client, { 5, 2 })) return false;
    uint8_t version, length;
    char user[256] = {}, password[256] = {};
    if (!read(&version, 1) || !read(&length, 1) || !read(user, length) || !read(&length, 1) || !read(password, length)) return false;
    if (!SendAll(client, { 1, 0 })) return false;
    uint8_t request[5];
    char host[256] = {};
    uint8_t port[2];
    // Address type 3 is a host name, and the fifth byte is its length.
    if (!read(request, 5) || request[3] != 3 || !read(host, request[4]) || !read(port, 2)) return false;
    // The port comes high byte first: 0x1F, 0x90 gives 8080.
    const int target = (port[0] << 8) | port[1];
    {
        std::lock_guard<std::mutex> lock(g_seenLock);
        m_seen = std::string(user) + ":" + password + " " + host + ":" + std::to_string(target);
    }
    // The requested host is only recorded; the link goes to that port on loopback.
    const int front = Connect(target);
    if (front < 0) {
        SendAll(client, { 5, 5, 0, 1, 0, 0, 0, 0, 0, 0 });
        return false;
    }
    if (!SendAll(client, { 5, 0, 0, 1, 127, 0, 0, 1, 0, 0 })) {
        close(front);
        return false;
    }
    bool stopped = false;
    for (;;) {
        pollfd p[3] = { { client, POLLIN, 0 }, { front, POLLIN, 0 }, { m_stop[0], POLLIN, 0 } };
        if (poll(p, 3, -1) < 0) break;
        if (p[2].revents) {
            stopped = true;
            break;
        }
        uint8_t buffer[16384];
        // If both sides are ready the client goes first, and the front's data waits for the next
        // round.
        const int from = p[0].revents ? client : front, to = from == client ? front : client;
        const ssize_t n = recv(from, buffer, sizeof(buffer), 0);
        if (n <= 0 || !SendAll(to, std::vector<uint8_t>(buffer, buffer + n))) break;
    }
    close(front);
    return stopped;
}

}  // namespace rawsocket
