#include "platform/net/AsyncSocket.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/core/EventLoop.h"
#include "platform/core/detail/CurrentThread.h"
#include "platform/net/detail/SocketSys.h"

namespace platform::detail {

enum class SocketMode { Idle, Connecting, Connected, Listening, Failed };

// Watches one descriptor for its CAsyncSocket and turns readiness into the socket's events,
// with WinSock's one-shot re-enabling. A socket that closes lets go of its core and the event
// loop deletes it later, so a handler may delete its own socket while the core is on the stack.
class AsyncSocketCore : public QObject {
public:
    AsyncSocketCore(CAsyncSocket* owner, int fd, bool stream, SocketMode mode);

    const int m_fd;
    const bool m_bStream;
    std::atomic<SocketMode> m_mode;
    std::atomic<LONG> m_lEvents { 0 };
    std::atomic<bool> m_bReadArmed { false };
    std::atomic<bool> m_bWriteArmed { false };
    std::atomic<bool> m_bOobArmed { false };
    std::atomic<bool> m_bAcceptArmed { false };
    std::atomic<bool> m_bSendShut { false };
    bool m_bReuseAddr { false };  // as the program set it: streams always reuse (SysOpen)

    void Select(LONG events);
    // Inside the round of receive handlers on the socket's thread the read notifier is on already
    // and the bytes left bring their event from the round: its end brings the notifiers up to date.
    void ArmRead() {
        m_bReadArmed.store(true, std::memory_order_release);  // another thread's Sync is queued after it
        if (!OnOwnThread() || m_nReceiving == 0) Sync();
    }
    void ArmWrite() { m_bWriteArmed = true; Sync(); }
    void ArmOob() { m_bOobArmed = true; Sync(); }
    void ArmAccept() { m_bAcceptArmed = true; Sync(); }
    void PostConnectFailure(int wsaError);
    // A connect whose OnConnect is still to come, though the connection already stands.
    bool ConnectedUnreported() const {
        Ipv4Endpoint peer;
        return m_bStream && m_mode == SocketMode::Connecting && SysPeerName(m_fd, &peer) == 0;
    }
    void PeerClosed(int wsaError, bool queued);
    // Matches the notifiers to the armed events; from another thread it is queued to ours.
    void Sync();
    void Release(bool closeDescriptor);
    bool OnOwnThread() const { return CurrentQThread() == m_pThread; }

    // A stream reads ahead into its own buffer and serves small receives from it, the way a
    // socket's receive buffer serves them: one system call for many receives.
    int Buffered() const { return m_aheadEnd - m_aheadStart; }
    // Something for a receive without the descriptor: bytes, or the round's read's end or error.
    bool HasAhead() const { return Buffered() > 0 || m_bResultKept; }
    // A plain or peeking receive on the socket's thread: from the buffer, filled by one read
    // when it is empty. False when the call should read the descriptor itself; else true with
    // the read's result in *pResult (a count, 0 at the end, or -errno). With ppInPlace a plain
    // receive's bytes are not copied to buf: *ppInPlace points at them in the buffer.
    bool TakeBuffered(void* buf, int len, int flags, int* pResult, const BYTE** ppInPlace = nullptr);
    // Up to len of the bytes buffered (there are some), left in place.
    int TakeAhead(int len, const BYTE** ppInPlace) {
        const int n = std::min(len, Buffered());
        *ppInPlace = (const BYTE*)m_ahead.get() + m_aheadStart;
        m_aheadStart += n;
        m_nKeep = 0;
        return n;
    }
    // The last bytes handed out in place that the next read keeps in front of its own.
    void Keep(int count) { m_nKeep = std::clamp(count, 0, std::min(m_aheadStart, kReadAhead - 1)); }

private:
    void OnReadable();
    void OnWritable();
    void OnException();
    void CheckPeerClosed();
    void FinishConnect(int wsaError);
    void StopWatching(bool closeDescriptor);
    static void Enable(QSocketNotifier& n, bool on) {
        if (n.isEnabled() != on) n.setEnabled(on);
    }

