#include "tools/station/StationServer.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/Wnd.h"

// The listening socket.
class CStationListener : public CAsyncSocket {
public:
    explicit CStationListener(CStationServer* pServer) : m_pServer(pServer) {}

protected:
    void OnAccept(int) override { m_pServer->OnAccept(); }

private:
    CStationServer* m_pServer;
};

CStationServer::CStationServer(StationConfig config) : m_Config(std::move(config)) {}

CStationServer::~CStationServer() { Stop(); }

bool CStationServer::Start(UINT nPort) {
    Stop();
    m_pListener = std::make_unique<CStationListener>(this);
    // Loopback only: the simulator is never reachable from another machine.
    if (!m_pListener->Create(nPort, SOCK_STREAM, FD_ACCEPT, "127.0.0.1") || !m_pListener->Listen()) {
        m_pListener.reset();
        return false;
    }
    CString address;
    m_pListener->GetSockName(address, m_nPort);
    return true;
}

void CStationServer::Stop() {
    if (m_pListener) m_pListener->Close();
    m_pListener.reset();
    for (auto& s : m_Sessions) s->CloseNow();
}

void CStationServer::SetHandler(WORD wRequestType, Handler handler) {
    m_Handlers[wRequestType] = std::move(handler);
}

CStationSession* CStationServer::Session(int nIndex) const {
    if (nIndex < 0 || nIndex >= (int)m_Sessions.size()) return nullptr;
    return m_Sessions[(size_t)nIndex].get();
}

CStationSession* CStationServer::LastSession() const {
    return m_Sessions.empty() ? nullptr : m_Sessions.back().get();
}

void CStationServer::Broadcast(const void* pPayload, int nLength) {
    for (auto& s : m_Sessions) {
        if (s->IsOpen() && s->IsLoggedIn()) s->SendFrame(pPayload, nLength);
    }
}

int CStationServer::Count(StationLogEntry::Kind kind) const {
    int n = 0;
    for (const auto& e : m_Log) n += e.kind == kind ? 1 : 0;
    return n;
}

std::vector<std::vector<BYTE>> CStationServer::Frames() const {
    std::vector<std::vector<BYTE>> frames;
    for (const auto& e : m_Log) {
        if (e.kind == StationLogEntry::kFrame) frames.push_back(e.data);
    }
    return frames;
}

void CStationServer::OnAccept() {
    auto session = std::make_unique<CStationSession>(this, (int)m_Sessions.size());
    if (!m_pListener->Accept(session->Socket())) return;
    session->Socket().AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
    AddLog(StationLogEntry::kConnect, session->Id());
    m_Sessions.push_back(std::move(session));
}

void CStationServer::AddLog(StationLogEntry::Kind kind, int nSession, std::vector<BYTE> data) {
    m_Log.push_back(StationLogEntry { kind, nSession, std::move(data) });
}

void CStationServer::Dispatch(CStationSession& session, const std::vector<BYTE>& payload) {
    if (payload.size() < 2) return;
    WORD wType = (WORD)(payload[0] | payload[1] << 8);
    auto it = m_Handlers.find(wType);
    if (it != m_Handlers.end()) it->second(session, payload.data(), (int)payload.size());
}

namespace {

// Thread timers of the simulator, by timer id.
std::map<UINT_PTR, std::function<void()>>& PendingCalls() {
    static std::map<UINT_PTR, std::function<void()>> calls;
    return calls;
}

void OnCallTimer(HWND, UINT, UINT_PTR nId, DWORD) {
    ::KillTimer(nullptr, nId);
    auto it = PendingCalls().find(nId);
    if (it == PendingCalls().end()) return;
    std::function<void()> fn = std::move(it->second);
    PendingCalls().erase(it);
    fn();
}

}  // namespace

void CStationServer::After(int nMs, std::function<void()> fn) {
    UINT_PTR nId = ::SetTimer(nullptr, 0, (UINT)std::max(nMs, 1), OnCallTimer);
    if (nId) PendingCalls()[nId] = std::move(fn);
}
