/*
 * Plays both ends of the link for the benches over loopback TCP: a station that answers requests,
 * a bare socket client and a client that goes through the real link library. The station accepts
 * on one thread and serves each connection on another, taking the first frame as the login and
 * handing later ones to the responder. The plain client reads through its own buffer, while the
 * link client gets its data as window messages and so must pump events while it waits. The station
 * has to be started first, since its port is known only then.
 */
#include "bench/BenchStation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "link/LinkFrame.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"

namespace {

bool ReadAll(int fd, void* buf, size_t n) {
    auto* p = (BYTE*)buf;
    while (n > 0) {
        ssize_t r = ::recv(fd, p, n, 0);
        // recv gives 0 when the peer has closed, so a close in mid-frame counts as failure just
        // like an error.
        if (r <= 0) return false;
        p += r;
        n -= (size_t)r;
    }
    return true;
}

bool WriteAll(int fd, const void* buf, size_t n) {
    auto* p = (const BYTE*)buf;
    while (n > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE,
        // which would end the process. A partial send is carried on by the loop.
        ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= (size_t)r;
    }
    return true;
}

// One request frame's payload (the station's side); alive bytes between frames are skipped.
bool ReadFrame(int fd, std::vector<BYTE>& payload) {
    BYTE head[kFrameHeaderSize];
    do {
        // Read one byte at a time, since an alive byte has no header after it.
        if (!ReadAll(fd, head, 1)) return false;
    } while (head[0] == kAliveByte);
    if (!ReadAll(fd, head + 1, kFrameHeaderSize - 1)) return false;
    DWORD n = 0;
    std::memcpy(&n, head + 3, 4);
    // The length is checked before the resize, so a damaged header cannot ask for a huge buffer.
    if (head[0] != kFrameMark || n > kMaxFramePayload) return false;
    payload.resize(n);
    return n == 0 || ReadAll(fd, payload.data(), n);
}

}  // namespace

// Appends after whatever out already holds, so several frames can be gathered into one buffer. A
// length of 0 gives a header alone.
void AppendFrame(std::vector<BYTE>& out, const void* payload, int length) {
    size_t at = out.size();
    out.resize(at + kFrameHeaderSize + (size_t)length);
    WriteFrameHeader(out.data() + at, (DWORD)length);
    if (length > 0) std::memcpy(out.data() + at + kFrameHeaderSize, payload, (size_t)length);
}

CBenchStation::CBenchStation(Responder responder, bool bEchoHead) : m_Responder(std::move(responder)), m_bEchoHead(bEchoHead) {}

// The shutdown wakes the acceptor out of accept. It is joined before the sessions are walked,
// because it is the thread that adds to that list. A session ends only when its connection fails
// or closes, so clients must be gone before the station, or the last join waits.
CBenchStation::~CBenchStation() {
    m_bStop = true;
    if (m_nListen >= 0) ::shutdown(m_nListen, SHUT_RDWR);
    if (m_Acceptor.joinable()) m_Acceptor.join();
    if (m_nListen >= 0) ::close(m_nListen);
    for (auto& t : m_Sessions) t.join();
}

bool CBenchStation::Start() {
    m_nListen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_nListen < 0) return false;
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // The port is left at 0, so the system picks a free one and getsockname tells which.
    if (::bind(m_nListen, (sockaddr*)&sa, sizeof sa) != 0 || ::listen(m_nListen, 8) != 0 ||
        ::getsockname(m_nListen, (sockaddr*)&sa, &len) != 0)
        return false;
    m_nPort = ntohs(sa.sin_port);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

void CBenchStation::AcceptLoop() {
    while (!m_bStop) {
        int fd = ::accept(m_nListen, nullptr, nullptr);
        if (fd < 0) return;
        m_Sessions.emplace_back([this, fd] { Serve(fd); });
    }
}

// The login's content is not examined; a well-formed frame is enough. After that, requests on a
// connection are answered strictly one after another.
void CBenchStation::Serve(int fd) {
    std::vector<BYTE> request;
    if (ReadFrame(fd, request)) {
        std::vector<BYTE> reply;
        // CPlainClient::Connect takes the leading 0 as acceptance.
        const BYTE accept[13] = { 0, 0, 0, 1, 0, 0xCE, 1, 0, 0, 0xCE, 1, 0, 0 };
        AppendFrame(reply, accept, sizeof accept);
        bool ok = WriteAll(fd, reply.data(), reply.size());
        constexpr size_t kEchoFrom = 4, kEchoEnd = 10;
        while (ok && ReadFrame(fd, request)) {
            // The reply is a complete frame with its header, sent as it is. Sessions run on their
            // own threads, so the responder can be called from several at once.
            const std::vector<BYTE>& out = m_Responder(request.data(), (int)request.size());
            size_t sent = 0;
            if (m_bEchoHead && request.size() >= kEchoEnd && out.size() >= kFrameHeaderSize + kEchoEnd) {
                // The head patched in a copy of its own: the reply's bytes stay ready for the next.
                BYTE head[kFrameHeaderSize + kEchoEnd];
                std::memcpy(head, out.data(), sizeof head);
                // Payload bytes 4 to 9 of the request replace the same six bytes of the reply.
                std::memcpy(head + kFrameHeaderSize + kEchoFrom, request.data() + kEchoFrom, kEchoEnd - kEchoFrom);
                // MSG_MORE tells the kernel that the rest follows, so the small head need not
                // travel in a packet of its own.
                ok = ::send(fd, head, sizeof head, MSG_NOSIGNAL | MSG_MORE) == (ssize_t)sizeof head;
                sent = sizeof head;
            }
            ok = ok && WriteAll(fd, out.data() + sent, out.size() - sent);
        }
    }
    ::close(fd);
}