    std::atomic<CAsyncSocket*> m_pOwner;
    QThread* const m_pThread;  // the thread it was made on; it never moves
    bool m_bPeerClosed { false };  // end of stream or reset seen: reads are no longer watched
    QSocketNotifier m_read;
    QSocketNotifier m_write;
    QSocketNotifier m_except;
    static constexpr int kReadAhead = CAsyncSocket::kReadAhead;
    // Room for the bytes kept in place (less than a read-ahead) and a whole read-ahead behind
    // them: a read after a kept frame's head takes as much as any other, and the head moves to
    // the front only when the room behind it runs out.
    static constexpr int kAheadRoom = 3 * kReadAhead;
    static constexpr int kEventsAtOnce = 64;
    // How long a round of receive handlers goes on reading the descriptor itself.
    static constexpr std::chrono::microseconds kRoundTime { 2000 };
    std::unique_ptr<char[]> m_ahead;
    int m_aheadStart { 0 };
    int m_aheadEnd { 0 };
    int m_nKeep { 0 };  // bytes before m_aheadStart that the next read keeps (KeepInPlace)
    // The read event of bytes already buffered comes through the event loop, not the descriptor.
    bool m_bBufferedPosted { false };
    // Receive handlers are being called for the bytes read ahead: their round goes on with the
    // bytes left, and posts their event only when it ends with some left.
    int m_nReceiving { 0 };
    // The end of the stream or an error that the round's own read met, kept for the next receive
    // as if that receive had met it.
    bool m_bResultKept { false };
    int m_nKeptResult { 0 };
    void PostBufferedRead();
    // One read of the socket into the empty read-ahead; what recv() answered.
    int FillAhead();
    // The round's read once the handlers took all the bytes read ahead; false when it found
    // nothing now.
    bool ReadAheadInRound();
};

bool AsyncSocketCore::TakeBuffered(void* buf, int len, int flags, int* pResult, const BYTE** ppInPlace) {
    if (Buffered() == 0 && m_bResultKept) {
        *pResult = m_nKeptResult;
        if (!(flags & MSG_PEEK)) m_bResultKept = false;
        return true;
    }
    if (Buffered() == 0) {
        // A receive as large as a read-ahead reads straight into its buffer, unless it takes the
        // bytes in place: then the read-ahead costs no copy, and the round reads on behind it.
        if ((flags & MSG_PEEK) || (len >= kReadAhead && !ppInPlace)) return false;
        if (!m_ahead) m_ahead.reset(new char[kAheadRoom]);
        const int n = FillAhead();
        if (n <= 0) {
            *pResult = n;
            return true;
        }
    }
    if (ppInPlace && !(flags & MSG_PEEK)) {
        *pResult = TakeAhead(len, ppInPlace);
        return true;
    }
    const int n = std::min(len, Buffered());
    std::memcpy(buf, m_ahead.get() + m_aheadStart, (size_t)n);
    if (!(flags & MSG_PEEK)) m_aheadStart += n;
    *pResult = n;
    return true;
}

int AsyncSocketCore::FillAhead() {
    // Bytes kept in place stay where they are while a whole read fits behind them, else they go
    // to the front; the read comes right behind them.
    const int keep = m_nKeep;
    int at = keep > 0 ? m_aheadStart : 0;
    if (at + kReadAhead > kAheadRoom) {
        std::memmove(m_ahead.get(), m_ahead.get() + at - keep, (size_t)keep);
        m_aheadStart = m_aheadEnd = at = keep;
    }
    const int n = SysReceive(m_fd, m_ahead.get() + at, (size_t)kReadAhead, 0, false, nullptr);
    if (n > 0) {
        m_aheadStart = at;
        m_aheadEnd = at + n;
        m_nKeep = 0;
    }
    return n;
}

bool AsyncSocketCore::ReadAheadInRound() {
    const int n = FillAhead();
    if (n > 0) return true;
    if (n < 0 && (SysWouldBlock(-n) || -n == EINTR)) return false;
    m_bResultKept = true;
    m_nKeptResult = n;
    return true;
}

void AsyncSocketCore::PostBufferedRead() {
    if (m_bBufferedPosted) return;
    m_bBufferedPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bBufferedPosted = false;
            if (m_pOwner.load() && m_mode == SocketMode::Connected && HasAhead()) OnReadable();
        },
        Qt::QueuedConnection);
}

