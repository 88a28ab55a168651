/*
 * Listens for clients on the loopback address and routes their requests to handlers kept in a map
 * by request type. The constructor fills that map; OnAccept makes a session per connection, the
 * session passes payloads to Dispatch once it is logged in, and the handler replies through the
 * session. Instruments, market and news are built on first use. Quote steps and delayed UDP
 * replies run through After, which knows no owner, so they test a weak copy of m_pAlive before
 * touching the server.
 */
#include "tools/station/StationServer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "link/UdpTestSpeed.h"
#include "platform/core/Clock.h"
#include "platform/wm/Wnd.h"
#include "tools/station/Bars.h"
#include "tools/station/AfterHours.h"
#include "tools/station/DetailData.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/QuoteLists.h"
#include "tools/station/DayTicks.h"
#include "tools/station/Rankings.h"
#include "tools/station/Ticks.h"
#include "tools/station/StationCompany.h"
#include "tools/station/StationNews.h"

// The listening socket.
class CStationListener : public CAsyncSocket {
public:
    explicit CStationListener(CStationServer* pServer) : m_pServer(pServer) {}

protected:
    void OnAccept(int) override { m_pServer->OnAccept(); }

private:
    CStationServer* m_pServer;
};

// The UDP socket of the speed test.
class CStationUdp : public CAsyncSocket {
public:
    explicit CStationUdp(CStationServer* pServer) : m_pServer(pServer) {}

protected:
    void OnReceive(int) override { m_pServer->OnProbe(); }

private:
    CStationServer* m_pServer;
};

namespace {

constexpr WORD kPanesGone = 0x5000;
constexpr WORD kBigOrderLevel = 0x0001;

// The client's panes that are gone: the listed pane ids, or every pane when none is listed.
void OnPanesGone(CStationSession& session, const BYTE* p, int n) {
    if (n < 12) return;
    const int count = p[10] | p[11] << 8;
    // Two ids need 12 + 2 * 2 = 16 bytes; a frame too short for its own count is dropped before
    // any pane is removed.
    if (n < 12 + 2 * count) return;
    if (count == 0) session.Panes().clear();
    for (int i = 0; i < count; ++i) session.Panes().erase((WORD)(p[12 + 2 * i] | p[13 + 2 * i] << 8));
}

// The big-order threshold the client chose: {header, 0, level, 5 spare bytes}.
void OnBigOrderLevel(CStationSession& session, const BYTE* p, int n) {
    if (n < 19) return;
    session.SetBigOrderLevel(p[13]);
}

}  // namespace

CStationServer::CStationServer(StationConfig config)
    : m_Config(std::move(config)), m_pQuoteFeed(std::make_unique<CStationQuoteFeed>(*this)) {
    RegisterInitialDataHandlers(*this);
    RegisterQuoteListHandlers(*this);
    RegisterRankingHandlers(*this);
    RegisterTickHandlers(*this);
    RegisterBarHandlers(*this);
    // After the bars: the newest one-minute piece of a contract is its day so far.
    RegisterDayTickHandlers(*this);
    RegisterIndexMinuteHandlers(*this);
    RegisterDetailHandlers(*this);
    RegisterQuoteFeedHandlers(*this);
    RegisterNewsHandlers(*this);
    RegisterFeedbackHandlers(*this);
    RegisterCompanyHandlers(*this);
    RegisterAfterHoursHandlers(*this);
    // SetHandler replaces what is registered for a type, so these two win over an earlier
    // registration of the same type, and a later SetHandler call can replace them in turn.
    SetHandler(kPanesGone, OnPanesGone);
    SetHandler(kBigOrderLevel, OnBigOrderLevel);
}

const CStationNews& CStationServer::News() {
    if (m_pNews) return *m_pNews;
    // A flash quotes what the quote list shows at its moment: the product's main contract, the
    // one most of its open interest sits in.
    FlashFigures figures = [this](BYTE market, const std::string& letters, time_t t, int32_t* pLast, int32_t* pRef,
                                  int* pDecimals) {
        const CStationInitialData& data = InitialData();
        const int product = data.FindProduct(market, letters);
        if (product < 0) return false;
        int main = -1;
        // Strictly greater, so the first contract wins a tie: open interests of 300, 500 and 500
        // pick the second. A product without contracts leaves main at -1.
        for (int i : data.Products()[(size_t)product].contracts)
            if (main < 0 || data.Contracts()[(size_t)i].openInterest > data.Contracts()[(size_t)main].openInterest) main = i;
        const StationQuoteKey key { false, main };
        if (main < 0 || !Market().IsOpen(key, t)) return false;
        const StationQuote q = Market().QuoteAt(key, t);
        *pLast = q.last;
        *pRef = q.ref;
        *pDecimals = data.Contracts()[(size_t)main].decimals;
        return q.last > 0;
    };
    m_pNews = std::make_unique<CStationNews>(m_Config.nSeed, m_Config.nNewsTitleKey, m_Config.nNewsTextKey, std::move(figures));
    return *m_pNews;
}