CPlainClient::~CPlainClient() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CPlainClient::Connect(UINT port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd < 0 || ::connect(m_fd, (sockaddr*)&sa, sizeof sa) != 0) return false;
    const BYTE login[] = { 11, 1, 0, 'u', 1, 0, 'p', 0xCE, 1, 0, 0 };
    bool accepted = false;
    return Request(login, (int)sizeof login) && ReadFrames([&](const BYTE* p, DWORD n) {
               // An empty payload counts as a refusal.
               accepted = n >= 1 && p[0] == 0;
               return false;
           }) && accepted;
}

bool CPlainClient::Request(const void* payload, int length) {
    std::vector<BYTE> frame;
    AppendFrame(frame, payload, length);
    return WriteAll(m_fd, frame.data(), frame.size());
}

// Moves the unread bytes to the front and reads behind them: with start 100 and end 130, 30 bytes
// move and new data lands at 30. The buffer must not be full of unread bytes, since a read of
// length 0 returns 0 and looks like a close.
bool CPlainClient::Refill() {
    const size_t left = m_nEnd - m_nStart;
    std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nStart, left);
    m_nStart = 0;
    m_nEnd = left;
    const ssize_t r = ::recv(m_fd, m_pBuffer.get() + left, kReadSize - left, 0);
    if (r <= 0) return false;
    m_nEnd += (size_t)r;
    return true;
}

// One buffer is shared by all clients and only grows. Growing drops the old bytes, so an earlier
// pointer is dead once a larger frame is asked for.
BYTE* CPlainClient::FrameBuffer(size_t n) {
    static std::unique_ptr<BYTE[]> buffer;
    static size_t capacity = 0;
    if (n > capacity) {
        buffer.reset(new BYTE[n]);
        capacity = n;
    }
    return buffer.get();
}

// For a payload that runs past the receive buffer: the buffered part is copied and the rest read
// straight into place. The buffered bytes must all belong to this payload and number at most n. No
// read goes beyond n, so the next frame stays in the socket.
bool CPlainClient::Gather(DWORD n) {
    m_pFrame = FrameBuffer(n);
    const size_t have = m_nEnd - m_nStart;
    std::memcpy(m_pFrame, m_pBuffer.get() + m_nStart, have);
    m_nStart = m_nEnd = 0;
    for (size_t got = have; got < n;) {
        const ssize_t r = ::recv(m_fd, m_pFrame + got, std::min<size_t>(n - got, kReadSize), 0);
        if (r <= 0) return false;
        got += (size_t)r;
    }
    return true;
}

CBenchLink::~CBenchLink() {
    // The connections go before the window that owns them, then events still queued are handled.
    VMCloseAll(nullptr);
    DestroyWindow();
    platform::ProcessPendingEvents();
    if (!m_strIni.empty()) std::remove(m_strIni.c_str());
}

// The settings must be in the file before VMDllInit is given it, and the window must exist before
// VMConnect takes its handle as owner. WindowProc sets m_bLoggedIn while the wait pumps events.
bool CBenchLink::Open(UINT port, const std::string& iniPath) {
    m_strIni = iniPath;
    const char* ini = m_strIni.c_str();
    WritePrivateProfileString("行情主站", "当前站", "0", ini);
    WritePrivateProfileString("行情主站", "Address0", "127.0.0.1", ini);
    WritePrivateProfileString("行情主站", "Port0", std::to_string(port).c_str(), ini);
    m_nMessage = ::RegisterWindowMessage(VM_MESSAGE_NAME);
    if (VMDllInit(ini) != 1 || !CreateEx(0, nullptr, "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) return false;
    VMConnectParams p {};
    p.section = "行情主站";
    p.protocol = "TCP/IP";
    p.user = "u";
    p.password = "p";
    p.loginType = 11;
    p.owner = GetSafeHwnd();
    p.outHandle = &handle;
    p.clientValue = 462;
    return VMConnect(&p) == 1 && PumpSleepingUntil([&] { return m_bLoggedIn; }, 5000);
}

bool CBenchLink::Request(const void* payload, int length, const std::function<bool()>& done) {
    return VMSendData(handle, payload, length) == 1 && PumpSleepingUntil(done, 60000);
}

LRESULT CBenchLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != m_nMessage || !lParam) return CWnd::WindowProc(message, wParam, lParam);
    const auto* head = (const VMNotify*)lParam;
    if (head->kind == VMN_DATA) {
        const auto* rec = (const VMNotifyData*)lParam;
        if (rec->event != VMN_DATA_COMPLETE) return 0;
        // With onData set, bytes is not counted. Otherwise the time is taken only when the sum
        // lands exactly on m_nReach: at 300, two records of 150 stamp it at the second.
        if (onData) {
            onData(*rec);
        } else if ((bytes += (size_t)rec->total) == m_nReach) {
            reached = Clock::now();
        }
    } else if (head->kind == VMN_LOGGED_IN) {
        m_bLoggedIn = true;
    }
    return 0;
}

bool PumpSleepingUntil(const std::function<bool()>& done, int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        // The condition is asked once more at the deadline, so one met in the last moment still
        // counts.
        if (Clock::now() >= end) return done();
        platform::ProcessPendingEvents(5);
    }
    return true;
}