AsyncSocketCore::AsyncSocketCore(CAsyncSocket* owner, int fd, bool stream, SocketMode mode)
    : m_fd(fd), m_bStream(stream), m_mode(mode), m_pOwner(owner), m_pThread(thread()),
      m_read(fd, QSocketNotifier::Read), m_write(fd, QSocketNotifier::Write),
      m_except(fd, QSocketNotifier::Exception) {
    m_read.setEnabled(false);
    m_write.setEnabled(false);
    m_except.setEnabled(false);
    QObject::connect(&m_read, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    QObject::connect(&m_write, &QSocketNotifier::activated, this, [this] { OnWritable(); });
    QObject::connect(&m_except, &QSocketNotifier::activated, this, [this] { OnException(); });
}

void AsyncSocketCore::Select(LONG events) {
    m_lEvents = events;
    m_bReadArmed = true;
    m_bWriteArmed = true;
    m_bOobArmed = true;
    m_bAcceptArmed = true;
    Sync();
}

void AsyncSocketCore::Sync() {
    if (!OnOwnThread()) {
        QMetaObject::invokeMethod(this, [this] { Sync(); }, Qt::QueuedConnection);
        return;
    }
    bool wantRead = false, wantWrite = false, wantExcept = false;
    LONG ev = m_lEvents;
    if (m_pOwner.load()) {
        switch (m_mode.load()) {
        case SocketMode::Listening:
            wantRead = m_bAcceptArmed && (ev & FD_ACCEPT);
            break;
        case SocketMode::Connecting:
            wantWrite = true;  // completion moves the socket on even with FD_CONNECT unselected
            break;
        case SocketMode::Connected:
            if (m_bStream) {
                wantRead = m_bReadArmed && !m_bPeerClosed && (ev & (FD_READ | FD_CLOSE));
                wantExcept = m_bOobArmed && !m_bPeerClosed && (ev & FD_OOB);
            } else {
                wantRead = m_bReadArmed && (ev & FD_READ);
            }
            wantWrite = m_bWriteArmed && (ev & FD_WRITE);
            break;
        case SocketMode::Idle:
        case SocketMode::Failed:
            break;
        }
    }
    if (wantRead && m_bStream && HasAhead() && m_nReceiving == 0) {
        // The descriptor may have nothing more: the buffered bytes bring the event themselves,
        // through the event loop unless the handlers' round in progress takes them. The
        // notifier stays as it is: each switch of a notifier wakes the event loop once more.
        PostBufferedRead();
    }
    Enable(m_read, wantRead);
    Enable(m_write, wantWrite);
    Enable(m_except, wantExcept);
}

void AsyncSocketCore::OnReadable() {
    QPointer<AsyncSocketCore> self(this);
    CAsyncSocket* owner = m_pOwner;
    if (!owner) return;
    LONG ev = m_lEvents;
    if (m_mode == SocketMode::Listening) {
        m_bAcceptArmed = false;
        Sync();
        owner->OnAccept(0);
    } else if (!m_bReadArmed) {
        // A handler that has not read yet runs a nested loop: no second event until it reads.
        Sync();
        return;
    } else if (!m_bStream || (ev & FD_READ)) {
        // The notifier stays on across the handler: its Receive re-arms the event, and only
        // data left unread brings it again. A stream's close shows in the read that returns 0.
        m_bReadArmed.store(false, std::memory_order_relaxed);  // the socket's own thread reads it
        ++m_nReceiving;
        if (ev & FD_READ) owner->OnReceive(0);
        // Bytes already read ahead bring their events at once, a bounded number of them: posting
        // each through the event loop would cost the system calls the buffer saves. Handlers
        // that took all the bytes read ahead get the descriptor's next ones in this round: it
        // reads again itself, as a plain reading loop does, until it finds none or for a bounded
        // time, instead of going through the event loop's poll and dispatch for every read. A
        // stream whose handlers read past the buffer (never filled) is left to them, and a round
        // inside a handler's nested loop leaves it to the outer one, whose handler may still
        // hold bytes.
        const auto start = std::chrono::steady_clock::now();
        for (int more = 0; self && m_bReadArmed && m_bStream && (m_lEvents & FD_READ); ++more) {
            if (!HasAhead()) {
                if (m_aheadEnd == 0 || m_nReceiving > 1 || m_bPeerClosed || !m_pOwner.load()
                    || std::chrono::steady_clock::now() - start > kRoundTime || !ReadAheadInRound()) {
                    break;
                }
                more = 0;
            } else if (more == kEventsAtOnce) {
                break;
            }
            owner = m_pOwner;
            if (!owner) break;
            m_bReadArmed.store(false, std::memory_order_relaxed);
            owner->OnReceive(0);
        }
        if (!self) return;
        --m_nReceiving;
        if (m_pOwner.load() && !m_bReadArmed && m_bStream && !m_bPeerClosed) CheckPeerClosed();
    } else {
        // Only the close is selected: nobody reads, so look for it; data before it waits
        // unwatched for a Receive, as it did for a handler that read nothing.
        m_bReadArmed = false;
        CheckPeerClosed();
    }
    if (self && m_pOwner.load()) Sync();
}

// A handler that read nothing leaves the data for later, but a close or reset that is all
// there is to read is reported now, as WinSock reports it whether or not the data was read.
void AsyncSocketCore::CheckPeerClosed() {
    if (Buffered() > 0) return;  // data before the close is still to be read
    int n = m_nKeptResult;
    if (!m_bResultKept) {
        char probe;
        n = SysReceive(m_fd, &probe, 1, kSysMsgPeek, false, nullptr);
        if (n > 0 || (n < 0 && (SysWouldBlock(-n) || -n == EINTR))) return;
    }
    PeerClosed(n == 0 ? 0 : -n == ECONNRESET ? WSAECONNRESET : WSAECONNABORTED, false);
}

// The end of the stream or a reset, seen once: reads are watched no more and OnClose follows,
// queued when the read that saw it came from inside a handler.
void AsyncSocketCore::PeerClosed(int wsaError, bool queued) {
    if (m_bPeerClosed) return;
    m_bPeerClosed = true;
    Sync();
    if (!(m_lEvents & FD_CLOSE)) return;
    if (queued) {
        QMetaObject::invokeMethod(
            this,
            [this, wsaError] {
                if (CAsyncSocket* owner = m_pOwner) owner->OnClose(wsaError);
            },
            Qt::QueuedConnection);
    } else if (CAsyncSocket* owner = m_pOwner) {
        owner->OnClose(wsaError);
    }
}

void AsyncSocketCore::OnWritable() {
    QPointer<AsyncSocketCore> self(this);
    CAsyncSocket* owner = m_pOwner;
    if (!owner) return;
    if (m_mode == SocketMode::Connecting) {
        int err = 0;
        int r = SysGetOption(m_fd, SockOption::Error, &err);
        FinishConnect(r < 0 ? WsaErrorFromErrno(-r) : WsaErrorFromErrno(err));
        return;
    }
    m_bWriteArmed = false;
    Sync();
    if (m_lEvents & FD_WRITE) owner->OnSend(0);
    if (self && m_pOwner.load()) Sync();
}

void AsyncSocketCore::OnException() {
    QPointer<AsyncSocketCore> self(this);
    CAsyncSocket* owner = m_pOwner;
    if (!owner) return;
    m_bOobArmed = false;
    Sync();
    if (m_lEvents & FD_OOB) owner->OnOutOfBandData(0);
    if (self && m_pOwner.load()) Sync();
}

void AsyncSocketCore::PostConnectFailure(int wsaError) {
    QMetaObject::invokeMethod(this, [this, wsaError] { FinishConnect(wsaError); }, Qt::QueuedConnection);
}

void AsyncSocketCore::FinishConnect(int wsaError) {
    QPointer<AsyncSocketCore> self(this);
    CAsyncSocket* owner = m_pOwner;
    if (!owner || m_mode != SocketMode::Connecting) return;
    if (wsaError == 0) {
        m_mode = SocketMode::Connected;
        m_bReadArmed = true;
        m_bWriteArmed = true;  // WinSock reports the socket writable once it is connected
        m_bOobArmed = true;
    } else {
        m_mode = SocketMode::Failed;
    }
    Sync();
    if (m_lEvents & FD_CONNECT) owner->OnConnect(wsaError);
    if (self && m_pOwner.load()) Sync();
}

void AsyncSocketCore::StopWatching(bool closeDescriptor) {
    // Notifiers go quiet before the descriptor closes: its number may be reused at once.
    m_read.setEnabled(false);
    m_write.setEnabled(false);
    m_except.setEnabled(false);
    if (closeDescriptor) SysClose(m_fd);
}

void AsyncSocketCore::Release(bool closeDescriptor) {
    m_pOwner = nullptr;
    if (OnOwnThread()) {
        StopWatching(closeDescriptor);
        deleteLater();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, closeDescriptor] {
            StopWatching(closeDescriptor);
            deleteLater();
        },
        Qt::QueuedConnection);
}

}  // namespace platform::detail

