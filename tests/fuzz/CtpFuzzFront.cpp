/*
 * Plays a trading front on a loopback port, serving one client link at a time on a detached
 * thread. Without a relay port it sends a welcome and then whatever Send is given; with one it
 * passes bytes both ways to the server there and records that server's answers. m_lock guards the
 * link, its count and the recording, which that thread shares with the callers.
 */
#include "tests/fuzz/CtpFuzzFront.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "ctp/CtpWire.h"

namespace {

int ConnectTo(int nPort) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((uint16_t)nPort);
    if (fd >= 0 && connect(fd, (sockaddr*)&a, sizeof a) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into a
// failed call instead of a SIGPIPE that would end the process.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        p += k;
        n -= (size_t)k;
    }
    return true;
}

}  // namespace

// The address leaves the port at 0, so the system picks a free one and getsockname reads it back.
// Run never returns and uses this object, which therefore has to live as long as the process.
bool CFuzzFront::Start(int nRelayPort) {
    m_nRelayPort = nRelayPort;
    m_nListen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (m_nListen < 0 || bind(m_nListen, (sockaddr*)&a, sizeof a) != 0 || listen(m_nListen, 4) != 0 ||
        getsockname(m_nListen, (sockaddr*)&a, &n) != 0)
        return false;
    m_nPort = ntohs(a.sin_port);
    std::thread([this] { Run(); }).detach();
    return true;
}

void CFuzzFront::Send(std::vector<uint8_t> bytes) {
    // The library's thread reads while this blocks on a full buffer; a link it dropped fails.
    std::lock_guard<std::mutex> hold(m_lock);
    // Holding the lock through the write keeps Run from closing the descriptor midway. With no
    // link, or when relaying, the bytes are dropped.
    if (m_nLink >= 0) WriteAll(m_nLink, bytes.data(), bytes.size());
}

// Take nLinks before causing the new link: the count only grows, so a link made before this wait
// begins still satisfies it.
bool CFuzzFront::WaitForLink(int nLinks, int ms) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_linked.wait_for(hold, std::chrono::milliseconds(ms), [&] { return m_nLinks > nLinks; });
}

std::vector<uint8_t> CFuzzFront::Recorded() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_recorded;
}

void CFuzzFront::NoteLink() {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_nLinks;
    m_linked.notify_all();
}

void CFuzzFront::Run() {
    for (;;) {
        const int fd = accept(m_nListen, nullptr, nullptr);
        if (fd < 0) continue;
        // Each input's frames go out at once, not held back for the last one's acknowledgement.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (m_nRelayPort) Relay(fd);
        else Serve(fd);
        {
            // Cleared before the close, or Send could write to a descriptor number already reused.
            std::lock_guard<std::mutex> hold(m_lock);
            m_nLink = -1;
        }
        close(fd);
    }
}

void CFuzzFront::Serve(int fd) {
    ctpwire::WelcomeBody welcome {};
    welcome.frontId = 1;
    std::memcpy(welcome.tradingDay, "20260310", 9);
    welcome.heartbeatSeconds = 3600;
    welcome.queriesPerSecond = 1000;
    welcome.queriesInFlight = 1;
    welcome.flowGeneration = 1;
    const std::vector<uint8_t> w = ctpwire::EncodeControl(ctpwire::kWelcome, &welcome, sizeof welcome);
    if (!WriteAll(fd, w.data(), w.size())) return;
    {
        // Published after the welcome, so no frame can overtake it, and before NoteLink, so a
        // woken waiter can send at once.
        std::lock_guard<std::mutex> hold(m_lock);
        m_nLink = fd;
    }
    NoteLink();
    uint8_t buf[4096];
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, -1) < 0) continue;
        // What the client sends is discarded; reading it keeps the buffer from filling and shows
        // when the link ends.
        if (recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
}

void CFuzzFront::Relay(int fd) {
    const int up = ConnectTo(m_nRelayPort);
    if (up < 0) return;
    NoteLink();
    uint8_t buf[65536];
    for (;;) {
        pollfd p[2] { { fd, POLLIN, 0 }, { up, POLLIN, 0 } };
        if (poll(p, 2, 100) <= 0) continue;
        if (p[0].revents) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0 || !WriteAll(up, buf, (size_t)n)) break;
        }
        if (p[1].revents) {
            const ssize_t n = recv(up, buf, sizeof buf, 0);
            if (n <= 0 || !WriteAll(fd, buf, (size_t)n)) break;
            // Only bytes already passed on to the client are recorded, and recordings of
            // successive links run together.
            std::lock_guard<std::mutex> hold(m_lock);
            m_recorded.insert(m_recorded.end(), buf, buf + n);
        }
    }
    close(up);
}
