/*
 * Runs one client link: bytes from the socket go through the frame reader to the server's OnFrame,
 * and what the server sends back is queued in m_Out and written by Flush. The socket may take part
 * of the queue, so m_nOutDone marks how far it got and OnSend resumes from there. The link is open
 * while m_pSocket is set; CloseNow resets it, and OnReceive, Send and Flush test it first.
 */
#include "tools/broker/BrokerSession.h"

#include <chrono>

#include "tools/broker/BrokerServer.h"

// The link's stream socket.
class CBrokerSocket : public CAsyncSocket {
public:
    explicit CBrokerSocket(CBrokerSession* pSession) : m_pSession(pSession) {}

protected:
    void OnReceive(int) override { m_pSession->OnReceive(); }
    void OnSend(int) override { m_pSession->OnSend(); }
    void OnClose(int) override { m_pSession->OnPeerClose(); }

private:
    CBrokerSession* m_pSession;
};

// Heartbeats follow the machine's steady time, not the clock tests may hold still.
long long BrokerSteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

CBrokerSession::CBrokerSession(CBrokerServer* pServer, int nId, int nSessionId)
    : m_pServer(pServer), m_nId(nId), m_nSessionId(nSessionId), m_pSocket(std::make_unique<CBrokerSocket>(this)) {
    lastReceivedMs = lastSentMs = BrokerSteadyMs();
}

// Defined here, where CBrokerSocket is complete: the unique_ptr needs that to delete it.
CBrokerSession::~CBrokerSession() = default;

// Call this only while IsOpen() holds, as a closed link has no socket to refer to.
CAsyncSocket& CBrokerSession::Socket() { return *m_pSocket; }

void CBrokerSession::OnReceive() {
    if (!m_pSocket) return;
    uint8_t buffer[8192];
    const int n = m_pSocket->Receive(buffer, (int)sizeof(buffer));
    if (n <= 0) return;
    m_Reader.Feed(buffer, (size_t)n);
    // The server outlives its sessions: the log is written once the answers are out.
    struct LogHold {
        CBrokerServer* server;
        ~LogHold() { server->ReleaseLog(); }
    } hold { m_pServer };
    m_pServer->HoldLog();
    // OnFrame may destroy this session; the weak pointer then expires and the loop returns without
    // touching a member. LogHold has its own copy of the server pointer, so its destructor needs
    // nothing of the session.
    std::weak_ptr<char> life = m_pAlive;
    ctpwire::Frame frame;
    std::string error;
    ctpwire::FrameReader::Result r;
    // The first answer to what came goes out at once; the rest (an order's later returns and
    // its trade) together once the frames are handled, in one send rather than one each.
    m_eHolding = kHoldAfterFirst;
    while (m_pSocket && (r = m_Reader.Next(frame, error)) == ctpwire::FrameReader::kFrame) {
        m_pServer->OnFrame(*this, frame);
        if (life.expired()) return;
    }
    m_eHolding = kNotHolding;
    if (m_pSocket && r == ctpwire::FrameReader::kBad) {
        m_pServer->Log("link %d: bad frame (%s); the link is closed", m_nId, error.c_str());
        CloseNow();
    }
    Flush();
}

void CBrokerSession::Send(const std::vector<uint8_t>& bytes) {
    if (!m_pSocket || m_bCloseWhenFlushed || bytes.empty()) return;
    m_Out.insert(m_Out.end(), bytes.begin(), bytes.end());
    lastSentMs = BrokerSteadyMs();
    // With three answers to one read, the first is flushed below and the other two stay in m_Out
    // until OnReceive ends.
    if (m_eHolding == kHolding) return;
    if (m_eHolding == kHoldAfterFirst) m_eHolding = kHolding;
    Flush();
}

void CBrokerSession::SendAnswer(int slot, int requestId, const CThostFtdcRspInfoField* info, const void* record, uint32_t size, bool last) {
    Send(ctpwire::EncodeFrame(ctpwire::CallbackKind(slot), requestId, last ? ctpwire::kLast : 0, ctpwire::kDialog, 0, info, record, size));
}

void CBrokerSession::SendFlow(uint8_t flow, uint32_t sequence, int slot, const CThostFtdcRspInfoField* info, const void* record,
                              uint32_t size) {
    Send(ctpwire::EncodeFrame(ctpwire::CallbackKind(slot), 0, ctpwire::kLast, flow, sequence, info, record, size));
}

// From here on Send refuses new bytes. With nothing left to write, Flush closes the link at once.
void CBrokerSession::Close() {
    if (!m_pSocket) return;
    m_bCloseWhenFlushed = true;
    Flush();
}

void CBrokerSession::CloseNow() {
    if (!m_pSocket) return;
    m_pSocket->Close();
    m_pSocket.reset();
    m_Out.clear();
    m_nOutDone = 0;
    account = nullptr;
    m_pServer->Log("link %d closed", m_nId);
}

void CBrokerSession::OnSend() { Flush(); }

void CBrokerSession::OnPeerClose() { CloseNow(); }

// With 100 bytes queued and 60 taken, m_nOutDone is 60 and the next send starts there. A full
// socket leaves queue and position as they are; another failure closes the link and drops the
// rest.
void CBrokerSession::Flush() {
    while (m_pSocket && m_nOutDone < m_Out.size()) {
        const int n = m_pSocket->Send(&m_Out[m_nOutDone], (int)(m_Out.size() - m_nOutDone));
        if (n <= 0) {
            if (n == SOCKET_ERROR && CAsyncSocket::GetLastError() == WSAEWOULDBLOCK) return;  // OnSend goes on
            CloseNow();
            return;
        }
        m_nOutDone += (size_t)n;
    }
    if (!m_pSocket) return;
    m_Out.clear();
    m_nOutDone = 0;
    if (m_bCloseWhenFlushed) CloseNow();
}
