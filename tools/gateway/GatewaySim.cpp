/*
 * Plays the gateway's end of the link. An accept event on the listener makes a session, and the
 * session's socket events cut the incoming bytes into frames. The first frame has to parse as a
 * hello. Later frames are opened if they start with FF FF, logged, and passed to the server, which
 * picks a handler by the message's first two bytes. Output queues in the session's buffer and
 * leaves as the socket takes it. Closed sessions stay in the server's list, so a session's id
 * remains its index there.
 */
#include "tools/gateway/GatewaySim.h"

#include <algorithm>
#include <cstring>

#include "platform/net/AsyncSocket.h"
#include "platform/wm/Wnd.h"
#include "trading/gateway/GatewayEnvelope.h"
#include "trading/gateway/GatewayPackets.h"

// Turns the accept event into a call on the server. The server owns the listener, so the raw
// pointer back stays valid for the listener's life.
class CGatewaySimListener : public CAsyncSocket {
public:
    explicit CGatewaySimListener(CGatewaySimServer* pServer) : m_pServer(pServer) {}

protected:
    void OnAccept(int) override { m_pServer->OnAccept(); }

private:
    CGatewaySimServer* m_pServer;
};

// Passes socket events to the session that owns it. The session may destroy this socket during the
// call (CloseNow), so the overrides touch no member afterwards.
class CGatewaySimSocket : public CAsyncSocket {
public:
    explicit CGatewaySimSocket(CGatewaySimSession* pSession) : m_pSession(pSession) {}

protected:
    void OnReceive(int) override { m_pSession->OnReceive(); }
    void OnSend(int) override { m_pSession->OnSend(); }
    void OnClose(int) override { m_pSession->OnPeerClose(); }

private:
    CGatewaySimSession* m_pSession;
};

namespace {

// True for an empty string too, so callers that need digits test for emptiness themselves. Lower
// case fails.
bool IsUpperHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// The servers by their alive timer: a thread timer carries only its id.
std::map<UINT_PTR, CGatewaySimServer*>& AliveTimers() {
    static std::map<UINT_PTR, CGatewaySimServer*> timers;
    return timers;
}

void OnAliveTimer(HWND, UINT, UINT_PTR nId, DWORD) {
    // A tick whose id was already taken out of the map finds no server and does nothing.
    auto it = AliveTimers().find(nId);
    if (it != AliveTimers().end()) it->second->SendAliveBytes();
}

}  // namespace

// Walks the payload with one offset, and each step starts where the last one ended. On false,
// hello may already hold the fields read so far.
bool ParseGatewayHello(const std::vector<BYTE>& p, GatewayHello& hello) {
    size_t at = 0;
    // Reads a little-endian u16 length and that many bytes, checking the size before each read.
    // The bytes 03 00 41 42 43 give "ABC" and move the offset by 5.
    auto text = [&](std::string& out) {
        if (at + 2 > p.size()) return false;
        size_t n = p[at] | p[at + 1] << 8;
        at += 2;
        if (at + n > p.size()) return false;
        out.assign((const char*)p.data() + at, n);
        at += n;
        return true;
    };
    if (p.empty() || p[0] != 10) return false;
    at = 1;
    if (!text(hello.strText1) || !text(hello.strText2)) return false;
    static const BYTE kFixed[6] = { 27, 0, 0, 0, 1, 0 };
    if (at + 6 > p.size() || std::memcmp(p.data() + at, kFixed, 6) != 0) return false;
    at += 6;
    // The rest: the address in hex or nothing, a blank, the hardware address or a blank, NUL.
    if (p.back() != 0) return false;
    std::string tail((const char*)p.data() + at, p.size() - at - 1);
    size_t blank = tail.find(' ');
    // The blank sits at 0 when the address was left out and at 8 after eight hex digits. A tail
    // without a blank gives npos and fails here as well.
    if (blank != 0 && blank != 8) return false;
    hello.strIpHex = tail.substr(0, blank);
    hello.strMac = tail.substr(blank + 1);
    if (!IsUpperHex(hello.strIpHex)) return false;
    // A failed hardware lookup is accepted only together with a missing address. Otherwise both
    // must be there, the hardware address in whole bytes, hence the even digit count.
    if (hello.strMac == " ") return hello.strIpHex.empty();
    return !hello.strIpHex.empty() && !hello.strMac.empty() && hello.strMac.size() % 2 == 0 && IsUpperHex(hello.strMac);
}

CGatewaySimSession::CGatewaySimSession(CGatewaySimServer* pServer, int nId)
    : m_pServer(pServer), m_nId(nId), m_pSocket(std::make_unique<CGatewaySimSocket>(this)) {
    // Drawn once, so every envelope this session sends is made under the same code.
    MakeRandomDigits8(m_szSessionCode);
}

// Defined here because the header only declares the socket class, and unique_ptr needs the
// complete type to delete it.
CGatewaySimSession::~CGatewaySimSession() = default;

// Call it only while IsOpen() is true, since CloseNow leaves no socket to refer to.
CGatewaySimSocket& CGatewaySimSession::Socket() { return *m_pSocket; }

