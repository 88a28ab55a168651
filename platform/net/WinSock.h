#pragma once
// The WinSock shapes the socket code is written with: handles, IPv4 addresses in the Windows
// layout, byte order, the option, flag and event constants with their Windows values, and the
// WinSock error codes. The POSIX socket headers give many of these names other values, so a
// translation unit includes either this header or those, never both; the POSIX side lives in
// platform/net/detail/SocketSys.cpp.
#if defined(_SYS_SOCKET_H) || defined(_NETINET_IN_H) || defined(_ARPA_INET_H) || defined(_NETDB_H) || \
    defined(_SYS_IOCTL_H)
#error "platform/net/WinSock.h cannot share a translation unit with the POSIX socket headers"
#endif

#include <bit>
#include <cstddef>

#include "platform/core/LastError.h"
#include "platform/core/Types.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~(SOCKET)0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK ((ULONG)0x7f000001)
#define INADDR_BROADCAST ((ULONG)0xffffffff)
#define INADDR_NONE ((ULONG)0xffffffff)

// Events of AsyncSelect.
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20

// Flags of send and receive.
#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4

// Options (level SOL_SOCKET unless noted).
#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001  // level IPPROTO_TCP

// IOCtl commands.
#define FIONREAD ((LONG)0x4004667Fu)
#define FIONBIO ((LONG)0x8004667Eu)

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

// WinSock error codes (WSAGetLastError).
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSASYSCALLFAILURE 10107
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// An IPv4 address as four bytes in network order.
struct IN_ADDR {
    union {
        union {
            struct { UCHAR s_b1, s_b2, s_b3, s_b4; } S_un_b;
            struct { USHORT s_w1, s_w2; } S_un_w;
            ULONG S_addr;
        } S_un;
        ULONG s_addr;  // the same four bytes, as Windows names them
    };
};
typedef IN_ADDR* PIN_ADDR;
typedef IN_ADDR* LPIN_ADDR;

struct SOCKADDR {
    USHORT sa_family;
    CHAR sa_data[14];
};
typedef SOCKADDR* PSOCKADDR;
typedef SOCKADDR* LPSOCKADDR;

struct SOCKADDR_IN {
    USHORT sin_family;  // AF_INET
    USHORT sin_port;    // network order
    IN_ADDR sin_addr;   // network order
    CHAR sin_zero[8];
};
typedef SOCKADDR_IN* PSOCKADDR_IN;
typedef SOCKADDR_IN* LPSOCKADDR_IN;

struct LINGER {
    USHORT l_onoff;
    USHORT l_linger;  // seconds
};

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    USHORT iMaxSockets;
    USHORT iMaxUdpDg;
    char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

static_assert(sizeof(IN_ADDR) == 4);
static_assert(sizeof(SOCKADDR) == 16);
static_assert(sizeof(SOCKADDR_IN) == 16);
static_assert(offsetof(SOCKADDR_IN, sin_port) == 2);
static_assert(offsetof(SOCKADDR_IN, sin_addr) == 4);
static_assert(sizeof(LINGER) == 4);

// Byte order: network order is big-endian.
constexpr USHORT htons(USHORT v) {
    return std::endian::native == std::endian::big ? v : __builtin_bswap16(v);
}
constexpr USHORT ntohs(USHORT v) { return htons(v); }
constexpr ULONG htonl(ULONG v) {
    return std::endian::native == std::endian::big ? v : __builtin_bswap32(v);
}
constexpr ULONG ntohl(ULONG v) { return htonl(v); }

// "a.b.c.d" (and the shorter BSD forms) to a network-order address; INADDR_NONE when the text
// is no address.
LIRANO_EXPORT ULONG inet_addr(const char* cp);
// Dotted text of an address, in a buffer of the calling thread valid until its next call.
LIRANO_EXPORT char* inet_ntoa(IN_ADDR in);
// Looks up a dotted address or a host name (IPv4) and waits for the answer, as gethostbyname
// does. FALSE with WSAHOST_NOT_FOUND when the name does not resolve.
LIRANO_EXPORT BOOL ResolveHostName(const char* host, IN_ADDR* out);

namespace platform {

// Exactly four decimal parts of 0..255 ("10.0.0.8"), the form a proxy request tells apart
// from a host name; false for anything else (the shorter BSD forms included).
LIRANO_EXPORT bool ParseDottedQuad(const char* text, BYTE out[4]);

}  // namespace platform

// The socket layer needs no start-up here; these succeed so that start-up code reads as written.
LIRANO_EXPORT int WSAStartup(WORD versionRequested, WSADATA* data);
LIRANO_EXPORT int WSACleanup();
LIRANO_EXPORT BOOL AfxSocketInit(WSADATA* data = nullptr);

LIRANO_EXPORT int WSAGetLastError();
LIRANO_EXPORT void WSASetLastError(int error);
