/*
 * Turns the bytes of one client connection into frames and writes replies back, whole or in small
 * pieces. Received bytes go through Walk, which keeps its place between reads, to OnFrame; the
 * first frame is taken as the login, and later ones go to the server's Dispatch once that login
 * was accepted. Everything sent is appended to m_Out and leaves through Flush, which resumes on a
 * send event or after a pause. A null m_pSocket marks the session closed.
 */
#include "tools/station/StationSession.h"

#include <algorithm>
#include <cstring>

#include "tools/station/StationServer.h"

// The session's stream socket.
class CStationSocket : public CAsyncSocket {
public:
    explicit CStationSocket(CStationSession* pSession) : m_pSession(pSession) {}

protected:
    void OnReceive(int) override { m_pSession->OnReceive(); }
    void OnSend(int) override { m_pSession->OnSend(); }
    void OnClose(int) override { m_pSession->OnPeerClose(); }

private:
    CStationSession* m_pSession;
};

std::vector<BYTE> StationFrameHeader(DWORD nDeclaredLength) {
    std::vector<BYTE> header(kFrameHeaderSize);
    WriteFrameHeader(header.data(), nDeclaredLength);
    return header;
}

std::vector<BYTE> StationFrame(const void* pPayload, int nLength) {
    std::vector<BYTE> frame = StationFrameHeader((DWORD)nLength);
    if (nLength > 0) frame.insert(frame.end(), (const BYTE*)pPayload, (const BYTE*)pPayload + nLength);
    return frame;
}

CStationSession::CStationSession(CStationServer* pServer, int nId)
    : m_pServer(pServer), m_nId(nId), m_pSocket(std::make_unique<CStationSocket>(this)) {}

CStationSession::~CStationSession() = default;

CAsyncSocket& CStationSession::Socket() { return *m_pSocket; }

// ---- receiving -----------------------------------------------------------------------------

void CStationSession::OnReceive() {
    if (!m_pSocket) return;
    BYTE buf[4096];
    int n = m_pSocket->Receive(buf, (int)sizeof buf);
    if (n > 0) Walk(buf, n);
}

void CStationSession::Walk(const BYTE* pBytes, int nCount) {
    // A frame's handler may destroy this session; the weak copy, on the stack, tells so without
    // touching a member.
    std::weak_ptr<char> life = m_pAlive;
    int i = 0;
    while (i < nCount && m_pSocket) {
        if (!m_bInPayload) {
            DWORD nLength = 0;
            CFrameHeaderReader::Step step = m_HeaderReader.Take(pBytes[i++], nLength);
            if (step == CFrameHeaderReader::kAlive) {
                m_pServer->AddLog(StationLogEntry::kAlive, m_nId);
                if (m_pServer->Config().bEchoAlive && !m_pServer->Config().bSilent) SendAlive();
            }
            if (step != CFrameHeaderReader::kHeader) continue;
            if (nLength > kMaxPayload) {
                CloseNow();
                return;
            }
            m_nPayloadTotal = nLength;
            m_Payload.clear();
            m_bInPayload = true;
        } else {
            // With 100 bytes due, 60 held and 50 arriving, this takes 40 and leaves 10 to be read
            // as the next header.
            size_t nTake = std::min((size_t)(nCount - i), (size_t)(m_nPayloadTotal - m_Payload.size()));
            m_Payload.insert(m_Payload.end(), pBytes + i, pBytes + i + nTake);
            i += (int)nTake;
        }
        // Tested after both branches, so a frame of length 0 is complete at its header and does
        // not wait for another byte.
        if (m_bInPayload && m_Payload.size() == m_nPayloadTotal) {
            // The state is set back and the payload moved out before the call, so no half-finished
            // frame is left behind while the handler runs.
            m_bInPayload = false;
            std::vector<BYTE> payload;
            payload.swap(m_Payload);
            OnFrame(payload);
            if (life.expired()) return;
        }
    }
}

void CStationSession::OnFrame(std::vector<BYTE>& payload) {
    if (!m_bLoginSeen) {
        // Set before the login is checked: only the first frame counts as a login, so a refused
        // client can't try again on this connection.
        m_bLoginSeen = true;
        m_pServer->AddLog(StationLogEntry::kLogin, m_nId, payload);
        OnLoginFrame(payload);
        return;
    }
    m_pServer->AddLog(StationLogEntry::kFrame, m_nId, payload);
    if (m_bLoggedIn) m_pServer->Dispatch(*this, payload);
}

