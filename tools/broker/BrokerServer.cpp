/*
 * Runs a simulated CTP front on local sockets: clients speak the framed ctpwire protocol to it,
 * and a second port takes text commands that steer it. OnAccept makes a session for each link, its
 * frames come in through OnFrame, and OnRequest hands them to m_pBook, which keeps accounts,
 * orders and flows. The book returns its results through callbacks set in the constructor, and
 * SendPrivate and SendPublic pass them to the logged-in links. A link must send a hello before
 * requests, and log in before most of them. The timer drives matching, heartbeats and the closing
 * of quiet links, while the silent and hold switches change what all of this does.
 */
#include "tools/broker/BrokerServer.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <random>
#include <sstream>

#include "ctp/CtpWireLists.h"
#include "platform/core/Clock.h"
#include "platform/core/Gbk.h"
#include "tools/broker/BrokerText.h"
#include "tools/station/InitialData.h"
#include "tools/station/StationServer.h"

using namespace brokertext;
namespace slot = ctpwire::spi;
namespace call = ctpwire::api;

namespace {

// Timed work is only looked at on a tick, so an interval from the configuration is met at the next
// tick after it has passed: a match interval of 300 ms runs at about 500 ms.
constexpr int kTickMs = 250;
constexpr size_t kMaxControlLine = 4096;
constexpr size_t kMaxLogLines = 20000;  // kept in memory for tests; the file has them all
// Session ids given to links begin at 0x1001 or above, so 99 cannot meet one of them, and an order
// from the control port keeps its own key of front, session and reference.
constexpr int kOtherFront = 99;         // orders "from another terminal"
constexpr int kOtherSession = 99;

}  // namespace

// A listening socket, for the front or the control port.
class CBrokerListener : public CAsyncSocket {
public:
    CBrokerListener(CBrokerServer* pServer, bool control) : m_pServer(pServer), m_bControl(control) {}

protected:
    void OnAccept(int) override { m_bControl ? m_pServer->OnControlAccept() : m_pServer->OnAccept(); }

private:
    CBrokerServer* m_pServer;
    bool m_bControl;
};

// One control connection: a line in, a line out.
class CBrokerControlLink : public CAsyncSocket {
public:
    explicit CBrokerControlLink(CBrokerServer* pServer) : m_pServer(pServer) {}
    // Cleared when the connection ends. The object itself stays in m_ControlLinks until Tick
    // removes it, because it may be closing from inside its own OnReceive.
    bool open { true };

protected:
    // TCP keeps no line borders, so bytes gather in m_Line until a newline comes. One read may
    // complete several commands, which are answered in order, or none, and then the rest waits for
    // the next read.
    void OnReceive(int) override {
        char buffer[1024];
        const int n = Receive(buffer, (int)sizeof(buffer));
        if (n <= 0) return;
        m_Line.append(buffer, (size_t)n);
        size_t end;
        while ((end = m_Line.find('\n')) != std::string::npos) {
            std::string line = m_Line.substr(0, end);
            m_Line.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string reply = m_pServer->Control(line) + "\n";
            Send(reply.data(), (int)reply.size());
        }
        // Checked after the whole lines are taken out, so only an unfinished line counts towards
        // the limit; many short commands sent at once do not close the connection.
        if (m_Line.size() > kMaxControlLine) {
            m_pServer->Log("control: a line over %zu bytes; the connection is closed", kMaxControlLine);
            Shut();
        }
    }
    void OnClose(int) override { Shut(); }

private:
    void Shut() {
        Close();
        open = false;
    }
    CBrokerServer* m_pServer;
    std::string m_Line;
};

// The log file is opened first, so that what ReadDayFile and the book report during the set-up
// reaches it. The book's callbacks are set before instruments are loaded, since loading may
// already use them.
CBrokerServer::CBrokerServer(BrokerConfig config) : m_Config(std::move(config)) {
    if (!m_Config.logPath.empty()) {
        m_pLogFile = std::fopen(m_Config.logPath.c_str(), "a");
        if (!m_pLogFile) std::fprintf(stderr, "lirano-broker: cannot write the log %s\n", m_Config.logPath.c_str());
    }
    m_pInstruments = std::make_unique<CStationInitialData>(m_Config.nSeed, platform::Now());
    m_pBook = std::make_unique<CBrokerBook>(m_Config.nSeed, m_Config.accounts, m_Config.bAlwaysOpen);
    m_pBook->m_bCfmmcTokens = m_Config.bCfmmcTokens;
    m_pBook->onLog = [this](const char* line) { LogText(line); };
    // A line given as a function is built only when it is written. While the log is held the
    // function is stored, so whatever it captured must still be valid when ReleaseLog calls it;
    // otherwise it runs at once.
    m_pBook->onLogLater = [this](std::function<std::string()> line) {
        if (m_nLogHeld > 0) {
            m_HeldLines.push_back(std::move(line));
        } else {
            LogText(line().c_str());
        }
    };
    m_pBook->onPrivate = [this](BrokerAccount& a, const BrokerFlowItem& item, uint32_t sequence) { SendPrivate(a, item, sequence); };
    m_pBook->onPublic = [this](const BrokerFlowItem& item, uint32_t sequence) { SendPublic(item, sequence); };
    // The kept day has to be read before KeepDayFrom takes it, and it is empty when there was no
    // usable file. KeepDay is connected only with a day path, as it writes to that path without
    // checking for an empty one.
    if (!m_Config.dayPath.empty()) {
        ReadDayFile();
        m_pBook->KeepDayFrom(m_KeptDay);
        m_pBook->onDayBegins = [this](const std::string& day) { KeepDay(day); };
    }
    m_pBook->LoadInstruments(*m_pInstruments);
    if (m_Config.bOptionPositions) m_pBook->AddOptionPositions();
    // The flows live as long as this front: a client's place in an earlier front's flows
    // means nothing here.
    m_nFlowGeneration = std::random_device {}() | 1u;
    // A front started again on the same trading day numbers its sessions apart from the earlier
    // one's, as a real front never repeats a session within a day: a client's book of the day
    // tells its orders apart by front, session and reference.
    m_nNextSessionId = 0x1001 + (int)((m_nFlowGeneration >> 1) & 0xFFFFF) * 0x400;
}

