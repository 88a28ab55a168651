/*
 * Gives WinSock-style calls a POSIX footing: address parsing and lookup go to the Sys functions of
 * SocketSys, and errors are kept in the thread's last-error value. This side sees only the Windows
 * constants, so WsaErrorFromErrno is where errno values turn into WSA codes. Start-up and cleanup
 * hold no state and always succeed.
 */
#include "platform/net/WinSock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/net/detail/SocketSys.h"

ULONG inet_addr(const char* cp) { return platform::detail::SysParseAddress(cp); }

namespace platform {

bool ParseDottedQuad(const char* text, BYTE out[4]) {
    if (!text) return false;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.') return false;
        int value = 0, digits = 0;
        // Reading up to four digits lets "1234" be refused as too long while value stays at 9999
        // or less and cannot overflow.
        while (*p >= '0' && *p <= '9' && digits < 4) {
            value = value * 10 + (*p++ - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        out[part] = (BYTE)value;
    }
    return *p == '\0';
}

}  // namespace platform

char* inet_ntoa(IN_ADDR in) {
    thread_local char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", in.S_un.S_un_b.s_b1, in.S_un.S_un_b.s_b2,
                  in.S_un.S_un_b.s_b3, in.S_un.S_un_b.s_b4);
    return text;
}

// The address is already in network order and is stored as it comes. On failure out stays
// untouched; a null or empty host fails too.
BOOL ResolveHostName(const char* host, IN_ADDR* out) {
    uint32_t addr = 0;
    if (platform::detail::SysResolve(host, &addr) != 0) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return FALSE;
    }
    if (out) out->s_addr = addr;
    return TRUE;
}

int WSAStartup(WORD versionRequested, WSADATA* data) {
    if (data) {
        std::memset(data, 0, sizeof *data);
        data->wVersion = versionRequested;
        data->wHighVersion = MAKEWORD(2, 2);
        std::strcpy(data->szDescription, "POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
        data->iMaxSockets = 0xFFFF;
        data->iMaxUdpDg = 0xFFFF;
    }
    return 0;
}

int WSACleanup() { return 0; }

BOOL AfxSocketInit(WSADATA* data) {
    WSADATA local;
    return WSAStartup(MAKEWORD(1, 1), data ? data : &local) == 0;
}

int WSAGetLastError() { return (int)GetLastError(); }

void WSASetLastError(int error) { SetLastError((DWORD)error); }

namespace platform::detail {

// Expects a positive errno, so the negative result of a Sys function has to be negated first.
// Codes without a counterpart become WSASYSCALLFAILURE.
int WsaErrorFromErrno(int err) {
    switch (err) {
    case 0: return 0;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names share one value, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    case EINPROGRESS: return WSAEWOULDBLOCK;  // a non-blocking connect under way
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETOOMANYREFS: return WSAETOOMANYREFS;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSASYSCALLFAILURE;
    }
}

}  // namespace platform::detail
