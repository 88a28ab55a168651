/*
 * Plays the proxy side of a tunnel negotiation so that tests can see how a client behaves. The
 * listener accepts each connection into a session, which gathers client bytes in m_In, cuts them
 * into whole messages and reports each to the proxy before acting on it. Unless it is closed
 * early, a session ends as a tunnel, where bytes pass between the client and upstream sockets, or
 * as refused, where further client bytes are only recorded. Socket events and timers drive it all
 * once Start has succeeded.
 */
#include "tests/link/TestProxy.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "link/Base64.h"
#include "platform/net/AsyncSocket.h"
#include "tools/station/StationServer.h"

// A socket that hands its events to callbacks and keeps what it could not send yet.
class CProxySocket : public CAsyncSocket {
public:
    std::function<void()> onReceive;
    std::function<void()> onClose;
    std::function<void(int)> onConnect;

    void Write(const BYTE* p, int n) {
        m_Pending.insert(m_Pending.end(), p, p + n);
        Flush();
    }

protected:
    void OnReceive(int) override {
        if (onReceive) onReceive();
    }
    void OnSend(int) override { Flush(); }
    void OnConnect(int nErrorCode) override {
        if (onConnect) onConnect(nErrorCode);
    }
    void OnClose(int) override {
        if (onClose) onClose();
    }

private:
    // Send may take fewer bytes than offered, so only the first n are dropped: if it takes 4096 of
    // 5000, 904 stay at the front and later writes queue behind them. Without a socket handle the
    // bytes stay queued.
    void Flush() {
        while (!m_Pending.empty() && m_hSocket != INVALID_SOCKET) {
            int n = Send(m_Pending.data(), (int)m_Pending.size());
            if (n <= 0) return;  // the next writable event goes on
            m_Pending.erase(m_Pending.begin(), m_Pending.begin() + n);
        }
    }

    std::vector<BYTE> m_Pending;
};

class CTestProxyListener : public CAsyncSocket {
public:
    explicit CTestProxyListener(CTestProxy* pProxy) : m_pProxy(pProxy) {}

protected:
    void OnAccept(int) override { m_pProxy->OnAccept(); }

private:
    CTestProxy* m_pProxy;
};

// One client of the proxy: the negotiation, then the relay to the station.
class CTestProxySession {
public:
    // The callbacks capture this, so a session must stay at one address. The proxy holds it by
    // unique_ptr, which keeps it in place when m_Sessions grows.
    CTestProxySession(CTestProxy* pProxy, const TestProxyConfig& config)
        : m_pProxy(pProxy), m_Config(config) {
        m_Client.onReceive = [this] { OnClientData(); };
        m_Client.onClose = [this] { CloseAll(); };
        m_Upstream.onReceive = [this] { OnUpstreamData(); };
        m_Upstream.onClose = [this] { CloseAll(); };
        m_Upstream.onConnect = [this](int err) { OnUpstreamConnected(err); };
    }

    CAsyncSocket& Client() { return m_Client; }

private:
    // The first three stages parse messages; kConnecting holds input back in m_In; nothing leaves
    // kTunnel or kRefused again.
    enum Stage { kRequest, kSocks5Auth, kSocks5Connect, kConnecting, kTunnel, kRefused };

    void OnClientData() {
        BYTE buf[4096];
        int n = m_Client.Receive(buf, (int)sizeof buf);
        if (n <= 0) return;
        if (m_nStage == kTunnel) {
            m_Upstream.Write(buf, n);
            return;
        }
        if (m_nStage == kRefused) {
            m_pProxy->AddAfterRefusal(buf, n);
            return;
        }
        // One read can bring half a message or several. The loop stops as soon as the stage leaves
        // the negotiation, and bytes behind the last message are kept for the tunnel or the
        // refusal record.
        m_In.insert(m_In.end(), buf, buf + n);
        while (m_nStage != kConnecting && m_nStage != kTunnel && m_nStage != kRefused && Parse()) {
        }
    }

    void OnUpstreamData() {
        BYTE buf[4096];
        int n = m_Upstream.Receive(buf, (int)sizeof buf);
        if (n > 0) m_Client.Write(buf, n);
    }