using platform::detail::AsyncSocketCore;
using platform::detail::Ipv4Endpoint;
using platform::detail::SocketMode;
using platform::detail::SockOption;
using platform::detail::WsaErrorFromErrno;

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)

namespace {

// Sets the calling thread's WinSock error and gives the failure result.
int Fail(int wsaError) {
    WSASetLastError(wsaError);
    return SOCKET_ERROR;
}

BOOL FailFalse(int wsaError) {
    WSASetLastError(wsaError);
    return FALSE;
}

// An address as WinSock's calls take it: dotted, else looked up as a host name.
bool LookUp(LPCTSTR host, ULONG* addr) {
    ULONG a = inet_addr(host);
    if (a == INADDR_NONE) {
        IN_ADDR in {};
        if (!ResolveHostName(host, &in)) return false;
        a = in.s_addr;
    }
    *addr = a;
    return true;
}

bool ReadSockaddr(const SOCKADDR* sa, int len, Ipv4Endpoint* ep, int* wsaError) {
    if (!sa || len < (int)sizeof(SOCKADDR_IN)) {
        *wsaError = WSAEFAULT;
        return false;
    }
    const auto* in = (const SOCKADDR_IN*)sa;
    if (in->sin_family != AF_INET) {
        *wsaError = WSAEAFNOSUPPORT;
        return false;
    }
    ep->addr = in->sin_addr.s_addr;
    ep->port = in->sin_port;
    return true;
}

void WriteSockaddr(const Ipv4Endpoint& ep, SOCKADDR* sa, int* len) {
    SOCKADDR_IN in {};
    in.sin_family = AF_INET;
    in.sin_port = ep.port;
    in.sin_addr.s_addr = ep.addr;
    *(SOCKADDR_IN*)sa = in;
    *len = (int)sizeof(SOCKADDR_IN);
}

CString DottedText(ULONG addr) {
    IN_ADDR in {};
    in.s_addr = addr;
    return CString(inet_ntoa(in));
}

}  // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket() {
    if (m_hSocket != INVALID_SOCKET) CAsyncSocket::Close();
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, LONG lEvent, LPCTSTR lpszSocketAddress) {
    if (!Socket(nSocketType, lEvent)) return FALSE;
    if (Bind(nSocketPort, lpszSocketAddress)) return TRUE;
    int err = WSAGetLastError();
    Close();
    return FailFalse(err);
}

BOOL CAsyncSocket::Socket(int nSocketType, LONG lEvent, int nProtocolType, int nAddressFormat) {
    if (m_hSocket != INVALID_SOCKET) return FailFalse(WSAEINVAL);
    if (nAddressFormat != AF_INET) return FailFalse(WSAEAFNOSUPPORT);
    if (nSocketType != SOCK_STREAM && nSocketType != SOCK_DGRAM) return FailFalse(WSAESOCKTNOSUPPORT);
    bool stream = nSocketType == SOCK_STREAM;
    if (nProtocolType != 0 && nProtocolType != (stream ? IPPROTO_TCP : IPPROTO_UDP)) {
        return FailFalse(WSAEPROTONOSUPPORT);
    }
    int fd = platform::detail::SysOpen(stream);
    if (fd < 0) return FailFalse(WsaErrorFromErrno(-fd));
    return AttachDescriptor(fd, lEvent, false);
}

BOOL CAsyncSocket::Attach(SOCKET hSocket, LONG lEvent) {
    if (m_hSocket != INVALID_SOCKET || hSocket == INVALID_SOCKET) return FailFalse(WSAEINVAL);
    int fd = (int)hSocket;
    int r = platform::detail::SysMakeNonBlocking(fd);
    if (r < 0) return FailFalse(WsaErrorFromErrno(-r));
    return AttachDescriptor(fd, lEvent, false);
}

