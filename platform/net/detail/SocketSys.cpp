/*
 * Wraps the POSIX IPv4 socket calls behind plain integers and own enums, so that callers need none
 * of the system headers. Most calls return zero or a useful count or descriptor on success and a
 * negative errno on failure; address parsing and name lookup have their own conventions. Sockets
 * are made non-blocking, so -EAGAIN and -EINPROGRESS are ordinary answers that the caller has to
 * expect. Endpoints hold address and port in network order throughout.
 */
#include "platform/net/detail/SocketSys.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::detail {
namespace {

// errno must be read straight after the failing call, before another one can overwrite it.
int Result(int r) { return r < 0 ? -errno : r; }

// Copies port and address without swapping bytes, so the endpoint must already be in network
// order.
sockaddr_in ToSockaddr(const Ipv4Endpoint& ep) {
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = ep.port;
    sa.sin_addr.s_addr = ep.addr;
    return sa;
}

void FromSockaddr(const sockaddr_in& sa, Ipv4Endpoint* ep) {
    if (!ep) return;
    ep->addr = sa.sin_addr.s_addr;
    ep->port = sa.sin_port;
}

// Translates the known bits one by one and drops others. MSG_DONTWAIT keeps a single call from
// blocking even on a descriptor left in blocking mode.
int ToMsgFlags(int flags) {
    int f = MSG_NOSIGNAL | MSG_DONTWAIT;  // a closed peer must not raise SIGPIPE
    if (flags & kSysMsgOob) f |= MSG_OOB;
    if (flags & kSysMsgPeek) f |= MSG_PEEK;
    if (flags & kSysMsgDontRoute) f |= MSG_DONTROUTE;
    return f;
}

// NoDelay is the one option that replaces the SOL_SOCKET level set first. A value outside the enum
// gives false, which the callers turn into -ENOPROTOOPT.
bool OptionName(SockOption opt, int* level, int* name) {
    *level = SOL_SOCKET;
    switch (opt) {
    case SockOption::ReuseAddr: *name = SO_REUSEADDR; return true;
    case SockOption::Broadcast: *name = SO_BROADCAST; return true;
    case SockOption::KeepAlive: *name = SO_KEEPALIVE; return true;
    case SockOption::DontRoute: *name = SO_DONTROUTE; return true;
    case SockOption::OobInline: *name = SO_OOBINLINE; return true;
    case SockOption::RcvBuf: *name = SO_RCVBUF; return true;
    case SockOption::SndBuf: *name = SO_SNDBUF; return true;
    case SockOption::Linger: *name = SO_LINGER; return true;
    case SockOption::Error: *name = SO_ERROR; return true;
    case SockOption::Type: *name = SO_TYPE; return true;
    case SockOption::AcceptConn: *name = SO_ACCEPTCONN; return true;
    case SockOption::NoDelay: *level = IPPROTO_TCP; *name = TCP_NODELAY; return true;
    }
    return false;
}

}  // namespace

int SysOpen(bool stream) {
    // Setting both flags at creation leaves no moment in which another thread's fork and exec
    // could inherit the descriptor.
    int fd = ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -errno;
    if (stream) {
        // Windows lets a listener bind over connections of its port still in TIME_WAIT.
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    return fd;
}

int SysClose(int fd) { return Result(::close(fd)); }

// Reads the current flags first, since F_SETFL replaces them all and would otherwise clear the
// others.
int SysMakeNonBlocking(int fd) {
    int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0) return -errno;
    return Result(::fcntl(fd, F_SETFL, fl | O_NONBLOCK));
}

int SysBind(int fd, const Ipv4Endpoint& ep) {
    sockaddr_in sa = ToSockaddr(ep);
    return Result(::bind(fd, (const sockaddr*)&sa, sizeof sa));
}

int SysListen(int fd, int backlog) { return Result(::listen(fd, backlog)); }

