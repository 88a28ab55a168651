#pragma once
// What a TCP link says to a proxy and takes from it: the SOCKS4 (SOCKS4a for a host name) and
// SOCKS5 (RFC 1928, with the user and password of RFC 1929) messages and replies, and a reply
// collected over as many reads as it takes. The station link and the own trade gateway's link
// speak the same bytes; each keeps its own order of steps and its HTTP rules.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/net/AsyncSocket.h"

// A reply as far as it has come: not whole yet, refused or malformed, or whole and granted.
enum class ProxyStep { kMore, kFail, kDone };

// Reads what the socket holds into the reply, up to nCap bytes in all; true when the peer ended
// the stream (or it failed) rather than having no more for now.
inline bool CollectProxyReply(CAsyncSocket& socket, std::vector<BYTE>& reply, size_t nCap) {
    BYTE buf[2048];
    while (reply.size() < nCap) {
        int n = socket.Receive(buf, (int)std::min(sizeof buf, nCap - reply.size()));
        if (n > 0) {
            reply.insert(reply.end(), buf, buf + n);
            continue;
        }
        return n == 0 || CAsyncSocket::GetLastError() != WSAEWOULDBLOCK;
    }
    return false;
}

namespace socks_detail {

inline void AppendText(std::vector<BYTE>& out, const char* psz) {
    out.insert(out.end(), (const BYTE*)psz, (const BYTE*)psz + std::strlen(psz));
}

inline void AppendPort(std::vector<BYTE>& out, WORD nPort) {
    out.push_back(HIBYTE(nPort));  // network order
    out.push_back(LOBYTE(nPort));
}

}  // namespace socks_detail

// CONNECT with an empty user id: a dotted address as its four bytes, a name behind the address
// 0.0.0.1 so that the proxy resolves it (SOCKS4a).
inline std::vector<BYTE> Socks4Request(const char* pszHost, WORD nPort) {
    std::vector<BYTE> req { 4, 1 };
    socks_detail::AppendPort(req, nPort);
    BYTE addr[4];
    if (platform::ParseDottedQuad(pszHost, addr)) {
        req.insert(req.end(), addr, addr + 4);
        req.push_back(0);
    } else {
        req.insert(req.end(), { 0, 0, 0, 1, 0 });
        socks_detail::AppendText(req, pszHost);
        req.push_back(0);
    }
    return req;
}

// The methods offered: user and password first when there is a user, and none.
inline std::vector<BYTE> Socks5Greeting(bool bWithUser) {
    return bWithUser ? std::vector<BYTE> { 5, 2, 2, 0 } : std::vector<BYTE> { 5, 1, 0 };
}

// CONNECT to a dotted address or a name; empty for a name longer than its length byte.
inline std::vector<BYTE> Socks5ConnectRequest(const char* pszHost, WORD nPort) {
    std::vector<BYTE> req { 5, 1, 0 };
    BYTE addr[4];
    if (platform::ParseDottedQuad(pszHost, addr)) {
        req.push_back(1);
        req.insert(req.end(), addr, addr + 4);
    } else {
        size_t n = std::strlen(pszHost);
        if (n > 255) return {};
        req.push_back(3);
        req.push_back((BYTE)n);
        socks_detail::AppendText(req, pszHost);
    }
    socks_detail::AppendPort(req, nPort);
    return req;
}

// RFC 1929: version 1, the user and the password each behind its length byte; empty when
// either is longer than 255 bytes.
inline std::vector<BYTE> Socks5UserRequest(const char* pszUser, const char* pszPassword) {
    size_t nUser = std::strlen(pszUser), nPassword = std::strlen(pszPassword);
    if (nUser > 255 || nPassword > 255) return {};
    std::vector<BYTE> req { 1, (BYTE)nUser };
    socks_detail::AppendText(req, pszUser);
    req.push_back((BYTE)nPassword);
    socks_detail::AppendText(req, pszPassword);
    return req;
}

// 0, 90 (granted), port and address: 8 bytes.
inline ProxyStep JudgeSocks4Reply(const std::vector<BYTE>& r, size_t& nReplyLength) {
    size_t have = r.size();
    if ((have >= 1 && r[0] != 0) || (have >= 2 && r[1] != 0x5A)) return ProxyStep::kFail;
    if (have < 8) return ProxyStep::kMore;
    nReplyLength = 8;
    return ProxyStep::kDone;
}

// The reply to step 1 (the greeting: version 5 and a method that was offered), step 2 (user and
// password: status 0) or step 3 (the CONNECT: 5, 0, reserved, address type, bound address, port).
inline ProxyStep JudgeSocks5Reply(int nStep, bool bWithUser, const std::vector<BYTE>& r, size_t& nReplyLength) {
    size_t have = r.size();
    if (nStep == 1) {
        if (have >= 1 && r[0] != 5) return ProxyStep::kFail;
        if (have < 2) return ProxyStep::kMore;
        if (r[1] != 0 && !(r[1] == 2 && bWithUser)) return ProxyStep::kFail;
        nReplyLength = 2;
        return ProxyStep::kDone;
    }
    if (nStep == 2) {
        if (have < 2) return ProxyStep::kMore;
        nReplyLength = 2;
        return r[1] == 0 ? ProxyStep::kDone : ProxyStep::kFail;
    }
    if ((have >= 1 && r[0] != 5) || (have >= 2 && r[1] != 0)) return ProxyStep::kFail;
    if (have < 5) return ProxyStep::kMore;
    switch (r[3]) {
    case 1: nReplyLength = 10; break;
    case 3: nReplyLength = 7 + (size_t)r[4]; break;
    case 4: nReplyLength = 22; break;
    default: return ProxyStep::kFail;
    }
    return have < nReplyLength ? ProxyStep::kMore : ProxyStep::kDone;
}