BOOL CAsyncSocket::AttachDescriptor(int fd, LONG lEvent, bool accepted) {
    platform::EnsureApplication();  // notifiers need the thread's event loop
    int type = 0;
    int r = platform::detail::SysGetOption(fd, SockOption::Type, &type);
    if (r < 0) return FailFalse(WsaErrorFromErrno(-r));
    if (type != SOCK_STREAM && type != SOCK_DGRAM) return FailFalse(WSAENOTSOCK);
    bool stream = type == SOCK_STREAM;
    SocketMode mode = SocketMode::Connected;  // datagram sockets are ready from the start
    if (stream && !accepted) {
        int listening = 0;
        Ipv4Endpoint peer;
        platform::detail::SysGetOption(fd, SockOption::AcceptConn, &listening);
        if (listening) {
            mode = SocketMode::Listening;
        } else if (platform::detail::SysPeerName(fd, &peer) != 0) {
            mode = SocketMode::Idle;
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_coreLock);
        m_pCore = new AsyncSocketCore(this, fd, stream, mode);
        m_hSocket = (SOCKET)fd;
    }
    return AsyncSelect(lEvent);
}

SOCKET CAsyncSocket::Detach() {
    std::lock_guard<std::mutex> guard(m_coreLock);
    SOCKET h = m_hSocket;
    if (m_pCore) m_pCore->Release(false);
    m_pCore = nullptr;
    m_hSocket = INVALID_SOCKET;
    return h;
}

void CAsyncSocket::Close() {
    std::lock_guard<std::mutex> guard(m_coreLock);  // a send on another thread finishes first
    if (m_hSocket == INVALID_SOCKET) return;
    if (m_pCore) {
        m_pCore->Release(true);
    } else {
        platform::detail::SysClose((int)m_hSocket);
    }
    m_pCore = nullptr;
    m_hSocket = INVALID_SOCKET;
}

BOOL CAsyncSocket::Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress) {
    SOCKADDR_IN sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons((USHORT)nSocketPort);
    if (lpszSocketAddress && *lpszSocketAddress) {
        sa.sin_addr.s_addr = inet_addr(lpszSocketAddress);
        if (sa.sin_addr.s_addr == INADDR_NONE) return FailFalse(WSAEINVAL);
    } else {
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    return Bind((const SOCKADDR*)&sa, (int)sizeof sa);
}

BOOL CAsyncSocket::Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    Ipv4Endpoint ep;
    int err = 0;
    if (!ReadSockaddr(lpSockAddr, nSockAddrLen, &ep, &err)) return FailFalse(err);
    int r = platform::detail::SysBind(m_pCore->m_fd, ep);
    return r < 0 ? FailFalse(WsaErrorFromErrno(-r)) : TRUE;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    if (!m_pCore->m_bStream) return FailFalse(WSAEOPNOTSUPP);
    SocketMode mode = m_pCore->m_mode;
    if (mode == SocketMode::Listening) return TRUE;
    if (mode != SocketMode::Idle) return FailFalse(WSAEISCONN);
    int r = platform::detail::SysListen(m_pCore->m_fd, nConnectionBacklog);
    if (r < 0) return FailFalse(WsaErrorFromErrno(-r));
    m_pCore->m_mode = SocketMode::Listening;
    m_pCore->ArmAccept();
    return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    if (rConnectedSocket.m_hSocket != INVALID_SOCKET) return FailFalse(WSAEINVAL);
    if (lpSockAddr && (!lpSockAddrLen || *lpSockAddrLen < (int)sizeof(SOCKADDR_IN))) {
        return FailFalse(WSAEFAULT);
    }
    if (m_pCore->m_mode != SocketMode::Listening) return FailFalse(WSAEINVAL);
    Ipv4Endpoint peer;
    int fd = platform::detail::SysAccept(m_pCore->m_fd, &peer);
    m_pCore->ArmAccept();
    if (fd < 0) return FailFalse(WsaErrorFromErrno(-fd));
    // The accepted socket inherits the listener's events, as WinSock's do.
    if (!rConnectedSocket.AttachDescriptor(fd, m_pCore->m_lEvents, true)) {
        int err = WSAGetLastError();
        platform::detail::SysClose(fd);
        return FailFalse(err);
    }
    if (lpSockAddr) WriteSockaddr(peer, lpSockAddr, lpSockAddrLen);
    return TRUE;
}

BOOL CAsyncSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    if (!lpszHostAddress) return FailFalse(WSAEINVAL);
    ULONG addr = 0;
    if (!LookUp(lpszHostAddress, &addr)) return FALSE;
    return ConnectTo(addr, htons((USHORT)nHostPort));
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    Ipv4Endpoint ep;
    int err = 0;
    if (!ReadSockaddr(lpSockAddr, nSockAddrLen, &ep, &err)) return FailFalse(err);
    return ConnectTo(ep.addr, ep.port);
}