    // Takes one complete negotiation message from m_In; false when it is not all there yet.
    bool Parse() {
        size_t n = MessageLength();
        if (n == 0 || n > m_In.size()) return false;
        std::vector<BYTE> msg(m_In.begin(), m_In.begin() + (ptrdiff_t)n);
        m_In.erase(m_In.begin(), m_In.begin() + (ptrdiff_t)n);
        m_pProxy->AddRequest(msg);
        bool first = m_nMessages++ == 0;
        if (first && m_Config.closeOnRequest) {
            CloseAll();
            return false;
        }
        if (first && !m_Config.reply.empty()) {
            Final(m_Config.reply);
            if (m_Config.closeAfterReply) CloseAfterAnswer();
            return false;
        }
        Handle(msg);
        return true;
    }

    // Bytes of the message at the head of m_In; 0 while that cannot be told yet.
    size_t MessageLength() const {
        const std::vector<BYTE>& b = m_In;
        if (m_Config.kind == 1) {
            if (b.size() < 9) return 0;
            auto nul = std::find(b.begin() + 8, b.end(), 0);
            if (nul == b.end()) return 0;
            size_t n = (size_t)(nul - b.begin()) + 1;
            if (b[4] == 0 && b[5] == 0 && b[6] == 0 && b[7] != 0) {  // SOCKS4a: a name follows
                auto nul2 = std::find(b.begin() + (ptrdiff_t)n, b.end(), 0);
                if (nul2 == b.end()) return 0;
                n = (size_t)(nul2 - b.begin()) + 1;
            }
            return n;
        }
        if (m_Config.kind == 2) {
            if (m_nStage == kRequest) return b.size() < 2 ? 0 : 2 + (size_t)b[1];
            if (m_nStage == kSocks5Auth) {
                // The password length sits at index 2 + b[1], so that byte must have arrived
                // before it is read. A 4 byte user and a 3 byte password put it at index 6 and
                // make 10 bytes.
                if (b.size() < 2 || b.size() < 3 + (size_t)b[1]) return 0;
                return 3 + (size_t)b[1] + b[2 + (size_t)b[1]];
            }
            if (b.size() < 5) return 0;
            // Four header bytes, the address, two port bytes. IPv4 makes 10; a name adds its
            // length byte, so localhost makes 7 + 9 = 16. This may exceed what has arrived, which
            // Parse checks.
            return b[3] == 1 ? 10 : b[3] == 3 ? 7 + (size_t)b[4] : 22;
        }
        std::string_view s((const char*)b.data(), b.size());
        size_t end = s.find("\r\n\r\n");
        return end == std::string_view::npos ? 0 : end + 4;
    }