// The links are closed while the log file is still open, so a line logged on the way out has
// somewhere to go.
CBrokerServer::~CBrokerServer() {
    Stop();
    if (m_pLogFile) std::fclose(m_pLogFile);
}

// The text is cut at 599 characters by vsnprintf. Longer lines have to go through LogText, which
// takes them whole.
void CBrokerServer::Log(const char* format, ...) {
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    LogText(text);
}

// While the log is held, the text is copied into a function and joins the same queue as the lines
// from onLogLater, which keeps both kinds in the order they were logged. Otherwise it is written
// and flushed at once.
void CBrokerServer::LogText(const char* text) {
    if (m_nLogHeld > 0) {
        m_HeldLines.push_back([line = std::string(text)] { return line; });
        return;
    }
    WriteLogLine(text);
    if (m_pLogFile) std::fflush(m_pLogFile);
}

// Each line starts with the month, day and time, made again only when the second has changed.
void CBrokerServer::WriteLogLine(const char* text) {
    const time_t now = platform::Now();
    // m_szStamp and m_nStampTime act as a one-entry cache, so a burst of lines within one second
    // costs a single time conversion.
    if (now != m_nStampTime) {
        struct tm t {};
        platform::LocalTime(now, &t);
        std::snprintf(m_szStamp, sizeof(m_szStamp), "%02d%02d %02d:%02d:%02d ", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
        m_nStampTime = now;
    }
    std::string line = m_szStamp;
    line += text;
    if (m_pLogFile) {
        std::fputs(line.c_str(), m_pLogFile);
        std::fputc('\n', m_pLogFile);
    }
    // Half of the lines go at once, not one for each new line: at 20000 the oldest 10000 are
    // erased, and the next 10000 lines are added without moving the others.
    if (m_LogLines.size() >= kMaxLogLines) m_LogLines.erase(m_LogLines.begin(), m_LogLines.begin() + kMaxLogLines / 2);
    m_LogLines.push_back(std::move(line));
}

// Holds are counted, so nested ones write nothing until the last is released. The queue is swapped
// out before it is walked, because a line function may log and must not change the vector being
// read. Held lines carry the time of their release, and the file is flushed once for all of them.
void CBrokerServer::ReleaseLog() {
    if (--m_nLogHeld > 0) return;
    std::vector<std::function<std::string()>> lines;
    lines.swap(m_HeldLines);
    for (const auto& line : lines) WriteLogLine(line().c_str());
    if (m_pLogFile) std::fflush(m_pLogFile);
}

// Can be called again: an earlier listener is closed first, so that its port is free for the new
// one. On failure the listener is reset to null, which is also what ends the timer chain in
// TickLater.
bool CBrokerServer::Start(UINT nPort) {
    if (m_pListener) m_pListener->Close();
    m_pListener = std::make_unique<CBrokerListener>(this, false);
    // Loopback only: the simulator is never reachable from another machine.
    if (!m_pListener->Create(nPort, SOCK_STREAM, FD_ACCEPT, "127.0.0.1") || !m_pListener->Listen()) {
        m_pListener.reset();
        return false;
    }
    CString address;
    // The port is read back from the socket, so that with nPort 0 m_nPort holds the one the system
    // chose. OnNameQuery depends on this value.
    m_pListener->GetSockName(address, m_nPort);
    Log("front listening on 127.0.0.1:%u, trading day %s, %zu accounts, %zu instruments", m_nPort, m_pBook->TradingDay().c_str(),
        m_pBook->Accounts().size(), m_pBook->Instruments().All().size());
    // Matching counts its interval from here, not from the steady clock's zero, so the first tick
    // does not match at once.
    m_nLastMatchMs = BrokerSteadyMs();
    TickLater();
    return true;
}

// Works without the timer of its own accord, but closed control connections are only removed by
// Tick, which runs once Start has succeeded.
bool CBrokerServer::StartControl(UINT nPort) {
    m_pControlListener = std::make_unique<CBrokerListener>(this, true);
    if (!m_pControlListener->Create(nPort, SOCK_STREAM, FD_ACCEPT, "127.0.0.1") || !m_pControlListener->Listen()) {
        m_pControlListener.reset();
        return false;
    }
    CString address;
    m_pControlListener->GetSockName(address, m_nControlPort);
    return true;
}

void CBrokerServer::Stop() {
    if (m_pListener) m_pListener->Close();
    m_pListener.reset();
    if (m_pControlListener) m_pControlListener->Close();
    m_pControlListener.reset();
    for (auto& c : m_ControlLinks) c->Close();
    m_ControlLinks.clear();
    // Sessions are closed but stay in the vector. Their indexes remain valid for Session, and so
    // do the pointers to them held by the answer functions made in OnRequest.
    for (auto& s : m_Sessions) s->CloseNow();
}

CBrokerSession* CBrokerServer::Session(int nIndex) const {
    if (nIndex < 0 || nIndex >= (int)m_Sessions.size()) return nullptr;
    return m_Sessions[(size_t)nIndex].get();
}

// Closed sessions stay in m_Sessions, so its size counts the links ever accepted, not the open
// ones.
int CBrokerServer::OpenLinks() const {
    return (int)std::count_if(m_Sessions.begin(), m_Sessions.end(), [](const auto& s) { return s->IsOpen(); });
}

void CBrokerServer::OnAccept() {
    // The link's id is its place in m_Sessions, which holds because sessions are only appended
    // here. A failed accept uses up a session id but no index. The first session id comes from the
    // flow generation: generation 7 gives 0x1001 + 3 * 0x400 = 0x1C01, and the steps of 0x400
    // leave 1024 ids before the next possible start.
    auto session = std::make_unique<CBrokerSession>(this, (int)m_Sessions.size(), m_nNextSessionId++);
    if (!m_pListener->Accept(session->Socket())) return;
    // Returns go out as they are made, as the library sends its requests: with Nagle's algorithm
    // every return after the first would wait for the client's delayed acknowledgement.
    const int noDelay = 1;
    if (!session->Socket().SetSockOpt(TCP_NODELAY, &noDelay, sizeof(noDelay), IPPROTO_TCP))
        Log("link %d: cannot turn off the send delay", session->Id());
    session->Socket().AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
    CString peer;
    UINT peerPort = 0;
    session->Socket().GetPeerName(peer, peerPort);
    Log("link %d opened from %s:%u", session->Id(), peer.c_str(), peerPort);
    m_Sessions.push_back(std::move(session));
}

void CBrokerServer::OnControlAccept() {
    auto link = std::make_unique<CBrokerControlLink>(this);
    if (!m_pControlListener->Accept(*link)) return;
    link->AsyncSelect(FD_READ | FD_CLOSE);
    m_ControlLinks.push_back(std::move(link));
}

// ---- timers -----------------------------------------------------------------------------------

void CBrokerServer::TickLater() {
    // One timer chain at a time. If Stop and Start follow each other within a tick, the pending
    // callback is still due and carries the chain on, so no second one may begin beside it.
    if (m_bTicking) return;
    m_bTicking = true;
    // The timer cannot be cancelled here and may fire after the server is destroyed. The callback
    // therefore tests the weak pointer before it touches any member through this.
    std::weak_ptr<char> life = m_pAlive;
    CStationServer::After(kTickMs, [this, life] {
        if (life.expired()) return;
        m_bTicking = false;
        // Without a listener the chain ends here; the flag is already cleared, so a later Start
        // can begin a new one.
        if (!m_pListener) return;
        Tick();
        TickLater();
    });
}

// Heartbeats both ways, the matching of resting orders, and the end of links gone quiet.
void CBrokerServer::Tick() {
    const long long now = BrokerSteadyMs();
    // An interval of 0 or less turns matching by the clock off, and orders are then matched only
    // when Step is called directly.
    if (m_Config.nMatchIntervalMs > 0 && now - m_nLastMatchMs >= m_Config.nMatchIntervalMs) {
        m_nLastMatchMs = now;
        Step();
    }
    // The period is at least one second, the same floor that OnHello announces to the client. With
    // a heartbeat of 10 seconds, a link that has sent nothing for more than 30 seconds is closed,
    // whether or not it ever said hello.
    const long long period = 1000LL * std::max(1, m_Config.nHeartbeatSeconds);
    for (auto& s : m_Sessions) {
        // A silent front neither sends heartbeats nor closes quiet links: seen from the client,
        // the connection stays up and nothing comes.
        if (!s->IsOpen() || m_bSilent) continue;
        if (s->helloSeen && now - s->lastSentMs >= period) s->Send(ctpwire::EncodeControl(ctpwire::kHeartbeat, nullptr, 0));
        if (now - s->lastReceivedMs > 3 * period) {
            Log("link %d: nothing heard for %lld s; the link is closed", s->Id(), (now - s->lastReceivedMs) / 1000);
            s->CloseNow();
        }
    }
    // Links that ended go; none of them is inside a handler now.
    m_ControlLinks.erase(std::remove_if(m_ControlLinks.begin(), m_ControlLinks.end(), [](const auto& c) { return !c->open; }),
                         m_ControlLinks.end());
}

void CBrokerServer::Step() {
    if (!m_bSilent) m_pBook->Match();
}

// ---- frames -------------------------------------------------------------------------------

void CBrokerServer::OnFrame(CBrokerSession& s, const ctpwire::Frame& f) {
    // Noted before the silent check, so that a client which went on sending during the silence is
    // not closed as quiet on the first tick after it ends.
    s.lastReceivedMs = BrokerSteadyMs();
    if (m_bSilent) return;
    const uint16_t kind = f.header.kind;
    if (kind == ctpwire::kHeartbeat) return;
    // Each kind is accepted only in its turn. A second hello, a name query after the hello, or a
    // request before it matches none of these branches and falls through to the closing of the
    // link.
    if (kind == ctpwire::kHello && !s.helloSeen) return OnHello(s, f);
    if (kind == ctpwire::kNameQuery && !s.helloSeen) return OnNameQuery(s);
    if (kind >= ctpwire::kRequestBase && kind < ctpwire::kCallbackBase && s.helloSeen) {
        // The frame points into the link's buffer, so the body is copied. The account is stored
        // with it because the link may be closed before ControlHold carries the request out.
        if (m_bHolding) {
            m_Held.push_back(HeldRequest { s.Id(), s.account, f.header, std::vector<uint8_t>(f.body, f.body + f.bodyLength) });
            return;
        }
        return OnRequest(s, f);
    }
    Log("link %d: frame kind 0x%04x out of turn; the link is closed", s.Id(), kind);
    s.CloseNow();
}

// The welcome answers the hello with the current trading day and the flow generation. The client's
// own places in the flows are kept in s.hello until a login, when ReplayFlows uses them.
void CBrokerServer::OnHello(CBrokerSession& s, const ctpwire::Frame& f) {
    std::memcpy(&s.hello, f.body, sizeof(s.hello));
    // The days are bytes from the client. A zero after the eight digits makes sure that the log
    // line and the comparison in ReplayFlows stop there.
    s.hello.privateDay[8] = s.hello.publicDay[8] = 0;
    s.helloSeen = true;
    m_pBook->UpdateTradingDay();
    ctpwire::WelcomeBody welcome {};
    welcome.frontId = m_Config.nFrontId;
    SetText(welcome.tradingDay, m_pBook->TradingDay().c_str());
    welcome.heartbeatSeconds = (uint32_t)std::max(1, m_Config.nHeartbeatSeconds);
    // The same limit that OnRequest counts against; 0 means that it sets no limit.
    welcome.queriesPerSecond = (uint32_t)std::max(0, m_Config.nQueriesPerSecond);
    welcome.queriesInFlight = 1;
    welcome.flowGeneration = m_nFlowGeneration;
    s.Send(ctpwire::EncodeControl(ctpwire::kWelcome, &welcome, sizeof(welcome)));
    Log("link %d: session %d, private flow mode %d from %s/%u, public mode %d", s.Id(), s.SessionId(), s.hello.privateMode,
        s.hello.privateDay, s.hello.privateSequence, s.hello.publicMode);
}

// The front is its own name server: it names itself.
void CBrokerServer::OnNameQuery(CBrokerSession& s) {
    // The answer is a 4-byte count followed by address fields of fixed width. The vector starts as
    // zeros, so the space after the text is already padded.
    std::vector<uint8_t> body(4 + ctpwire::kAddressLength, 0);
    const uint32_t count = 1;
    std::memcpy(body.data(), &count, 4);
    std::snprintf((char*)body.data() + 4, ctpwire::kAddressLength, "tcp://127.0.0.1:%u", m_nPort);
    s.Send(ctpwire::EncodeControl(ctpwire::kNameAnswer, body.data(), (uint32_t)body.size()));
    Log("link %d: name query answered", s.Id());
    s.Close();
}

// Takes a request in stages: the query limit first, then authentication and login, which need no
// account, then a password change forced at the first login, and only then what needs a logged-in
// account. ControlHold also calls it directly, past the checks in OnFrame.
void CBrokerServer::OnRequest(CBrokerSession& s, const ctpwire::Frame& f) {
    const uint16_t kind = f.header.kind;
    const int requestId = f.header.requestId;
    BrokerCaller caller;
    caller.frontId = m_Config.nFrontId;
    caller.sessionId = s.SessionId();
    caller.requestId = requestId;
    CBrokerSession* session = &s;
    // Holds the session by pointer and the request id by value, as s, f and the other locals are
    // gone if the book answers after this call has returned.
    caller.answer = [session, requestId](int sl, const CThostFtdcRspInfoField* info, const void* record, uint32_t size, bool last) {
        session->SendAnswer(sl, requestId, info, record, size, last);
    };
    // For failures that belong to no particular request type: it goes out as OnRspError, without a
    // record and marked as the last answer, so the client does not wait for more.
    auto error = [&](int id, const char* text) {
        const CThostFtdcRspInfoField info = Info(id, text);
        s.SendAnswer(slot::OnRspError, requestId, &info, nullptr, 0, true);
    };
    if (ctpwire::RequestShapeOf(kind).query) {
        // A sliding window of one second. With a limit of 2 and queries at 0 and 400 ms, one at
        // 900 ms is refused; at 1000 ms the first has left the window and a query passes. A
        // refused query is not entered, so retrying does not lengthen the wait.
        const long long now = BrokerSteadyMs();
        while (!s.querySends.empty() && now - s.querySends.front() >= 1000) s.querySends.pop_front();
        if (m_Config.nQueriesPerSecond > 0 && (int)s.querySends.size() >= m_Config.nQueriesPerSecond) {
            Log("link %d: query 0x%04x over the limit of %d a second", s.Id(), kind, m_Config.nQueriesPerSecond);
            return error(90, "CTP：查询未就绪，请稍后重试");
        }
        s.querySends.push_back(now);
    }
    // The records are copied out of the link's buffer, which is not aligned for them.
    auto record = [&f](auto& r) { std::memcpy(&r, f.record, sizeof(r)); };
    switch (kind) {
    case ctpwire::RequestKind(call::ReqAuthenticate): {
        CThostFtdcReqAuthenticateField r;
        record(r);
        return Authenticate(s, requestId, r);
    }
    case ctpwire::RequestKind(call::ReqUserLogin): {
        CThostFtdcReqUserLoginField r;
        record(r);
        return Login(s, requestId, r);
    }
    default: break;
    }
    // Login refused this link but remembered the account, so this one request is let through
    // without a login. The session remains logged out, and the client has to log in again
    // afterwards.
    if (!s.account && s.passwordChangeOnly && kind == ctpwire::RequestKind(call::ReqUserPasswordUpdate)) {
        CThostFtdcUserPasswordUpdateField r;
        record(r);
        return m_pBook->UpdateUserPassword(*s.passwordChangeOnly, caller, r);
    }
    if (!s.account) return error(6, "CTP:还没有登录");
    BrokerAccount& a = *s.account;
    CBrokerBook& book = *m_pBook;
    switch (kind) {
    case ctpwire::RequestKind(call::ReqUserLogout): {
        CThostFtdcUserLogoutField r;
        record(r);
        // Only the account is dropped. The link stays open with its hello and authentication, so
        // the client can log in again on it, while private and public returns stop.
        s.SendAnswer(slot::OnRspUserLogout, requestId, &kOk, &r, sizeof(r), true);
        Log("link %d: %s/%s logged out", s.Id(), a.config.broker.c_str(), a.config.user.c_str());
        s.account = nullptr;
        return;
    }
// Each case copies the record into a local of the type the call expects, then runs the action. The
// type must be the one the client sends for that call, since its size decides how many bytes are
// copied.
#define LIRANO_BROKER_CASE(callName, type, action) \
    case ctpwire::RequestKind(call::callName): {   \
        type r;                                    \
        record(r);                                 \
        action;                                    \
        return;                                    \
    }
        LIRANO_BROKER_CASE(ReqUserPasswordUpdate, CThostFtdcUserPasswordUpdateField, book.UpdateUserPassword(a, caller, r))
        LIRANO_BROKER_CASE(ReqTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField, book.UpdateFundsPassword(a, caller, r))
        LIRANO_BROKER_CASE(ReqOrderInsert, CThostFtdcInputOrderField, book.InsertOrder(a, caller, r))
        LIRANO_BROKER_CASE(ReqOrderAction, CThostFtdcInputOrderActionField, book.OrderAction(a, caller, r))
        LIRANO_BROKER_CASE(ReqSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField, book.ConfirmSettlement(a, caller, r))
        LIRANO_BROKER_CASE(ReqExecOrderInsert, CThostFtdcInputExecOrderField, book.InsertExecOrder(a, caller, r))
        LIRANO_BROKER_CASE(ReqExecOrderAction, CThostFtdcInputExecOrderActionField, book.ExecOrderAction(a, caller, r))
        LIRANO_BROKER_CASE(ReqForQuoteInsert, CThostFtdcInputForQuoteField, book.InsertForQuote(a, caller, r))
        LIRANO_BROKER_CASE(ReqOptionSelfCloseInsert, CThostFtdcInputOptionSelfCloseField, book.InsertSelfClose(a, caller, r))
        LIRANO_BROKER_CASE(ReqOptionSelfCloseAction, CThostFtdcInputOptionSelfCloseActionField, book.SelfCloseAction(a, caller, r))
        LIRANO_BROKER_CASE(ReqFromBankToFutureByFuture, CThostFtdcReqTransferField, book.Transfer(a, caller, r, true))
        LIRANO_BROKER_CASE(ReqFromFutureToBankByFuture, CThostFtdcReqTransferField, book.Transfer(a, caller, r, false))
        LIRANO_BROKER_CASE(ReqQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField, book.QueryBankBalance(a, caller, r))
        LIRANO_BROKER_CASE(ReqQueryCFMMCTradingAccountToken, CThostFtdcQueryCFMMCTradingAccountTokenField, book.QueryToken(a, caller, r))
#undef LIRANO_BROKER_CASE
    default: break;
    }
    // Whatever was not handled above is offered to the book as a query, with the raw record. False
    // means that the book does not know the kind either.
    if (!book.Query(a, caller, kind, f.record)) error(27, "CTP:不支持的功能");
}

// An empty product info in the configuration accepts any product, and an account with an empty
// code accepts any AppID and code. An unknown account and a wrong code get the same error, so the
// answer does not tell them apart; the log line names the user.
void CBrokerServer::Authenticate(CBrokerSession& s, int requestId, const CThostFtdcReqAuthenticateField& in) {
    BrokerAccount* a = m_pBook->FindAccount(Text(in.BrokerID), Text(in.UserID));
    CThostFtdcRspAuthenticateField r {};
    std::memcpy(r.BrokerID, in.BrokerID, sizeof(r.BrokerID));
    std::memcpy(r.UserID, in.UserID, sizeof(r.UserID));
    std::memcpy(r.UserProductInfo, in.UserProductInfo, sizeof(r.UserProductInfo));
    std::memcpy(r.AppID, in.AppID, sizeof(r.AppID));
    r.AppType = THOST_FTDC_APP_TYPE_Investor;
    // The front knows the client by its AppID, its product info and the broker's code for it.
    const bool product = m_Config.productInfo.empty() || Text(in.UserProductInfo) == m_Config.productInfo;
    const bool ok = a && product && (a->config.authCode.empty() || (Text(in.AppID) == a->config.appId && Text(in.AuthCode) == a->config.authCode));
    const CThostFtdcRspInfoField info = ok ? kOk : Info(63, "CTP:客户端认证失败");
    // The account is remembered, not just the success, because Login compares it: authenticating
    // as one user does not open the login of another.
    if (ok) s.authenticated = a;
    s.SendAnswer(slot::OnRspAuthenticate, requestId, &info, &r, sizeof(r), true);
    Log("link %d: authentication of %s/%s %s", s.Id(), Text(in.BrokerID).c_str(), Text(in.UserID).c_str(), ok ? "ok" : "refused");
}

void CBrokerServer::Login(CBrokerSession& s, int requestId, const CThostFtdcReqUserLoginField& in) {
    BrokerAccount* a = m_pBook->FindAccount(Text(in.BrokerID), Text(in.UserID));
    m_pBook->UpdateTradingDay();
    const struct tm now = LocalNow();
    CThostFtdcRspUserLoginField r {};
    SetText(r.TradingDay, m_pBook->TradingDay().c_str());
    SetText(r.LoginTime, TimeText(now).c_str());
    std::memcpy(r.BrokerID, in.BrokerID, sizeof(r.BrokerID));
    std::memcpy(r.UserID, in.UserID, sizeof(r.UserID));
    SetText(r.SystemName, "Lirano模拟前置");
    r.FrontID = m_Config.nFrontId;
    r.SessionID = s.SessionId();
    // All exchanges are given the front's own local time, so a client that works out clock
    // differences between them finds none.
    const std::string time = TimeText(now);
    SetText(r.SHFETime, time.c_str());
    SetText(r.DCETime, time.c_str());
    SetText(r.CZCETime, time.c_str());
    SetText(r.FFEXTime, time.c_str());
    SetText(r.INETime, time.c_str());
    SetText(r.GFEXTime, time.c_str());
    SetText(r.SysVersion, "lirano-broker 1");
    CThostFtdcRspInfoField info = kOk;
    // The order of the checks decides which error is seen. An unknown user and a wrong password
    // share one, and the forced password change comes last, so it is reached only with the right
    // password, any authentication needed, and no login on this link.
    if (!a || Text(in.Password) != a->config.password) info = Info(3, "CTP:不合法的登录");
    else if (!a->config.authCode.empty() && s.authenticated != a) info = Info(64, "CTP:客户端未认证");
    else if (s.account) info = Info(5, "CTP:重复的登录");
    else if (a->config.passwordChangeFirst) {
        // Only this once: the user is to choose a new password, the link stays for that.
        a->config.passwordChangeFirst = false;
        s.passwordChangeOnly = a;
        info = Info(140, "CTP:首次登录必须修改密码，请修改密码后重新登录");
    }
    if (info.ErrorID == 0) {
        s.account = a;
        // Filled in only on success. It tells the client the highest reference the account has
        // used, so that it can number its new orders above it.
        SetText(r.MaxOrderRef, std::to_string(a->maxOrderRef).c_str());
    }
    s.SendAnswer(slot::OnRspUserLogin, requestId, &info, &r, sizeof(r), true);
    Log("link %d: login of %s/%s session %d %s", s.Id(), Text(in.BrokerID).c_str(), Text(in.UserID).c_str(), s.SessionId(),
        info.ErrorID == 0 ? "ok" : info.ErrorMsg);
    // Comes after the login answer, so the client knows its session and trading day before the
    // first return arrives. The order is answer, flow start, private flow, public flow.
    if (info.ErrorID == 0) ReplayFlows(s);
}

// After a login the flows start where the client asked: the day's beginning, where it stopped
// on this trading day, or from now on. The client is told the place first, so that a client
// that took them from now on goes on from there after a drop.
void CBrokerServer::ReplayFlows(CBrokerSession& s) {
    const std::string& day = m_pBook->TradingDay();
    // The generation is made odd and so is never 0: a hello that carries 0 matches no front's
    // flows.
    const bool sameFlows = s.hello.flowGeneration == m_nFlowGeneration;
    // Gives the index of the first item to send. With 10 items in the flow, a client that stopped
    // at 7 on the same day and generation gets 7, and so items 8 to 10; with another day or
    // generation it gets 0 and the whole flow. A place beyond the end is cut to the count. The
    // remaining modes start at the end and replay nothing.
    auto start = [&day, sameFlows](uint8_t mode, const char* stoppedDay, uint32_t stopped, size_t count) -> size_t {
        switch (mode) {
        case THOST_TERT_RESTART: return 0;
        case THOST_TERT_RESUME: return sameFlows && day == stoppedDay ? std::min<size_t>(stopped, count) : 0;
        default: return count;
        }
    };
    const auto& privateFlow = s.account->privateFlow;
    const auto& publicFlow = m_pBook->PublicFlow();
    const size_t privateStart = start(s.hello.privateMode, s.hello.privateDay, s.hello.privateSequence, privateFlow.size());
    const size_t publicStart = start(s.hello.publicMode, s.hello.publicDay, s.hello.publicSequence, publicFlow.size());
    const ctpwire::FlowStartBody flowStart { (uint32_t)privateStart, (uint32_t)publicStart };
    s.Send(ctpwire::EncodeControl(ctpwire::kFlowStart, &flowStart, sizeof(flowStart)));
    for (size_t i = privateStart; i < privateFlow.size(); ++i) {
        const BrokerFlowItem& item = privateFlow[i];
        // Sequences count from 1, so the last one received is also the index of the next item.
        // RESUME relies on that when it uses the client's sequence directly as a start.
        s.SendFlow(ctpwire::kPrivateFlow, (uint32_t)i + 1, item.slot, item.hasInfo ? &item.info : nullptr, item.record.data(),
                   (uint32_t)item.record.size());
    }
    for (size_t i = publicStart; i < publicFlow.size(); ++i) {
        const BrokerFlowItem& item = publicFlow[i];
        s.SendFlow(ctpwire::kPublicFlow, (uint32_t)i + 1, item.slot, nullptr, item.record.data(), (uint32_t)item.record.size());
    }
}

// Sends a new item to all open links logged in to this account, so two terminals of one user both
// see it. Accounts are compared by address. A link that chose THOST_TERT_NONE gets nothing, though
// its login is otherwise normal.
void CBrokerServer::SendPrivate(BrokerAccount& a, const BrokerFlowItem& item, uint32_t sequence) {
    if (m_bSilent) return;
    for (auto& s : m_Sessions) {
        if (s->IsOpen() && s->account == &a && s->hello.privateMode != THOST_TERT_NONE)
            s->SendFlow(ctpwire::kPrivateFlow, sequence, item.slot, item.hasInfo ? &item.info : nullptr, item.record.data(),
                        (uint32_t)item.record.size());
    }
}

void CBrokerServer::SendPublic(const BrokerFlowItem& item, uint32_t sequence) {
    // Nothing is queued for later during the silence; a client gets missed items only when a login
    // replays them from the flow.
    if (m_bSilent) return;
    for (auto& s : m_Sessions) {
        if (s->IsOpen() && s->account && s->hello.publicMode != THOST_TERT_NONE)
            s->SendFlow(ctpwire::kPublicFlow, sequence, item.slot, nullptr, item.record.data(), (uint32_t)item.record.size());
    }
}

// ---- controls -------------------------------------------------------------------------------

void CBrokerServer::DropLinks() {
    Log("control: every link is dropped");
    for (auto& s : m_Sessions) s->CloseNow();
}

// Places an order as if the user had another terminal open. It goes through the same InsertOrder
// as a client's order.
std::string CBrokerServer::ControlOrder(const std::vector<std::string>& words) {
    if (words.size() != 8) return "error usage: order BROKER USER INSTRUMENT buy|sell open|close|closetoday|closeyesterday PRICE LOTS";
    BrokerAccount* a = m_pBook->FindAccount(words[1], words[2]);
    if (!a) return "error no such account";
    CThostFtdcInputOrderField in {};
    SetText(in.BrokerID, a->config.broker.c_str());
    SetText(in.InvestorID, a->config.user.c_str());
    SetText(in.UserID, a->config.user.c_str());
    SetText(in.InstrumentID, words[3].c_str());
    if (words[4] != "buy" && words[4] != "sell") return "error the side is buy or sell";
    in.Direction = words[4] == "buy" ? THOST_FTDC_D_Buy : THOST_FTDC_D_Sell;
    // The texts are the CTP offset codes as characters. An unknown word leaves the flag at zero
    // from the initialisation above, which the check after the loop turns into an error.
    const char* offsets[][2] = { { "open", "0" }, { "close", "1" }, { "closetoday", "3" }, { "closeyesterday", "4" } };
    for (const auto& o : offsets) {
        if (words[5] == o[0]) in.CombOffsetFlag[0] = o[1][0];
    }
    if (!in.CombOffsetFlag[0]) return "error the offset is open, close, closetoday or closeyesterday";
    in.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    char* end = nullptr;
    in.LimitPrice = std::strtod(words[6].c_str(), &end);
    // strtod stops at the first character it cannot use, so a remainder such as the x in 12x is
    // refused.
    if (*end || in.LimitPrice < 0) return "error the price is not a number";
    in.VolumeTotalOriginal = std::atoi(words[7].c_str());
    // A price of 0 asks for a market order that is filled at once or cancelled; a positive price
    // makes a limit order that rests for the day.
    in.OrderPriceType = in.LimitPrice > 0 ? THOST_FTDC_OPT_LimitPrice : THOST_FTDC_OPT_AnyPrice;
    in.TimeCondition = in.LimitPrice > 0 ? THOST_FTDC_TC_GFD : THOST_FTDC_TC_IOC;
    in.VolumeCondition = THOST_FTDC_VC_AV;
    in.MinVolume = 1;
    in.ContingentCondition = THOST_FTDC_CC_Immediately;
    in.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    // Another terminal writes its references right-aligned.
    SetText(in.OrderRef, Number12(++m_nNextOtherRef).c_str());
    // The confirmation is kept on the account, not on a link, so this one counts for the user's
    // other terminals as well.
    if (a->confirmedDay != m_pBook->TradingDay()) {
        a->confirmedDay = m_pBook->TradingDay();
        Log("control: the other terminal confirmed the settlement of %s/%s", a->config.broker.c_str(), a->config.user.c_str());
    }
    // No answer function is set, as there is no client link behind this order. The result is read
    // from the account's orders instead: an unchanged count means a refusal, otherwise the last
    // entry is the new order.
    BrokerCaller caller;
    caller.frontId = kOtherFront;
    caller.sessionId = kOtherSession;
    const size_t before = a->orders.size();
    m_pBook->InsertOrder(*a, caller, in);
    if (a->orders.size() == before) return "error the order was refused (see the log)";
    return "ok order ref " + Text(in.OrderRef) + " status " + std::string(1, a->orders.back().record.OrderStatus);
}

std::string CBrokerServer::ControlHold(const std::string& mode) {
    // Both keep and off end the holding of new requests. They differ in those already held: keep
    // leaves them in m_Held unanswered, and only off carries them out.
    m_bHolding = mode == "on";
    Log("control: hold %s", mode.c_str());
    if (mode != "off") return "ok hold " + mode;
    std::vector<HeldRequest> held;
    // Requests are carried out in the order they came. An open link uses the account it has now,
    // so a held login takes effect before the requests held behind it.
    held.swap(m_Held);
    int answered = 0;
    for (const HeldRequest& r : held) {
        CBrokerSession* s = nullptr;
        for (const auto& p : m_Sessions)
            if (p->Id() == r.nSession) s = p.get();
        if (!s) continue;
        ctpwire::Frame f;
        f.header = r.header;
        f.body = r.body.data();
        f.bodyLength = (uint32_t)r.body.size();
        // The frame's pointers are rebuilt into the copied body, where an info field, if flagged,
        // comes before the record. With both flags set, the record starts
        // sizeof(CThostFtdcRspInfoField) bytes in and its size is what remains.
        const uint8_t* p = f.body;
        if (f.header.flags & ctpwire::kHasInfo) {
            f.info = p;
            p += sizeof(CThostFtdcRspInfoField);
        }
        if (f.header.flags & ctpwire::kHasRecord) {
            f.record = p;
            f.recordSize = (uint32_t)(f.body + f.bodyLength - p);
        }
        // A link closed since: its request is carried out for the account it was logged in to,
        // its answers go nowhere and its returns reach the account's open links by the flow.
        const bool bClosed = !s->IsOpen();
        if (bClosed) s->account = r.pAccount;
        OnRequest(*s, f);
        // The account was lent for this one request; the closed session is left logged out, even
        // if the request was itself a login.
        if (bClosed) s->account = nullptr;
        ++answered;
    }
    return "ok hold off, " + std::to_string(answered) + " answered";
}

// A missing file is normal at the first start and leaves m_KeptDay empty, which compares before
// any day.
void CBrokerServer::ReadDayFile() {
    FILE* f = std::fopen(m_Config.dayPath.c_str(), "r");
    if (!f) return;
    char text[16] = {};
    // The width of 15 leaves room for the ending zero in the 16 bytes. Text that cannot be read
    // stays empty and is reported like any other text that is no day.
    const bool bRead = std::fscanf(f, "%15s", text) == 1;
    std::fclose(f);
    if (bRead && IsDayText(text)) {
        m_KeptDay = text;
        return;
    }
    // Kept, a text that is no day would compare after every day and keep none; without it the
    // first day the front opens is written.
    const std::string said = "the day file " + m_Config.dayPath + " holds no trading day (\"" + text + "\"): it is replaced by the day this front opens";
    Log("%s", said.c_str());
    std::fprintf(stderr, "lirano-broker: %s\n", said.c_str());
}

// The file only moves forward. Days are fixed-width digits, so comparing them as text orders them
// in time, and setting the front back to an earlier day leaves the file as it is.
void CBrokerServer::KeepDay(const std::string& day) {
    if (day <= m_KeptDay) return;
    FILE* f = std::fopen(m_Config.dayPath.c_str(), "w");
    bool bKept = f && std::fprintf(f, "%s\n", day.c_str()) > 0;
    // The text may still be in the buffer after fprintf, so a full disk can show up only at the
    // close. m_KeptDay changes only after success, so a failed write is tried again when the day
    // is next reported.
    if (f && std::fclose(f) != 0) bKept = false;
    if (!bKept) {
        Log("cannot keep the trading day %s in %s", day.c_str(), m_Config.dayPath.c_str());
        return;
    }
    m_KeptDay = day;
}

// Carries out one command and returns its reply, beginning with ok or error, without the newline
// that the control link adds. For most commands a wrong number of words matches no branch and ends
// in the unknown command error; order gives its own usage line.
std::string CBrokerServer::Control(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string w; stream >> w;) words.push_back(w);
    if (words.empty()) return "error empty command";
    const std::string& command = words[0];
    if (command == "drop") {
        DropLinks();
        return "ok dropped";
    }
    if (command == "silent" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        m_bSilent = words[1] == "on";
        Log("control: silent %s", words[1].c_str());
        return "ok silent " + words[1];
    }
    if (command == "order") return ControlOrder(words);
    if (command == "hold" && words.size() == 2 && (words[1] == "on" || words[1] == "keep" || words[1] == "off")) return ControlHold(words[1]);
    if (command == "status" && words.size() == 1) {
        std::string states = "ok status";
        for (const auto& e : CBrokerInstruments::Exchanges()) states += " " + e.first + " " + std::string(1, m_pBook->ExchangeStatus(e.first));
        return states;
    }
    if (command == "status" && words.size() == 3 && words[2].size() == 1) {
        return m_pBook->SetExchangeStatus(words[1], words[2][0]) ? "ok status " + words[1] + " " + words[2] : "error no such exchange or state";
    }
    if (command == "notice" && words.size() >= 2) {
        // The text is taken from the line and not from the words, which keeps the spacing inside
        // it: two spaces between words stay two.
        const size_t start = line.find_first_not_of(' ', line.find("notice") + 6);
        // The control line is typed in a terminal (UTF-8); a front's texts are GB18030.
        m_pBook->AddTradingNotice(platform::Utf8ToGbk(line.substr(start)));
        return "ok notice";
    }
    if (command == "exercise" && words.size() == 4 && words[3].size() == 1) {
        BrokerAccount* a = m_pBook->FindAccount(words[1], words[2]);
        if (!a) return "error no such account";
        return "ok exercise " + std::to_string(m_pBook->EndExecOrders(*a, words[3][0]));
    }
    if (command == "fill" && (words.size() == 3 || words.size() == 4)) {
        BrokerAccount* a = m_pBook->FindAccount(words[1], words[2]);
        if (!a) return "error no such account";
        // Without a fourth word the book gets an empty order id, the form of the command that
        // names no single order.
        const int filled = m_pBook->FillWorkingOrders(*a, words.size() == 4 ? words[3] : std::string());
        Log("control: %d working orders of %s/%s filled", filled, words[1].c_str(), words[2].c_str());
        return "ok filled " + std::to_string(filled);
    }
    if (command == "nextday" && words.size() == 1) {
        // A front closes its links between the sessions; the clients come back to the new day.
        if (!m_pBook->OpenNextTradingDay()) return "error no trading day after " + m_pBook->TradingDay();
        // Copied after the book has moved on, so that the log and the reply name the new day. The
        // links are dropped last, and clients that reconnect get that day in their welcome.
        const std::string day = m_pBook->TradingDay();
        Log("control: the night session of %s opens", day.c_str());
        DropLinks();
        return "ok day " + day;
    }
    if (command == "day" && words.size() == 2) {
        // The book keeps its day when the text is refused, and the links are then left open; they
        // are dropped only after a change, as clients learn the day at the hello and the login.
        if (!m_pBook->SetTradingDay(words[1])) return "error not a day: YYYYMMDD";
        Log("control: the front answers trading day %s", m_pBook->TradingDay().c_str());
        DropLinks();
        return "ok day " + m_pBook->TradingDay();
    }
    if (command == "help")
        return "ok drop | silent on|off | order BROKER USER INSTRUMENT buy|sell open|close|closetoday|closeyesterday PRICE LOTS | "
               "status [EXCHANGE CODE] | notice TEXT | exercise BROKER USER RESULT | fill BROKER USER [ORDERSYSID] | nextday | "
               "day YYYYMMDD | hold on|keep|off";
    return "error unknown command (try help)";
}