BOOL CAsyncSocket::ConnectTo(ULONG addr, USHORT port) {
    AsyncSocketCore* core = m_pCore;
    if (core->m_bStream) {
        switch (core->m_mode.load()) {
        case SocketMode::Connecting: return FailFalse(WSAEALREADY);
        case SocketMode::Connected: return FailFalse(WSAEISCONN);
        case SocketMode::Listening: return FailFalse(WSAEINVAL);
        case SocketMode::Idle:
        case SocketMode::Failed: break;
        }
    }
    Ipv4Endpoint ep { addr, port };
    int r = platform::detail::SysConnect(core->m_fd, ep);
    if (r == 0) {
        if (core->m_bStream) {
            core->m_mode = SocketMode::Connected;
            core->m_bReadArmed = true;
            core->m_bOobArmed = true;
            core->ArmWrite();
        }
        return TRUE;
    }
    int e = -r;
    if (!core->m_bStream) return FailFalse(WsaErrorFromErrno(e));
    if (e == EINPROGRESS) {
        core->m_mode = SocketMode::Connecting;
        core->Sync();
        return FailFalse(WSAEWOULDBLOCK);
    }
    if (platform::detail::SysConnectFailsLater(e)) {
        // WinSock reports these through OnConnect, never from the call itself.
        core->m_mode = SocketMode::Connecting;
        core->PostConnectFailure(WsaErrorFromErrno(e));
        core->Sync();
        return FailFalse(WSAEWOULDBLOCK);
    }
    return FailFalse(WsaErrorFromErrno(e));
}

BOOL CAsyncSocket::ShutDown(int nHow) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    if (nHow < receives || nHow > both) return FailFalse(WSAEINVAL);
    int r = platform::detail::SysShutdown(m_pCore->m_fd, nHow);
    if (r < 0) return FailFalse(WsaErrorFromErrno(-r));
    if (nHow != receives) m_pCore->m_bSendShut = true;
    return TRUE;
}

namespace {
std::atomic<platform::SendObserver> g_SendObserver { nullptr };
}  // namespace

void platform::SetSendObserver(SendObserver observer) { g_SendObserver.store(observer, std::memory_order_release); }

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    std::lock_guard<std::mutex> guard(m_coreLock);
    return SendLocked(lpBuf, nBufLen, nFlags);
}

int CAsyncSocket::SendLocked(const void* lpBuf, int nBufLen, int nFlags) {
    AsyncSocketCore* core = m_pCore;
    if (!core) return Fail(WSAENOTSOCK);
    if (nBufLen < 0 || (!lpBuf && nBufLen > 0)) return Fail(WSAEFAULT);
    // As on WinSock, a connection that stands takes data before its OnConnect has been handled.
    if (core->m_bStream && core->m_mode != SocketMode::Connected && !core->ConnectedUnreported()) return Fail(WSAENOTCONN);
    if (const platform::SendObserver observe = g_SendObserver.load(std::memory_order_acquire); observe && core->m_bStream)
        observe(lpBuf, nBufLen);
    int n = platform::detail::SysSend(core->m_fd, lpBuf, (size_t)nBufLen, nFlags, nullptr);
    if (n >= 0) {
        if (n < nBufLen) core->ArmWrite();  // the rest waits for OnSend
        return n;
    }
    int e = -n;
    if (platform::detail::SysWouldBlock(e)) {
        core->ArmWrite();
        return Fail(WSAEWOULDBLOCK);
    }
    if (e == EPIPE && core->m_bSendShut) return Fail(WSAESHUTDOWN);
    if (e == EDESTADDRREQ) return Fail(WSAENOTCONN);
    return Fail(WsaErrorFromErrno(e));
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    AsyncSocketCore* core = m_pCore;
    if (!core) return Fail(WSAENOTSOCK);
    if (core->m_bStream && core->m_mode != SocketMode::Connected) return Fail(WSAENOTCONN);
    return ReceiveFromAddress(lpBuf, nBufLen, nullptr, nullptr, nFlags);
}

int CAsyncSocket::ReceiveInPlace(void* lpBuf, int nBufLen, const BYTE** ppData, int nInPlace) {
    *ppData = (const BYTE*)lpBuf;
    AsyncSocketCore* core = m_pCore;
    if (!core) return Fail(WSAENOTSOCK);
    if (core->m_bStream && core->m_mode != SocketMode::Connected) return Fail(WSAENOTCONN);
    // Bytes read ahead on the socket's own thread, as a receive mostly finds them: the general
    // receive's steps would come to the same.
    if (core->m_bStream && nInPlace > 0 && core->OnOwnThread() && core->Buffered() > 0) {
        const int n = core->TakeAhead(nInPlace, ppData);
        core->ArmRead();
        return n;
    }
    return ReceiveFromAddress(lpBuf, nBufLen, nullptr, nullptr, 0, ppData, nInPlace);
}

void CAsyncSocket::KeepInPlace(int nCount) {
    if (m_pCore && m_pCore->m_bStream && m_pCore->OnOwnThread()) m_pCore->Keep(nCount);
}

int CAsyncSocket::BytesReadAhead() const {
    const AsyncSocketCore* core = m_pCore;
    return core && core->m_bStream && core->OnOwnThread() ? core->Buffered() : 0;
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress,
                         int nFlags) {
    ULONG addr = htonl(INADDR_BROADCAST);
    if (lpszHostAddress && !LookUp(lpszHostAddress, &addr)) return SOCKET_ERROR;
    return SendToAddress(lpBuf, nBufLen, addr, htons((USHORT)nHostPort), nFlags);
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen,
                         int nFlags) {
    Ipv4Endpoint ep;
    int err = 0;
    if (!ReadSockaddr(lpSockAddr, nSockAddrLen, &ep, &err)) return Fail(err);
    return SendToAddress(lpBuf, nBufLen, ep.addr, ep.port, nFlags);
}

