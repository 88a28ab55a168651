#pragma once
// The POSIX side of the sockets. It sits in a translation unit of its own because the WinSock
// shapes (platform/net/WinSock.h) reuse names that the POSIX headers define with other values.
// Every call returns its result (>= 0) or -errno; addresses and ports stay in network order.
#include <cstddef>
#include <cstdint>

namespace platform::detail {

struct Ipv4Endpoint {
    uint32_t addr { 0 };  // network order
    uint16_t port { 0 };  // network order
};

enum class SockOption {
    ReuseAddr, Broadcast, KeepAlive, DontRoute, OobInline, RcvBuf, SndBuf,
    Linger,      // value: on/off, value2: seconds
    Error,       // read only: the pending error as an errno value
    Type,        // read only: 1 stream, 2 datagram
    AcceptConn,  // read only
    NoDelay,     // TCP
};

// Flags of SysSend/SysReceive, with the values WinSock gives them.
enum : int { kSysMsgOob = 1, kSysMsgPeek = 2, kSysMsgDontRoute = 4 };

int SysOpen(bool stream);  // non-blocking, close-on-exec
int SysClose(int fd);
int SysMakeNonBlocking(int fd);
int SysBind(int fd, const Ipv4Endpoint& ep);
int SysListen(int fd, int backlog);
int SysAccept(int fd, Ipv4Endpoint* peer);  // the new descriptor, non-blocking
int SysConnect(int fd, const Ipv4Endpoint& ep);
int SysSend(int fd, const void* buf, size_t len, int flags, const Ipv4Endpoint* to);
// A datagram socket returns the datagram's full length even when it did not fit in len.
int SysReceive(int fd, void* buf, size_t len, int flags, bool datagram, Ipv4Endpoint* from);
int SysShutdown(int fd, int how);  // 0 receives, 1 sends, 2 both
int SysLocalName(int fd, Ipv4Endpoint* ep);
int SysPeerName(int fd, Ipv4Endpoint* ep);
int SysReadableBytes(int fd);
int SysSetOption(int fd, SockOption opt, int value, int value2 = 0);
int SysGetOption(int fd, SockOption opt, int* value, int* value2 = nullptr);

uint32_t SysParseAddress(const char* text);  // 0xffffffff when not an address
int SysResolve(const char* host, uint32_t* addr);  // 0, or -1 when the name does not resolve

// errno values and their WinSock codes.
bool SysWouldBlock(int err);
bool SysConnectFailsLater(int err);  // WinSock reports these through the connect event
int WsaErrorFromErrno(int err);

}  // namespace platform::detail
