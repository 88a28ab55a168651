// The proxy negotiation of a connection: SOCKS4 (SOCKS4a for host names), SOCKS5 with optional
// user name and password, HTTP CONNECT 1.0 and 1.1 with Basic authorisation. Its bytes go on
// the socket unframed; once the tunnel stands the connection logs in as a direct one does.
#include <cstring>
#include <string_view>

#include "link/Base64.h"
#include "link/VMConnection.h"
#include "link/VMSocket.h"

namespace {

void AppendText(std::vector<BYTE>& out, const char* psz) {
    out.insert(out.end(), (const BYTE*)psz, (const BYTE*)psz + std::strlen(psz));
}

}  // namespace

int VMConnection::ConnectViaProxy(const char* pszHost, UINT nPort, const char* pszUser, const char* pszPassword,
                                  int nLoginType, const char* pszProxyHost, UINT nProxyPort, int nProxyKind,
                                  const char* pszProxyUser, const char* pszProxyPassword) {
    m_strUser = pszUser;
    m_strPassword = pszPassword;
    m_nLoginType = nLoginType;
    m_nProxyKind = nProxyKind;
    m_nStationPort = (WORD)nPort;
    m_nProxyPort = (WORD)nProxyPort;
    m_strProxyUser = pszProxyUser;
    m_strProxyPassword = pszProxyPassword;
    m_nStage = 0;
    if (!CreateSocket()) return 0;
    if (9 + m_strUser.GetLength() + m_strPassword.GetLength() > kMaxLoginLength) return 0;
    // Names that do not fit the block are refused: a cut name would reach another host.
    if (!pszHost || std::strlen(pszHost) >= (size_t)kHostSize) return 0;
    if (!pszProxyHost || std::strlen(pszProxyHost) >= (size_t)kHostSize) return 0;
    std::strcpy(m_szStationHost, pszHost);
    std::strcpy(m_szProxyHost, pszProxyHost);
    if (!BuildFirstRequest()) return 0;
    return StartConnect(m_szProxyHost, m_nProxyPort);
}

// Built before connecting, so that a request the proxy cannot be sent is refused at once.
bool VMConnection::BuildFirstRequest() {
    std::vector<BYTE>& req = m_FirstRequest;
    req.clear();
    m_bWithCredentials = m_strProxyUser.IsEmpty() ? 0 : 1;
    switch (m_nProxyKind) {
    case kProxySocks4:
        req = Socks4Request(m_szStationHost, m_nStationPort);
        m_bWithCredentials = 0;
        break;
    case kProxySocks5:
        req = Socks5Greeting(m_bWithCredentials);
        // RFC 1929 carries each of them behind a length byte.
        if (m_bWithCredentials && (m_strProxyUser.GetLength() > 255 || m_strProxyPassword.GetLength() > 255)) {
            return false;
        }
        break;
    case kProxyHttp10: {
        CString text;
        text.Format("CONNECT %s:%d HTTP/1.0\r\nHost:%s\r\n\r\n", m_szStationHost, (int)m_nStationPort,
                    m_szStationHost);
        AppendText(req, text);
        m_bWithCredentials = 0;
        break;
    }
    case kProxyHttp11: {
        CString text;
        text.Format("CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n", m_szStationHost, (int)m_nStationPort,
                    m_szStationHost, (int)m_nStationPort);
        if (m_bWithCredentials) {
            CString credentials = m_strProxyUser + ":" + m_strProxyPassword;
            CString encoded = CBase64().Encode(credentials.c_str(), credentials.GetLength());
            text += "Authorization: Basic " + encoded + "\r\n";
            text += "Proxy-Authorization: Basic " + encoded + "\r\n\r\n";
        } else {
            text += "\r\n";
        }
        AppendText(req, text);
        break;
    }
    default:
        return false;  // no such proxy kind: no request to send
    }
    return req.size() < (size_t)kRequestSize;
}

bool VMConnection::SendProxyBytes(const std::vector<BYTE>& bytes) {
    return m_pSocket && m_pSocket->Send(bytes.data(), (int)bytes.size()) == (int)bytes.size();
}