int CAsyncSocket::SendToAddress(const void* lpBuf, int nBufLen, ULONG addr, USHORT port, int nFlags) {
    std::lock_guard<std::mutex> guard(m_coreLock);
    AsyncSocketCore* core = m_pCore;
    if (!core) return Fail(WSAENOTSOCK);
    if (core->m_bStream) return SendLocked(lpBuf, nBufLen, nFlags);  // a stream ignores the address
    if (nBufLen < 0 || (!lpBuf && nBufLen > 0)) return Fail(WSAEFAULT);
    Ipv4Endpoint to { addr, port };
    int n = platform::detail::SysSend(core->m_fd, lpBuf, (size_t)nBufLen, nFlags, &to);
    if (n >= 0) return n;
    if (platform::detail::SysWouldBlock(-n)) {
        core->ArmWrite();
        return Fail(WSAEWOULDBLOCK);
    }
    return Fail(WsaErrorFromErrno(-n));
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort,
                              int nFlags) {
    if (!m_pCore) return Fail(WSAENOTSOCK);
    ULONG addr = 0;
    USHORT port = 0;
    int n = ReceiveFromAddress(lpBuf, nBufLen, &addr, &port, nFlags);
    if (n != SOCKET_ERROR || WSAGetLastError() == WSAEMSGSIZE) {
        rSocketAddress = DottedText(addr);
        rSocketPort = ntohs(port);
    }
    return n;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen,
                              int nFlags) {
    if (!m_pCore) return Fail(WSAENOTSOCK);
    if (lpSockAddr && (!lpSockAddrLen || *lpSockAddrLen < (int)sizeof(SOCKADDR_IN))) return Fail(WSAEFAULT);
    ULONG addr = 0;
    USHORT port = 0;
    int n = ReceiveFromAddress(lpBuf, nBufLen, &addr, &port, nFlags);
    if (lpSockAddr && (n != SOCKET_ERROR || WSAGetLastError() == WSAEMSGSIZE)) {
        WriteSockaddr(Ipv4Endpoint { addr, port }, lpSockAddr, lpSockAddrLen);
    }
    return n;
}

int CAsyncSocket::ReceiveFromAddress(void* lpBuf, int nBufLen, ULONG* addr, USHORT* port, int nFlags,
                                     const BYTE** ppInPlace, int nInPlace) {
    AsyncSocketCore* core = m_pCore;
    if (nBufLen < 0 || (!lpBuf && nBufLen > 0)) return Fail(WSAEFAULT);
    Ipv4Endpoint from;
    int n = 0;
    const bool ownThread = core->OnOwnThread();
    const bool inPlace = ppInPlace && !(nFlags & MSG_PEEK) && nInPlace > 0;
    const bool buffered = core->m_bStream && !(nFlags & ~MSG_PEEK) && nBufLen > 0 && ownThread
                          && core->TakeBuffered(lpBuf, inPlace ? nInPlace : nBufLen, nFlags, &n, inPlace ? ppInPlace : nullptr);
    if (!buffered) {
        n = platform::detail::SysReceive(core->m_fd, lpBuf, (size_t)nBufLen, nFlags, !core->m_bStream,
                                         addr ? &from : nullptr);
    }
    // Every receive call re-enables its event, whatever it returned.
    if (nFlags & MSG_OOB) {
        core->ArmOob();
    } else {
        core->ArmRead();
    }
    if (addr) *addr = from.addr;
    if (port) *port = from.port;
    if (core->m_bStream && !(nFlags & MSG_OOB) && ownThread) {
        if (n == 0 && nBufLen > 0) core->PeerClosed(0, true);
        if (n < 0 && (-n == ECONNRESET || -n == ECONNABORTED)) core->PeerClosed(-n == ECONNRESET ? WSAECONNRESET : WSAECONNABORTED, true);
    }
    if (n < 0) {
        int e = -n;
        if (!core->m_bStream && e == ECONNREFUSED) return Fail(WSAECONNRESET);  // port unreachable
        return Fail(WsaErrorFromErrno(e));
    }
    if (!core->m_bStream && n > nBufLen) return Fail(WSAEMSGSIZE);
    return n;
}

BOOL CAsyncSocket::AsyncSelect(LONG lEvent) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    m_pCore->Select(lEvent);
    return TRUE;
}

BOOL CAsyncSocket::IOCtl(LONG lCommand, DWORD* lpArgument) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    if (!lpArgument) return FailFalse(WSAEFAULT);
    if (lCommand == FIONBIO) {
        // These sockets report through events, which needs them non-blocking.
        return *lpArgument ? TRUE : FailFalse(WSAEINVAL);
    }
    if (lCommand == FIONREAD) {
        int n = platform::detail::SysReadableBytes(m_pCore->m_fd);
        if (n < 0) return FailFalse(WsaErrorFromErrno(-n));
        *lpArgument = (DWORD)n + (DWORD)(m_pCore->m_bStream ? m_pCore->Buffered() : 0);
        return TRUE;
    }
    return FailFalse(WSAEINVAL);
}