const CStationInitialData& CStationServer::InitialData() {
    // The clock is read once here, so the instruments stay those of the first call; a later change
    // of the seed or the count in Config() has no effect on them.
    if (!m_pInitialData) m_pInitialData = std::make_unique<CStationInitialData>(m_Config.nSeed, platform::Now(), m_Config.nInstruments);
    return *m_pInitialData;
}

CStationMarket& CStationServer::Market() {
    if (!m_pMarket) m_pMarket = std::make_unique<CStationMarket>(InitialData(), m_Config.nSeed, m_Config.bAlwaysOpen);
    return *m_pMarket;
}

// Stop closes the sessions while the log they write to still exists.
CStationServer::~CStationServer() { Stop(); }

// The feed steps on this thread's event loop while the station listens.
void CStationServer::StepQuotesLater() {
    // One timer at a time: a second Start while one is pending must not begin a second chain of
    // steps. An interval of 0 or less turns the feed off.
    if (m_bQuoteSteps || m_Config.nQuoteIntervalMs <= 0) return;
    m_bQuoteSteps = true;
    std::weak_ptr<char> life = m_pAlive;
    After(m_Config.nQuoteIntervalMs, [this, life] {
        if (life.expired()) return;
        // Cleared before the listener is checked, so that after a Stop the chain ends here and a
        // later Start can begin a new one.
        m_bQuoteSteps = false;
        if (!m_pListener) return;
        // The market shown is the clock's second's: it never runs ahead of the clock.
        m_pQuoteFeed->Step(platform::Now());
        StepQuotesLater();
    });
}

bool CStationServer::Start(UINT nPort) {
    Stop();
    // The timer can't fire before control is back in the event loop, when the listener below is in
    // place; if Start fails, the first firing finds no listener and ends the chain.
    StepQuotesLater();
    // A free port is taken again until its neighbour is free for the UDP probes too.
    for (int attempt = 0; attempt < (nPort == 0 ? 20 : 1); ++attempt) {
        m_pListener = std::make_unique<CStationListener>(this);
        // Loopback only: the simulator is never reachable from another machine.
        if (!m_pListener->Create(nPort, SOCK_STREAM, FD_ACCEPT, "127.0.0.1") || !m_pListener->Listen()) {
            m_pListener.reset();
            return false;
        }
        CString address;
        // With port 0 the system chooses, so the real number has to be read back before the UDP
        // socket can take the next one: 50000 for TCP gives 50001 for UDP.
        m_pListener->GetSockName(address, m_nPort);
        m_pUdp = std::make_unique<CStationUdp>(this);
        if (m_pUdp->Create(m_nPort + 1, SOCK_DGRAM, FD_READ, "127.0.0.1")) return true;
        m_pUdp.reset();
        if (nPort != 0) return true;  // a fixed port: the link works without the speed test
        m_pListener->Close();
        m_pListener.reset();
    }
    // Reached only when all 20 free ports had a taken neighbour; the last listener was reset
    // above, so the result is false.
    return m_pListener != nullptr;
}

void CStationServer::Stop() {
    if (m_pListener) m_pListener->Close();
    m_pListener.reset();
    if (m_pUdp) m_pUdp->Close();
    m_pUdp.reset();
    for (auto& s : m_Sessions) s->CloseNow();
}

bool CStationServer::AnswersProbes() const { return m_pUdp != nullptr; }

int CStationServer::SendDatagram(const std::vector<BYTE>& bytes, UINT nPort) {
    if (!m_pUdp) return SOCKET_ERROR;
    return m_pUdp->SendTo(bytes.data(), (int)bytes.size(), nPort, "127.0.0.1");
}

