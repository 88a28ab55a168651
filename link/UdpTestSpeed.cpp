/*
 * Times how fast stations echo UDP probes. CUdpTestSpeed::SendProbe finds the address and stamps
 * the tick, the socket notes the probe in m_Sent and sends it, and OnReceive matches an echo to
 * its note, adds the time to the caller's record and posts WM_SPEEDTEST_RESULT. Probes may leave
 * from a worker thread while echoes arrive on the GUI thread, so m_Lock guards the notes, the
 * records and their count.
 */
#include "link/UdpTestSpeed.h"

#include <cstring>

#include "link/UdpSpeedSocket.h"
#include "platform/core/Clock.h"
#include "platform/wm/Wnd.h"

// ---- the socket ----------------------------------------------------------------------------

void CUdpSpeedSocket::SetCount(int count) {
    std::lock_guard lock(m_Lock);
    m_nCount = count;
    m_Sent.clear();  // their indexes belonged to the list before
}

void CUdpSpeedSocket::ResetResults() {
    std::lock_guard lock(m_Lock);
    // m_ppResults points to the caller's own pointer, which is read afresh at every use and may be
    // null.
    if (m_ppResults && *m_ppResults && m_nCount > 0) {
        std::memset(*m_ppResults, 0, sizeof(ST_TestSpeedResult) * (size_t)m_nCount);
    }
    // An echo of a probe sent before the reset finds no note and cannot reach the cleared records.
    m_Sent.clear();
}

void CUdpSpeedSocket::Detach() {
    std::lock_guard lock(m_Lock);
    m_ppResults = nullptr;
    m_nCount = 0;
    m_hNotify = nullptr;
}

int CUdpSpeedSocket::SendProbe(const SpeedTestProbe& probe, ULONG addr, USHORT port) {
    {
        // Recorded first: the echo may be read on the GUI thread before SendTo returns here.
        std::lock_guard lock(m_Lock);
        // Probes that are never answered would pile up, so the oldest note goes at 4096; a late
        // echo of it no longer counts.
        if (m_Sent.size() >= kMaxSent) m_Sent.erase(m_Sent.begin());
        m_Sent.push_back(SentProbe { probe.index, probe.pass, probe.tick, addr, port });
    }
    SOCKADDR_IN to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = addr;
    to.sin_port = port;
    return SendTo(&probe, (int)sizeof probe, (const SOCKADDR*)&to, (int)sizeof to);
}

void CUdpSpeedSocket::OnReceive(int) {
    SOCKADDR_IN from {};
    int nFrom = (int)sizeof from;
    int n = ReceiveFrom(m_Buffer, (int)sizeof m_Buffer, (SOCKADDR*)&from, &nFrom);
    if (n != (int)sizeof(SpeedTestProbe)) return;
    SpeedTestProbe echo;
    std::memcpy(&echo, m_Buffer, sizeof echo);
    HWND hNotify;
    {
        std::lock_guard lock(m_Lock);
        if (!m_ppResults || !*m_ppResults) return;
        // The index comes off the network and is checked before it selects a record. Pass 0 is
        // refused because a cleared record has lastPass 0, so counted passes differ from that.
        if (echo.index < 0 || echo.index >= m_nCount || echo.check != (DWORD)~echo.tick || echo.pass == 0) return;
        // Only the echo of a probe this socket sent, from the station and port it went to; each
        // probe counts once.
        auto it = m_Sent.begin();
        for (; it != m_Sent.end(); ++it) {
            if (it->index == echo.index && it->pass == echo.pass && it->tick == echo.tick) break;
        }
        if (it == m_Sent.end() || it->addr != from.sin_addr.s_addr || it->port != from.sin_port) return;
        m_Sent.erase(it);

        DWORD rtt = GetTickCount() - echo.tick;  // wraps with the tick count
        ST_TestSpeedResult& r = (*m_ppResults)[echo.index];
        // Passes that had no echo make the next time count more: a station that drops probes is slow.
        int16_t d = (int16_t)(echo.pass - r.lastPass - 1);
        // With lastPass 2 and an echo of pass 5, d is 2 and 30 ms count as 30 * 11 = 330. An echo
        // older than lastPass gives a negative d and stays unscaled, as does a gap above 10.
        if (d >= 1 && d <= 10) rtt *= (DWORD)(5 * d + 1);
        r.totalMs += rtt;
        r.replies += 1;
        r.averageMs = (double)r.totalMs / r.replies;
        r.lastPass = echo.pass;
        r.stationLimit = echo.stationLimit;
        r.stationLoad = echo.stationLoad;
        // Copied under the lock, since Detach may clear the member, and posted to after the lock
        // is released.
        hNotify = m_hNotify;
    }
    ::PostMessage(hNotify, WM_SPEEDTEST_RESULT, 0, 0);
}

