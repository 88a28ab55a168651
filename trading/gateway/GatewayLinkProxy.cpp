// The gateway link's proxy negotiation: SOCKS4 (SOCKS4a for a host name), SOCKS5 with the
// user and password of RFC 1929 when a user is configured, HTTP CONNECT 1.0 without
// authentication. Its bytes go unframed; a reply is collected until it is whole, and bytes
// behind it already belong to the gateway's framed stream.
#include <cstring>
#include <string_view>

#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "trading/gateway/GatewayLink.h"

namespace {

constexpr std::string_view kHttpEstablished = "HTTP/1.0 200 Connection established";

}  // namespace

std::vector<BYTE> CGatewayLink::FirstProxyRequest() const {
    switch (m_nProxyKind) {
    case 1: return Socks4Request(m_strProxyTargetHost, m_nProxyTargetPort);
    case 2: return Socks5Greeting(m_bSocks5WithUser);
    case 3: {
        CString text;
        text.Format("CONNECT %s:%d HTTP/1.0\r\nHost:%s\r\n\r\n", m_strProxyTargetHost.c_str(), (int)m_nProxyTargetPort,
                    m_strProxyTargetHost.c_str());
        return std::vector<BYTE>(text.c_str(), text.c_str() + text.GetLength());
    }
    default: return {};
    }
}

bool CGatewayLink::SendRaw(const std::vector<BYTE>& bytes) {
    return m_pSocket && m_pSocket->Send(bytes.data(), (int)bytes.size()) == (int)bytes.size();
}

void CGatewayLink::OnProxyReply() {
    bool bEnded = CollectProxyReply(*m_pSocket, m_ProxyReply, kProxyReplySize);
    for (;;) {
        size_t nReply = 0;
        ProxyStep step = JudgeProxyReply(nReply);
        if (step == ProxyStep::kMore && !bEnded && m_ProxyReply.size() < (size_t)kProxyReplySize) return;
        if (step != ProxyStep::kDone) return ProxyFailed("refused, or no whole reply");
        BYTE method = m_ProxyReply[1];
        std::vector<BYTE> rest(m_ProxyReply.begin() + (ptrdiff_t)nReply, m_ProxyReply.end());
        m_ProxyReply.clear();
        std::vector<BYTE> next;
        // A method that was not offered failed the reply: 0 is none, 2 user and password.
        if (m_nProxyKind == 2 && m_nSocks5Step == 1 && method == 2) {
            next = Socks5UserRequest(g_ProxyUser, g_ProxyPassword);
            m_nSocks5Step = 2;
            if (next.empty()) return ProxyFailed("a user or password longer than SOCKS5 carries");
        } else if (m_nProxyKind == 2 && m_nSocks5Step < 3) {
            next = Socks5ConnectRequest(m_strProxyTargetHost, m_nProxyTargetPort);
            m_nSocks5Step = 3;
            if (next.empty()) return ProxyFailed("a name longer than SOCKS5 carries");
        }
        if (next.empty()) {
            std::weak_ptr<char> life = m_pAlive;
            OnConnected();
            if (!life.expired() && m_pSocket && !rest.empty() && TakeBytes(rest.data(), (int)rest.size()) &&
                m_nState == kClosed && m_pSocket) {
                OnClose();
            }
            return;
        }
        if (!SendRaw(next)) return ProxyFailed("the request could not be sent");
        m_ProxyReply = std::move(rest);
        if (m_ProxyReply.empty()) return;
    }
}

ProxyStep CGatewayLink::JudgeProxyReply(size_t& nReplyLength) const {
    switch (m_nProxyKind) {
    case 1: return JudgeSocks4Reply(m_ProxyReply, nReplyLength);
    case 2: return JudgeSocks5Reply(m_nSocks5Step, m_bSocks5WithUser != 0, m_ProxyReply, nReplyLength);
    case 3: {
        std::string_view text((const char*)m_ProxyReply.data(), m_ProxyReply.size());
        size_t end = text.find("\r\n\r\n");
        if (end == std::string_view::npos) return ProxyStep::kMore;
        nReplyLength = end + 4;
        // The request was HTTP/1.0: only its own success line opens the tunnel.
        return text.substr(0, end).find(kHttpEstablished) != std::string_view::npos ? ProxyStep::kDone
                                                                                     : ProxyStep::kFail;
    }
    default: return ProxyStep::kFail;
    }
}

// No notification: the bar's timer tries again after a minute.
void CGatewayLink::ProxyFailed(const char* pszWhy) {
    WriteLogLine(CString("Gateway proxy negotiation failed: ") + pszWhy);
    CloseSocket();
}