void CStationSession::OnLoginFrame(const std::vector<BYTE>& payload) {
    const StationConfig& cfg = m_pServer->Config();
    // type, u16 user length, user, u16 password length, password, i32 client value
    bool bValid = false;
    size_t n = payload.size();
    if (n >= 9) {
        size_t nUser = payload[1] | payload[2] << 8;
        if (3 + nUser + 2 <= n) {
            size_t nPassword = payload[3 + nUser] | payload[4 + nUser] << 8;
            // An exact match, with no bytes to spare: a user of 2 and a password of 3 bytes need 5
            // + 2 + 3 + 4 = 14.
            if (5 + nUser + nPassword + 4 == n) {
                m_Login.nLoginType = payload[0];
                m_Login.strUser = CString((const char*)&payload[3], (int)nUser);
                m_Login.strPassword = CString((const char*)&payload[5 + nUser], (int)nPassword);
                std::memcpy(&m_Login.nClientValue, &payload[5 + nUser + nPassword], 4);
                bValid = true;
            }
        }
    }
    // A malformed login is refused in every mode, even those that would ignore it or close.
    StationConfig::LoginMode mode = bValid ? cfg.loginMode : StationConfig::kRefuse;
    switch (mode) {
    case StationConfig::kIgnore:
        return;
    case StationConfig::kCloseOnLogin:
        CloseNow();
        return;
    case StationConfig::kRefuse: {
        std::vector<BYTE> reply { 1 };
        const CString& text = bValid ? cfg.strRefusal : CString("登录数据错误!");
        reply.insert(reply.end(), text.c_str(), text.c_str() + text.GetLength());
        if (cfg.bRefusalNul) reply.push_back(0);
        SendFrame(reply);
        return;
    }
    case StationConfig::kAccept:
        break;
    }
    std::vector<BYTE> reply(13);
    reply[0] = 0;
    std::memcpy(&reply[1], &cfg.wFlags, 2);
    std::memcpy(&reply[3], &cfg.nServerId, 2);
    std::memcpy(&reply[5], &cfg.nNewestVersion, 4);
    std::memcpy(&reply[9], &cfg.nMinVersion, 4);
    // Cuts the reply short on request: 5 keeps the result, the flags and the server id and drops
    // both versions; the result byte remains even for 0.
    reply.resize((size_t)std::clamp(cfg.nReplyLength, 1, 13));
    m_bLoggedIn = true;
    SendFrame(reply);
    if (!cfg.strLoginMessage.IsEmpty()) SendFrame(StationMessage(cfg.strLoginMessage, cfg.wLoginMessageSeq));
    if (cfg.bCloseAfterLogin) Close();
}

// ---- writing -------------------------------------------------------------------------------

void CStationSession::SendFrame(const void* pPayload, int nLength) {
    std::vector<BYTE> frame = StationFrame(pPayload, nLength);
    SendRaw(frame.data(), (int)frame.size());
}

void CStationSession::SendRaw(const void* pBytes, int nLength) {
    // After Close() nothing more is queued, so the bytes still waiting can run out.
    if (!m_pSocket || m_bCloseWhenFlushed || nLength <= 0) return;
    m_Out.insert(m_Out.end(), (const BYTE*)pBytes, (const BYTE*)pBytes + nLength);
    Flush();
}

void CStationSession::SendAlive() {
    BYTE alive = kAliveByte;
    SendRaw(&alive, 1);
}

void CStationSession::Close() {
    if (!m_pSocket) return;
    // Set first, since Flush closes the session at once when nothing is waiting and no pause runs.
    m_bCloseWhenFlushed = true;
    Flush();
}

void CStationSession::CloseNow() {
    if (!m_pSocket) return;
    m_pSocket->Close();
    // A null socket makes further calls return early, so a close is logged once.
    m_pSocket.reset();
    m_Out.clear();
    m_nOutDone = 0;
    m_pServer->AddLog(StationLogEntry::kClose, m_nId);
}

void CStationSession::OnSend() { Flush(); }

void CStationSession::OnPeerClose() { CloseNow(); }

void CStationSession::Flush() {
    const std::vector<int>& splits = m_pServer->Config().splits;
    while (m_pSocket && !m_bPausing && m_nOutDone < m_Out.size()) {
        size_t nWant = m_Out.size() - m_nOutDone;
        if (!splits.empty()) {
            // Sizes are taken in turn and start over: splits of 3 and 5 send 3, 5, 3, 5. What is
            // left of a piece carries over to the next frame, and a size below 1 counts as 1.
            if (m_nPieceLeft <= 0) {
                m_nPieceLeft = std::max(1, splits[m_nSplitIndex % splits.size()]);
                ++m_nSplitIndex;
            }
            nWant = std::min(nWant, (size_t)m_nPieceLeft);
        }
        int n = m_pSocket->Send(&m_Out[m_nOutDone], (int)nWant);
        if (n <= 0) {
            if (n == SOCKET_ERROR && CAsyncSocket::GetLastError() == WSAEWOULDBLOCK) return;  // OnSend goes on
            CloseNow();
            return;
        }
        m_nOutDone += (size_t)n;
        if (!splits.empty()) {
            m_nPieceLeft -= n;
            if (m_nPieceLeft == 0) {
                // A pause after every piece, so that the next one arrives on its own.
                m_bPausing = true;
                std::weak_ptr<char> life = m_pAlive;
                CStationServer::After(m_pServer->Config().nSplitPauseMs, [this, life] {
                    if (life.expired()) return;
                    m_bPausing = false;
                    Flush();
                });
            }
        }
    }
    // A pause also holds back the close, even when the last byte is out; the timer's Flush comes
    // back here.
    if (!m_pSocket || m_bPausing) return;
    if (m_nOutDone == m_Out.size()) {
        m_Out.clear();
        m_nOutDone = 0;
        if (m_bCloseWhenFlushed) CloseNow();
    }
}