    void Handle(const std::vector<BYTE>& msg) {
        switch (m_Config.kind) {
        case 1: {
            if (m_Config.refuse) return Final({ 0, 91, 0, 0, 0, 0, 0, 0 });
            UINT port = (UINT)(msg[2] << 8 | msg[3]);
            if (msg[4] == 0 && msg[5] == 0 && msg[6] == 0 && msg[7] != 0) {
                // Steps over the user id and its NUL. MessageLength has already found both
                // terminators, so strlen and the name stay inside msg.
                const char* name = (const char*)msg.data() + 8 + std::strlen((const char*)msg.data() + 8) + 1;
                return Connect(name, port);
            }
            CString host;
            host.Format("%d.%d.%d.%d", msg[4], msg[5], msg[6], msg[7]);
            return Connect(host, port);
        }
        case 2:
            if (m_nStage == kRequest) {
                // At -1, method 2 is picked only if a user is configured and the client offered
                // it: the greeting 5, 2, 0, 2 then gets 5, 2. A configured method is sent whether
                // offered or not.
                bool offered2 = std::find(msg.begin() + 2, msg.end(), 2) != msg.end();
                int method = m_Config.socks5Method;
                if (method < 0) method = !m_Config.user.empty() && offered2 ? 2 : 0;
                BYTE reply[2] = { 5, (BYTE)method };
                if (method == 0xFF) return Final({ 5, 0xFF });
                Answer(reply, 2);
                m_nStage = method == 2 ? kSocks5Auth : kSocks5Connect;
                return;
            }
            if (m_nStage == kSocks5Auth) {
                std::string user((const char*)&msg[2], msg[1]);
                std::string password((const char*)&msg[3 + msg[1]], msg[2 + msg[1]]);
                if (user != m_Config.user || password != m_Config.password) return Final({ 1, 1 });
                BYTE ok[2] = { 1, 0 };
                Answer(ok, 2);
                m_nStage = kSocks5Connect;
                return;
            }
            if (m_Config.refuse) return Final({ 5, 2, 0, 1, 0, 0, 0, 0, 0, 0 });
            {
                UINT port = (UINT)(msg[msg.size() - 2] << 8 | msg[msg.size() - 1]);
                if (msg[3] == 3) return Connect(CString((const char*)&msg[5], msg[4]), port);
                CString host;
                host.Format("%d.%d.%d.%d", msg[4], msg[5], msg[6], msg[7]);
                return Connect(host, port);
            }
        default: {
            std::string text((const char*)msg.data(), msg.size());
            if (m_Config.refuse) return Final(Bytes("HTTP/1.1 403 Forbidden\r\n\r\n"));
            if (!m_Config.user.empty()) {
                std::string credentials = m_Config.user + ":" + m_Config.password;
                // The header line is matched as plain text, so case, spacing and the closing CRLF
                // count. A 407 is final: a second request on this connection is recorded as sent
                // after the refusal.
                CString expected = CString("Proxy-Authorization: Basic ") +
                                   CBase64().Encode(credentials.data(), (int)credentials.size()) + "\r\n";
                if (text.find(expected.str()) == std::string::npos) {
                    return Final(Bytes("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                       "Proxy-Authenticate: Basic realm=\"test\"\r\n\r\n"));
                }
            }
            // In "CONNECT localhost:8080 HTTP/1.1" these are 7, 17 and 22, which gives "localhost"
            // and "8080". A separator that is not found carries npos through the later searches to
            // the 400.
            size_t sp = text.find(' ');
            size_t colon = text.find(':', sp);
            size_t sp2 = text.find(' ', colon);
            if (text.compare(0, 8, "CONNECT ") != 0 || colon == std::string::npos || sp2 == std::string::npos) {
                return Final(Bytes("HTTP/1.1 400 Bad Request\r\n\r\n"));
            }
            CString host(text.substr(sp + 1, colon - sp - 1));
            UINT port = (UINT)std::stoul(text.substr(colon + 1, sp2 - colon - 1));
            return Connect(host, port);
        }
        }
    }

    static std::vector<BYTE> Bytes(const char* psz) { return std::vector<BYTE>(psz, psz + std::strlen(psz)); }

    // Loopback only: a name other than "localhost" is not looked up.
    void Connect(const CString& host, UINT port) {
        // Set before the attempt, because an immediate failure calls OnUpstreamConnected from here
        // and the kRefused it sets must not be overwritten.
        m_nStage = kConnecting;
        if (host != "localhost" && host != "127.0.0.1") {
            OnUpstreamConnected(WSAEHOSTUNREACH);
            return;
        }
        // WSAEWOULDBLOCK only means that the connect is under way; its outcome comes later through
        // onConnect.
        if (!m_Upstream.Create(0, SOCK_STREAM, LIRANO_FD_ALL) ||
            (!m_Upstream.Connect(host, port) && CAsyncSocket::GetLastError() != WSAEWOULDBLOCK)) {
            OnUpstreamConnected(WSAECONNREFUSED);
        }
    }

    void OnUpstreamConnected(int err) {
        if (err != 0) {
            std::vector<BYTE> refusal = m_Config.kind == 1   ? std::vector<BYTE> { 0, 91, 0, 0, 0, 0, 0, 0 }
                                        : m_Config.kind == 2 ? std::vector<BYTE> { 5, 5, 0, 1, 0, 0, 0, 0, 0, 0 }
                                                             : Bytes("HTTP/1.1 502 Bad Gateway\r\n\r\n");
            return Final(refusal);
        }
        std::vector<BYTE> ok;
        switch (m_Config.kind) {
        case 1: ok = { 0, 90, 0, 0, 0, 0, 0, 0 }; break;
        case 2: ok = { 5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90 }; break;
        case 3: ok = Bytes("HTTP/1.0 200 Connection established\r\nProxy-agent: test\r\n\r\n"); break;
        default: ok = Bytes("HTTP/1.1 200 Connection established\r\n\r\n"); break;
        }
        m_nStage = kTunnel;
        m_pProxy->AddTunnel();
        Answer(ok.data(), (int)ok.size());
        // Bytes the client sent behind its request belong to the station. They go out here, before
        // later reads, which bypass m_In from now on.
        if (!m_In.empty()) {
            m_Upstream.Write(m_In.data(), (int)m_In.size());
            m_In.clear();
        }
    }