// A probe: logged, then echoed with its check, index, pass and tick and the station's limit and load.
void CStationServer::OnProbe() {
    BYTE buf[512];
    CString from;
    UINT nFromPort = 0;
    int n = m_pUdp->ReceiveFrom(buf, (int)sizeof buf, from, nFromPort);
    if (n < 0 || from != "127.0.0.1") return;
    std::vector<BYTE> probe(buf, buf + n);
    AddLog(StationLogEntry::kProbe, (int)nFromPort, probe);
    std::vector<std::vector<BYTE>> replies;
    if (m_Config.udpReply) {
        replies = m_Config.udpReply(probe);
    } else if (m_Config.bUdpEcho && n == (int)sizeof(SpeedTestProbe)) {
        SpeedTestProbe in;
        std::memcpy(&in, buf, sizeof in);
        SpeedTestProbe echo {};
        echo.check = in.check;
        echo.index = in.index;
        echo.pass = in.pass;
        echo.tick = in.tick;
        echo.stationLimit = m_Config.nStationLimit;
        echo.stationLoad = m_Config.nStationLoad;
        replies.emplace_back((const BYTE*)&echo, (const BYTE*)&echo + sizeof echo);
    }
    if (replies.empty()) return;
    // Holds its own copy of the replies, as it may run after OnProbe has returned.
    auto send = [this, replies, nFromPort] {
        for (const auto& r : replies) SendDatagram(r, nFromPort);
    };
    if (m_Config.nUdpDelayMs <= 0) {
        send();
        return;
    }
    std::weak_ptr<char> life = m_pAlive;
    After(m_Config.nUdpDelayMs, [life, send] {
        if (!life.expired()) send();
    });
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
        // A closed session stays in the list and keeps its logged-in flag, so both are tested.
        if (s->IsOpen() && s->IsLoggedIn()) s->SendFrame(pPayload, nLength);
    }
}

std::vector<BYTE> StationMessage(const char* pszText, WORD wSeq, int nDeclaredLength) {
    const size_t nText = std::strlen(pszText);
    // The declared length may differ from the real one: a text of 5 bytes with 100 declared still
    // makes 14 + 5 = 19 bytes, with 100 at offset 10.
    const DWORD nDeclared = nDeclaredLength < 0 ? (DWORD)nText : (DWORD)nDeclaredLength;
    std::vector<BYTE> reply(14 + nText, 0);
    const WORD wType = 0x0C00;
    std::memcpy(&reply[0], &wType, 2);
    std::memcpy(&reply[8], &wSeq, 2);
    std::memcpy(&reply[10], &nDeclared, 4);
    if (nText) std::memcpy(reply.data() + 14, pszText, nText);
    return reply;
}

void CStationServer::BroadcastStationMessage(const char* pszText, WORD wSeq) {
    std::vector<BYTE> reply = StationMessage(pszText, wSeq);
    Broadcast(reply.data(), (int)reply.size());
}

void CStationServer::CloseSessions() {
    for (auto& s : m_Sessions) s->CloseNow();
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
    // The id is the session's index in m_Sessions, which holds because entries are only ever
    // added. After a failed accept the session is dropped and the next one gets the same id.
    auto session = std::make_unique<CStationSession>(this, (int)m_Sessions.size());
    if (!m_pListener->Accept(session->Socket())) return;
    session->Socket().AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
    AddLog(StationLogEntry::kConnect, session->Id());
    // Held by pointer, so a session stays at its address when the vector grows; its socket points
    // back at it.
    m_Sessions.push_back(std::move(session));
}

void CStationServer::AddLog(StationLogEntry::Kind kind, int nSession, std::vector<BYTE> data) {
    m_Log.push_back(StationLogEntry { kind, nSession, std::move(data) });
}

void CStationServer::Dispatch(CStationSession& session, const std::vector<BYTE>& payload) {
    if (payload.size() < 2 || m_Config.bSilent) return;
    WORD wType = (WORD)(payload[0] | payload[1] << 8);
    // A pane asks for data in its own name (0: the frame, 0xFFFF: a replayed request).
    if (payload.size() >= 12 && wType != kPanesGone) {
        // Low byte first: bytes 05 01 give pane 0x0105. The 0x5000 message is left out, or a pane
        // id in its own header could enter the set as if that pane had asked for data.
        const WORD wPane = (WORD)(payload[2] | payload[3] << 8);
        if (wPane != 0 && wPane != 0xFFFF) session.Panes().insert(wPane);
    }
    auto it = m_Handlers.find(wType);
    // A type without a handler gets no answer; the session has logged its frame all the same.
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
    // Moved out and erased before it runs: fn may call After, and the system may hand out the
    // killed timer's id again, so a later erase could remove the new call.
    std::function<void()> fn = std::move(it->second);
    PendingCalls().erase(it);
    fn();
}

}  // namespace

void CStationServer::After(int nMs, std::function<void()> fn) {
    // Even a delay of 0 goes through a timer, at 1 ms, so fn never runs inside this call. SetTimer
    // gives 0 on failure, and then fn is dropped and never runs.
    UINT_PTR nId = ::SetTimer(nullptr, 0, (UINT)std::max(nMs, 1), OnCallTimer);
    if (nId) PendingCalls()[nId] = std::move(fn);
}