namespace {

bool OptionFor(int level, int name, SockOption* opt) {
    if (level == IPPROTO_TCP) {
        *opt = SockOption::NoDelay;
        return name == TCP_NODELAY;
    }
    switch (name) {
    case SO_REUSEADDR: *opt = SockOption::ReuseAddr; return true;
    case SO_BROADCAST: *opt = SockOption::Broadcast; return true;
    case SO_KEEPALIVE: *opt = SockOption::KeepAlive; return true;
    case SO_DONTROUTE: *opt = SockOption::DontRoute; return true;
    case SO_OOBINLINE: *opt = SockOption::OobInline; return true;
    case SO_RCVBUF: *opt = SockOption::RcvBuf; return true;
    case SO_SNDBUF: *opt = SockOption::SndBuf; return true;
    case SO_LINGER: *opt = SockOption::Linger; return true;
    case SO_ERROR: *opt = SockOption::Error; return true;
    case SO_TYPE: *opt = SockOption::Type; return true;
    case SO_ACCEPTCONN: *opt = SockOption::AcceptConn; return true;
    default: return false;
    }
}

}  // namespace

BOOL CAsyncSocket::SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    if (nLevel != SOL_SOCKET && nLevel != IPPROTO_TCP) return FailFalse(WSAEINVAL);
    SockOption opt;
    if (!OptionFor(nLevel, nOptionName, &opt)) return FailFalse(WSAENOPROTOOPT);
    if (opt == SockOption::Error || opt == SockOption::Type || opt == SockOption::AcceptConn) {
        return FailFalse(WSAENOPROTOOPT);  // read-only
    }
    if (!lpOptionValue || nOptionLen < 4) return FailFalse(WSAEFAULT);
    int value = 0, value2 = 0;
    if (opt == SockOption::Linger) {
        const auto* l = (const LINGER*)lpOptionValue;
        value = l->l_onoff ? 1 : 0;
        value2 = l->l_linger;
    } else {
        value = *(const int*)lpOptionValue;
    }
    if (opt == SockOption::ReuseAddr && m_pCore->m_bStream) {
        m_pCore->m_bReuseAddr = value != 0;  // streams already bind as Windows does
        return TRUE;
    }
    int r = platform::detail::SysSetOption(m_pCore->m_fd, opt, value, value2);
    return r < 0 ? FailFalse(WsaErrorFromErrno(-r)) : TRUE;
}

BOOL CAsyncSocket::GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    if (nLevel != SOL_SOCKET && nLevel != IPPROTO_TCP) return FailFalse(WSAEINVAL);
    SockOption opt;
    if (!OptionFor(nLevel, nOptionName, &opt)) return FailFalse(WSAENOPROTOOPT);
    if (!lpOptionValue || !lpOptionLen || *lpOptionLen < 4) return FailFalse(WSAEFAULT);
    int value = 0, value2 = 0;
    if (opt == SockOption::ReuseAddr && m_pCore->m_bStream) {
        value = m_pCore->m_bReuseAddr ? 1 : 0;
    } else {
        int r = platform::detail::SysGetOption(m_pCore->m_fd, opt, &value, &value2);
        if (r < 0) return FailFalse(WsaErrorFromErrno(-r));
    }
    if (opt == SockOption::Linger) {
        LINGER l { (USHORT)(value ? 1 : 0), (USHORT)value2 };
        *(LINGER*)lpOptionValue = l;
    } else {
        if (opt == SockOption::Error) value = WsaErrorFromErrno(value);
        *(int*)lpOptionValue = value;
    }
    *lpOptionLen = 4;
    return TRUE;
}

BOOL CAsyncSocket::GetPeerName(CString& rPeerAddress, UINT& rPeerPort) {
    SOCKADDR_IN sa {};
    int len = (int)sizeof sa;
    if (!GetPeerName((SOCKADDR*)&sa, &len)) return FALSE;
    rPeerAddress = DottedText(sa.sin_addr.s_addr);
    rPeerPort = ntohs(sa.sin_port);
    return TRUE;
}

BOOL CAsyncSocket::GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    if (!lpSockAddr || !lpSockAddrLen || *lpSockAddrLen < (int)sizeof(SOCKADDR_IN)) return FailFalse(WSAEFAULT);
    Ipv4Endpoint ep;
    int r = platform::detail::SysPeerName(m_pCore->m_fd, &ep);
    if (r < 0) return FailFalse(WsaErrorFromErrno(-r));
    WriteSockaddr(ep, lpSockAddr, lpSockAddrLen);
    return TRUE;
}

BOOL CAsyncSocket::GetSockName(CString& rSocketAddress, UINT& rSocketPort) {
    SOCKADDR_IN sa {};
    int len = (int)sizeof sa;
    if (!GetSockName((SOCKADDR*)&sa, &len)) return FALSE;
    rSocketAddress = DottedText(sa.sin_addr.s_addr);
    rSocketPort = ntohs(sa.sin_port);
    return TRUE;
}

BOOL CAsyncSocket::GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
    if (!m_pCore) return FailFalse(WSAENOTSOCK);
    if (!lpSockAddr || !lpSockAddrLen || *lpSockAddrLen < (int)sizeof(SOCKADDR_IN)) return FailFalse(WSAEFAULT);
    Ipv4Endpoint ep;
    int r = platform::detail::SysLocalName(m_pCore->m_fd, &ep);
    if (r < 0) return FailFalse(WsaErrorFromErrno(-r));
    WriteSockaddr(ep, lpSockAddr, lpSockAddrLen);
    return TRUE;
}

void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