void VMConnection::SendFirstRequest() {
    m_nState = kProxy;
    m_ProxyReply.clear();
    if (!SendProxyBytes(m_FirstRequest)) {
        CloseLocally();
        return;
    }
    m_nStage += 1;
}

// Reply step: the reply of the current stage is collected over as many reads as it takes and
// judged only once it is complete (or plainly wrong); bytes behind it are kept for the next stage
// or, once the tunnel stands, for the frame reader.
void VMConnection::OnProxyReply() {
    std::weak_ptr<char> life = m_pAlive;
    bool bEnded = CollectProxyReply(*m_pSocket, m_ProxyReply, kProxyReplySize);
    for (;;) {
        size_t nReply = 0;
        ProxyStep step = JudgeProxyReply(nReply);
        if (step == ProxyStep::kMore && !bEnded && m_ProxyReply.size() < (size_t)kProxyReplySize) return;
        if (step != ProxyStep::kDone) {
            CloseLocally();  // refused, garbage, too long, or closed before the reply was complete
            return;
        }
        BYTE method = m_ProxyReply.size() > 1 ? m_ProxyReply[1] : 0;
        std::vector<BYTE> rest(m_ProxyReply.begin() + (ptrdiff_t)nReply, m_ProxyReply.end());
        m_ProxyReply.clear();
        std::vector<BYTE> next;
        if (m_nProxyKind == kProxySocks5 && m_nStage == 1) {
            next = method == 0 ? Socks5ConnectRequest(m_szStationHost, m_nStationPort)
                               : Socks5UserRequest(m_strProxyUser, m_strProxyPassword);
            m_nStage += method == 0 ? 2 : 1;
        } else if (m_nProxyKind == kProxySocks5 && m_nStage == 2) {
            next = Socks5ConnectRequest(m_szStationHost, m_nStationPort);
            m_nStage += 1;
        }
        if (next.empty()) {
            SendLogin();  // the tunnel stands
            if (life.expired() || rest.empty() || m_nState != kLoginSent) return;
            WalkReceived(rest.data(), (int)rest.size());
            return;
        }
        if (!SendProxyBytes(next)) {
            CloseLocally();
            return;
        }
        m_ProxyReply = std::move(rest);
        if (m_ProxyReply.empty()) return;
    }
}

ProxyStep VMConnection::JudgeProxyReply(size_t& nReplyLength) const {
    switch (m_nProxyKind) {
    case kProxySocks4: return JudgeSocks4Reply(m_ProxyReply, nReplyLength);
    case kProxySocks5: return JudgeSocks5Reply(m_nStage, m_bWithCredentials != 0, m_ProxyReply, nReplyLength);
    case kProxyHttp10:
    case kProxyHttp11: return JudgeHttpReply(nReplyLength);
    default: return ProxyStep::kFail;
    }
}

// The tunnel stands only on a success status; a 407 or any other status fails the connect, so
// neither the login nor its password goes to the proxy. The reply ends with its blank line.
ProxyStep VMConnection::JudgeHttpReply(size_t& nReplyLength) const {
    std::string_view r((const char*)m_ProxyReply.data(), m_ProxyReply.size());
    std::string_view version("HTTP/");
    if (r.substr(0, version.size()) != version.substr(0, std::min(r.size(), version.size()))) {
        return ProxyStep::kFail;
    }
    size_t eol = r.find("\r\n");
    if (eol == std::string_view::npos) return ProxyStep::kMore;
    std::string_view line = r.substr(0, eol);
    if (m_nProxyKind == kProxyHttp10) {
        if (line.substr(0, 35) != "HTTP/1.0 200 Connection established") return ProxyStep::kFail;
    } else {
        size_t sp = line.find(' ');
        if (sp == std::string_view::npos || line.size() < sp + 4) return ProxyStep::kFail;
        std::string_view code = line.substr(sp + 1, 3);
        bool bDigits = code[1] >= '0' && code[1] <= '9' && code[2] >= '0' && code[2] <= '9';
        if (code[0] != '2' || !bDigits || (line.size() > sp + 4 && line[sp + 4] != ' ')) return ProxyStep::kFail;
    }
    size_t end = r.find("\r\n\r\n", eol);
    if (end == std::string_view::npos) return ProxyStep::kMore;
    nReplyLength = end + 4;
    return ProxyStep::kDone;
}