int SysAccept(int fd, Ipv4Endpoint* peer) {
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is
    // asked for again.
    int nfd = ::accept4(fd, (sockaddr*)&sa, &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (nfd < 0) return -errno;
    FromSockaddr(sa, peer);
    return nfd;
}

// On a non-blocking stream socket -EINPROGRESS is the usual answer and means the connect is under
// way, not that it failed.
int SysConnect(int fd, const Ipv4Endpoint& ep) {
    sockaddr_in sa = ToSockaddr(ep);
    return Result(::connect(fd, (const sockaddr*)&sa, sizeof sa));
}

// Without an address the socket must be connected. The count returned can be smaller than len, and
// the caller has to send the rest.
int SysSend(int fd, const void* buf, size_t len, int flags, const Ipv4Endpoint* to) {
    ssize_t n;
    if (to) {
        sockaddr_in sa = ToSockaddr(*to);
        n = ::sendto(fd, buf, len, ToMsgFlags(flags), (const sockaddr*)&sa, sizeof sa);
    } else {
        n = ::send(fd, buf, len, ToMsgFlags(flags));
    }
    return n < 0 ? -errno : (int)n;
}

int SysReceive(int fd, void* buf, size_t len, int flags, bool datagram, Ipv4Endpoint* from) {
    sockaddr_in sa {};
    socklen_t salen = sizeof sa;
    // With MSG_TRUNC a datagram reports its full length: 1500 bytes arriving in a 512-byte buffer
    // return 1500 with 512 stored, so a result above len means the tail is lost. On a TCP socket
    // the flag would discard data instead, hence the condition.
    int f = ToMsgFlags(flags) | (datagram ? MSG_TRUNC : 0);
    ssize_t n = ::recvfrom(fd, buf, len, f, from ? (sockaddr*)&sa : nullptr, from ? &salen : nullptr);
    if (n < 0) return -errno;
    // sa starts zeroed, so from becomes a zero address and port when the kernel supplies none.
    if (from) FromSockaddr(sa, from);
    return (int)n;
}

int SysShutdown(int fd, int how) {
    int h = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return Result(::shutdown(fd, h));
}

int SysLocalName(int fd, Ipv4Endpoint* ep) {
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    if (::getsockname(fd, (sockaddr*)&sa, &len) < 0) return -errno;
    FromSockaddr(sa, ep);
    return 0;
}

int SysPeerName(int fd, Ipv4Endpoint* ep) {
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    if (::getpeername(fd, (sockaddr*)&sa, &len) < 0) return -errno;
    FromSockaddr(sa, ep);
    return 0;
}

int SysReadableBytes(int fd) {
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) < 0) return -errno;
    return n;
}

// value2 counts only for Linger, where value switches it on and value2 is the time in seconds.
int SysSetOption(int fd, SockOption opt, int value, int value2) {
    int level, name;
    if (!OptionName(opt, &level, &name)) return -ENOPROTOOPT;
    if (opt == SockOption::Linger) {
        linger l { value, value2 };
        return Result(::setsockopt(fd, level, name, &l, sizeof l));
    }
    return Result(::setsockopt(fd, level, name, &value, sizeof value));
}

// value must point to an int; value2 may be null and is written only for Linger.
int SysGetOption(int fd, SockOption opt, int* value, int* value2) {
    int level, name;
    if (!OptionName(opt, &level, &name)) return -ENOPROTOOPT;
    if (opt == SockOption::Linger) {
        linger l {};
        socklen_t len = sizeof l;
        if (::getsockopt(fd, level, name, &l, &len) < 0) return -errno;
        *value = l.l_onoff;
        if (value2) *value2 = l.l_linger;
        return 0;
    }
    int v = 0;
    socklen_t len = sizeof v;
    if (::getsockopt(fd, level, name, &v, &len) < 0) return -errno;
    // Reports the type as 1 for stream and 2 for datagram, the numbers WinSock.h uses, whatever
    // the platform's own constants are.
    if (opt == SockOption::Type) v = v == SOCK_STREAM ? 1 : v == SOCK_DGRAM ? 2 : v;
    *value = v;
    return 0;
}

uint32_t SysParseAddress(const char* text) {
    if (!text) return INADDR_NONE;
    return ::inet_addr(text);
}

// Blocks until the resolver answers and takes the first IPv4 address of the list. Failure is a
// plain -1, not an errno, and leaves addr unwritten.
int SysResolve(const char* host, uint32_t* addr) {
    if (!host || !*host) return -1;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return -1;
    *addr = ((const sockaddr_in*)list->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(list);
    return 0;
}

bool SysWouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// Picks the errors that tell of the remote end or the route, as opposed to local misuse such as
// EBADF. Like SysWouldBlock it takes a positive errno.
bool SysConnectFailsLater(int err) {
    return err == ECONNREFUSED || err == ETIMEDOUT || err == EHOSTUNREACH || err == ENETUNREACH;
}

}  // namespace platform::detail