void CGatewaySimSession::SendFrame(const std::vector<BYTE>& payload) {
    std::vector<BYTE> frame(kFrameHeaderSize + payload.size());
    WriteFrameHeader(frame.data(), (DWORD)payload.size());
    std::copy(payload.begin(), payload.end(), frame.begin() + kFrameHeaderSize);
    SendRaw(frame);
}

void CGatewaySimSession::SendEnciphered(const std::vector<BYTE>& body) {
    std::vector<BYTE> envelope = MakeGatewayEnvelope(body.data(), (int)body.size(), m_szSessionCode, m_pServer->Key());
    // An empty envelope means none could be made, and nothing is sent.
    if (!envelope.empty()) SendFrame(envelope);
}

void CGatewaySimSession::SendRaw(const std::vector<BYTE>& bytes) {
    if (!m_pSocket) return;
    // New bytes go behind those still waiting, so the order on the wire holds when the socket is
    // full.
    m_Out.insert(m_Out.end(), bytes.begin(), bytes.end());
    Flush();
}

void CGatewaySimSession::Flush() {
    while (m_pSocket && !m_Out.empty()) {
        int n = m_pSocket->Send(m_Out.data(), (int)m_Out.size());
        if (n <= 0) return;  // the next writable notification goes on
        // Send may take only a part: of 100 bytes it takes 60, and the next round offers the other
        // 40.
        m_Out.erase(m_Out.begin(), m_Out.begin() + n);
    }
}

// Every way of ending a session comes through here. The null test makes a second call do nothing,
// so kClose is logged once, and bytes not yet sent are dropped.
void CGatewaySimSession::CloseNow() {
    if (!m_pSocket) return;
    m_pSocket->Close();
    m_pSocket.reset();
    m_Out.clear();
    m_pServer->AddLog(GatewaySimLogEntry::kClose, m_nId);
}

void CGatewaySimSession::OnSend() { Flush(); }

void CGatewaySimSession::OnPeerClose() { CloseNow(); }

// Takes up to 4096 bytes for each notification. A frame may be spread over several, so the parsing
// state lives in members.
void CGatewaySimSession::OnReceive() {
    if (!m_pSocket) return;
    BYTE buf[4096];
    int n = m_pSocket->Receive(buf, (int)sizeof buf);
    // Handling a frame can close the session, so the socket is tested each round and the remaining
    // bytes are then ignored.
    for (int i = 0; i < n && m_pSocket;) {
        if (!m_bInPayload) {
            DWORD nLength = 0;
            if (m_HeaderReader.Take(buf[i++], nLength) != CFrameHeaderReader::kHeader) continue;
            // Checked before any payload is stored. A length of exactly kMaxPayload still passes.
            if (nLength > CGatewaySimServer::kMaxPayload) return CloseNow();
            m_bInPayload = true;
            m_nPayloadTotal = nLength;
            m_Payload.clear();
        } else {
            // Takes no more than this frame lacks: with 6 of 10 bytes present and 100 in the
            // buffer it takes 4, and the rest starts the next header.
            DWORD nTake = std::min<DWORD>((DWORD)(n - i), m_nPayloadTotal - (DWORD)m_Payload.size());
            m_Payload.insert(m_Payload.end(), buf + i, buf + i + nTake);
            i += (int)nTake;
        }
        // Tested after both branches, so a frame of length 0 is complete as soon as its header is.
        if (m_bInPayload && m_Payload.size() == m_nPayloadTotal) {
            m_bInPayload = false;
            std::vector<BYTE> payload = std::move(m_Payload);
            m_Payload.clear();
            OnFrame(payload);
        }
    }
}

void CGatewaySimSession::OnFrame(std::vector<BYTE>& payload) {
    if (!m_bGreeted) {
        if (!ParseGatewayHello(payload, m_Hello)) {
            m_pServer->AddLog(GatewaySimLogEntry::kBadHello, m_nId, payload);
            return CloseNow();
        }
        // Set before the log entry and onGreeted, so their callbacks already see a greeted
        // session.
        m_bGreeted = true;
        m_pServer->AddLog(GatewaySimLogEntry::kHello, m_nId, payload);
        if (m_pServer->onGreeted) m_pServer->onGreeted(*this);
        return;
    }
    if (payload.size() >= 2 && payload[0] == 0xFF && payload[1] == 0xFF) {
        std::vector<BYTE> body;
        if (!OpenGatewayEnvelope(payload.data(), (int)payload.size(), body, m_pServer->Key())) {
            m_pServer->AddLog(GatewaySimLogEntry::kBadEnvelope, m_nId, payload);
            // What it cannot open it answers with its configuration error (status 17): a client
            // whose key is not the gateway's learns why its login gets no answer.
            std::vector<BYTE> status(GW_STATUS_BODY);
            GwPut<WORD>(status.data(), 0, (WORD)(GW_CLASS_STATUS << 8 | 17));
            GwPut<DWORD>(status.data(), 2, (DWORD)status.size());
            SendFrame(status);
            return;
        }
        m_pServer->AddLog(GatewaySimLogEntry::kEnvelope, m_nId, body);
        m_pServer->OnMessage(*this, body, true);
        return;
    }
    m_pServer->AddLog(GatewaySimLogEntry::kFrame, m_nId, payload);
    m_pServer->OnMessage(*this, payload, false);
}