// ---- the exported class ----------------------------------------------------------------------

CUdpTestSpeed::CUdpTestSpeed(ST_TestSpeedResult** results, int count, CWnd* notify, UINT nLocalPort)
    : m_pSocket(std::make_unique<CUdpSpeedSocket>(results, count, notify ? notify->GetSafeHwnd() : nullptr)) {
    // Writable events are not wanted: probes are sent whole or not at all.
    m_pSocket->Create(nLocalPort, SOCK_DGRAM, FD_READ | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE);
}

CUdpTestSpeed::~CUdpTestSpeed() {
    // The order matters: the flag makes further SendProbe calls fail, the join waits until the
    // worker no longer uses the socket, and only then are the records let go and the socket
    // closed. A worker that does not return holds up the destructor.
    m_bStop = true;
    if (m_Worker.joinable()) m_Worker.join();
    m_pSocket->Detach();
    if (m_pSocket->m_hSocket != INVALID_SOCKET) m_pSocket->Close();
}

std::recursive_mutex& CUdpTestSpeed::Lock() const { return m_pSocket->Lock(); }

void CUdpTestSpeed::SetCount(int count) { m_pSocket->SetCount(count); }

void CUdpTestSpeed::ResetResults() { m_pSocket->ResetResults(); }

int CUdpTestSpeed::SendProbe(int nIndex, int16_t nPass, const char* pszHost, UINT nStationPort) {
    if (m_bStop || !pszHost) {
        WSASetLastError(WSAESHUTDOWN);
        return SOCKET_ERROR;
    }
    if (m_pSocket->m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    IN_ADDR addr {};
    addr.s_addr = inet_addr(pszHost);
    // INADDR_NONE means the text is not a dotted address, so it is looked up as a host name.
    if (addr.s_addr == INADDR_NONE && !ResolveHostName(pszHost, &addr)) return SOCKET_ERROR;
    SpeedTestProbe probe {};
    probe.tick = GetTickCount();
    probe.check = ~probe.tick;
    probe.index = nIndex;
    probe.pass = nPass;
    // Probes go to the port after the station's own: 8001 gives 8002.
    return m_pSocket->SendProbe(probe, addr.s_addr, htons((USHORT)(nStationPort + 1)));
}

BOOL CUdpTestSpeed::StartWorker(std::function<void()> worker) {
    if (m_bWorkerRunning || m_bStop || !worker) return FALSE;
    // Assigning to a std::thread that is still joinable would end the program.
    if (m_Worker.joinable()) m_Worker.join();  // one that has ended already
    // Set before the thread starts; set afterwards, it could overwrite the false of a worker that
    // had already finished.
    m_bWorkerRunning = true;
    m_Worker = std::thread([this, fn = std::move(worker)] {
        fn();
        m_bWorkerRunning = false;
    });
    return TRUE;
}

BOOL CUdpTestSpeed::IsOpen() const { return m_pSocket->m_hSocket != INVALID_SOCKET ? TRUE : FALSE; }

UINT CUdpTestSpeed::GetLocalPort() const {
    CString address;
    UINT port = 0;
    if (!IsOpen() || !m_pSocket->GetSockName(address, port)) return 0;
    return port;
}