    // An answer that opens no tunnel: whatever the client sends later is recorded.
    void Final(const std::vector<BYTE>& bytes) {
        m_nStage = kRefused;
        Answer(bytes.data(), (int)bytes.size());
        if (!m_In.empty()) m_pProxy->AddAfterRefusal(m_In.data(), (int)m_In.size());
        m_In.clear();
    }

    // Writes at once, or in the configured pieces with a pause between them.
    void Answer(const BYTE* p, int n) {
        if (m_Config.splits.empty()) {
            m_Client.Write(p, n);
            return;
        }
        // While a piece waits for its timer, a new answer only joins the queue, so one timer chain
        // runs and the bytes keep their order.
        m_Queued.insert(m_Queued.end(), p, p + n);
        if (!m_bPieceScheduled) WritePiece();
    }

    void WritePiece() {
        m_bPieceScheduled = false;
        if (m_Queued.empty()) return;
        // Splits of 1 and 3 cut an 8 byte answer into 1, 3, 1, 3, and the next answer goes on from
        // there. Sizes below 1 count as 1, so the queue shrinks.
        int size = m_Config.splits[m_nSplit++ % m_Config.splits.size()];
        int n = std::min((int)m_Queued.size(), std::max(size, 1));
        m_Client.Write(m_Queued.data(), n);
        m_Queued.erase(m_Queued.begin(), m_Queued.begin() + n);
        if (m_Queued.empty()) return;
        m_bPieceScheduled = true;
        // The timer can outlast the session; the weak pointer expires with m_pAlive and keeps the
        // callback off a dead this.
        std::weak_ptr<char> life = m_pAlive;
        CStationServer::After(m_Config.splitPauseMs, [this, life] {
            if (!life.expired()) WritePiece();
        });
    }

    void CloseAfterAnswer() {
        std::weak_ptr<char> life = m_pAlive;
        // A piece holds at least one byte, so the queued byte count bounds the pieces left. With 8
        // bytes, splits of 3 and a 15 ms pause, 5 are still queued: the close waits 85 ms, the
        // last piece 30.
        CStationServer::After(m_Config.splits.empty() ? 10 : 10 + m_Config.splitPauseMs * (int)m_Queued.size(),
                              [this, life] {
                                  if (!life.expired()) CloseAll();
                              });
    }

    void CloseAll() {
        m_Client.Close();
        m_Upstream.Close();
    }

    CTestProxy* m_pProxy;
    const TestProxyConfig& m_Config;
    CProxySocket m_Client;
    CProxySocket m_Upstream;
    int m_nStage { kRequest };
    int m_nMessages { 0 };
    std::vector<BYTE> m_In;
    std::vector<BYTE> m_Queued;
    size_t m_nSplit { 0 };
    bool m_bPieceScheduled { false };
    std::shared_ptr<char> m_pAlive { std::make_shared<char>() };
};

CTestProxy::CTestProxy(TestProxyConfig config) : m_Config(std::move(config)) {}

// Defined here because the unique_ptr members need the complete listener and session types, which
// the header only declares.
CTestProxy::~CTestProxy() = default;

bool CTestProxy::Start() {
    m_pListener = std::make_unique<CTestProxyListener>(this);
    // Port 0 lets the system pick a free port, which GetSockName can read only once the socket is
    // bound.
    if (!m_pListener->Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1") || !m_pListener->Listen()) {
        m_pListener.reset();
        return false;
    }
    CString address;
    m_pListener->GetSockName(address, m_nPort);
    return true;
}

void CTestProxy::OnAccept() {
    auto session = std::make_unique<CTestProxySession>(this, m_Config);
    // Accept fills the session's own client socket, so the session must exist first. If it fails,
    // the session is dropped and Accepted() does not count it.
    if (!m_pListener->Accept(session->Client())) return;
    session->Client().AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
    m_Sessions.push_back(std::move(session));
}