CGatewaySimServer::CGatewaySimServer(GatewaySimConfig config) : m_Config(config) {}

// Stop closes the open sessions, so onLogEntry can still be called with kClose entries during
// destruction.
CGatewaySimServer::~CGatewaySimServer() { Stop(); }

const char* CGatewaySimServer::Key() const { return m_strKey.empty() ? g_GatewayKey : m_strKey.c_str(); }

bool CGatewaySimServer::Start(UINT nPort) {
    m_pListener = std::make_unique<CGatewaySimListener>(this);
    if (!m_pListener->Create(nPort, SOCK_STREAM, FD_ACCEPT, "127.0.0.1") || !m_pListener->Listen()) {
        m_pListener.reset();
        return false;
    }
    CString address;
    // Asks for the port really bound, which differs from nPort when that was 0.
    m_pListener->GetSockName(address, m_nPort);
    if (m_Config.nAliveMs > 0) {
        m_nAliveTimer = ::SetTimer(nullptr, 0, (UINT)m_Config.nAliveMs, OnAliveTimer);
        if (m_nAliveTimer) AliveTimers()[m_nAliveTimer] = this;
    }
    return true;
}

// Sessions and log are kept, so they can still be read afterwards.
void CGatewaySimServer::Stop() {
    if (m_nAliveTimer) {
        ::KillTimer(nullptr, m_nAliveTimer);
        AliveTimers().erase(m_nAliveTimer);
        m_nAliveTimer = 0;
    }
    m_pListener.reset();
    DropLinks();
}

void CGatewaySimServer::DropLinks() {
    for (auto& s : m_Sessions) s->CloseNow();
}

void CGatewaySimServer::OnAccept() {
    // The id is the index the session will get. If Accept fails the session is discarded and the
    // next one takes the same id.
    auto session = std::make_unique<CGatewaySimSession>(this, (int)m_Sessions.size());
    if (!m_pListener->Accept(session->Socket())) return;
    session->Socket().AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
    // Logged before the session joins the list, so a callback cannot find it with Session(id) yet.
    AddLog(GatewaySimLogEntry::kConnect, session->Id());
    m_Sessions.push_back(std::move(session));
}

void CGatewaySimServer::AddLog(GatewaySimLogEntry::Kind kind, int nSession, std::vector<BYTE> data) {
    m_Log.push_back(GatewaySimLogEntry { kind, nSession, std::move(data) });
    // The reference points into m_Log and the next entry may move it, so a callback must copy what
    // it wants to keep.
    if (onLogEntry) onLogEntry(m_Log.back());
}

// A message of a type with a handler goes to it; an envelope without one comes back in an
// envelope of this side's own.
void CGatewaySimServer::OnMessage(CGatewaySimSession& session, const std::vector<BYTE>& message, bool bEnciphered) {
    if (m_Config.bSilent) return;
    if (message.size() >= 2) {
        // The type is little-endian: the bytes 34 12 look up 0x1234.
        auto it = m_Handlers.find((WORD)(message[0] | message[1] << 8));
        if (it != m_Handlers.end()) return it->second(session, message, bEnciphered);
    }
    if (bEnciphered) session.SendEnciphered(message);
}

void CGatewaySimServer::SendAliveBytes() {
    if (m_Config.bSilent) return;
    for (auto& s : m_Sessions) {
        // Queued behind whole frames by way of SendRaw, so it cannot land inside one that
        // SendFrame is still sending.
        if (s->IsOpen() && s->IsGreeted()) s->SendRaw({ kAliveByte });
    }
}

CGatewaySimSession* CGatewaySimServer::Session(int nIndex) const {
    return nIndex >= 0 && nIndex < (int)m_Sessions.size() ? m_Sessions[(size_t)nIndex].get() : nullptr;
}

CGatewaySimSession* CGatewaySimServer::LastSession() const {
    return m_Sessions.empty() ? nullptr : m_Sessions.back().get();
}

int CGatewaySimServer::OpenSessions() const {
    return (int)std::count_if(m_Sessions.begin(), m_Sessions.end(), [](const auto& s) { return s->IsOpen(); });
}

int CGatewaySimServer::Count(GatewaySimLogEntry::Kind kind) const {
    return (int)std::count_if(m_Log.begin(), m_Log.end(), [&](const GatewaySimLogEntry& e) { return e.kind == kind; });
}

std::vector<std::vector<BYTE>> CGatewaySimServer::Of(GatewaySimLogEntry::Kind kind) const {
    std::vector<std::vector<BYTE>> out;
    for (const GatewaySimLogEntry& e : m_Log) {
        if (e.kind == kind) out.push_back(e.data);
    }
    return out;
}
