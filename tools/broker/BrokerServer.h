#pragma once
// lirano-broker's front: listens on 127.0.0.1, speaks the frames of ctp/CtpWire.h to our CTP
// library (also as its name server), authenticates and logs users in, hands their requests to
// the books, sends answers and the private and public flows (replayed from where a client
// stopped), and keeps idle links alive with heartbeats. It runs on the caller's thread and
// event loop, so tests drive it next to the library in one process.
//
// Controls, for fault tests and the demo (Control(), or one text line each on the control
// port): "drop" ends every link; "silent on" / "silent off" stops and resumes answering
// anything; "order BROKER USER INSTRUMENT buy|sell open|close|closetoday|closeyesterday PRICE
// LOTS" places an order from another terminal (PRICE 0: at any price); "status EXCHANGE CODE"
// sets an exchange's trading state (CODE '0'-'6' of the interface, '2' trading, '6' closed),
// "status" alone lists every exchange's;
// "hold on|keep|off" keeps requests unanswered, answers new ones while keeping those held, and
// handles the held ones (see ControlHold);
// "notice TEXT" pushes a trading notice to every account; "fill BROKER USER [ORDERSYSID]" fills
// the account's working orders (or the one) whole at their own price, also while no client is
// logged in; "nextday" opens the next trading day's night session and drops every link; "day
// YYYYMMDD" answers that trading day from now on, an earlier one too (a front that has not rolled
// over yet), and drops every link; "help" lists them.
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ctp/CtpWire.h"
#include "platform/core/Types.h"
#include "tools/broker/BrokerBook.h"
#include "tools/broker/BrokerConfig.h"
#include "tools/broker/BrokerSession.h"

class CBrokerListener;
class CBrokerControlLink;
class CStationInitialData;

class CBrokerServer {
public:
    explicit CBrokerServer(BrokerConfig config);
    ~CBrokerServer();
    CBrokerServer(const CBrokerServer&) = delete;
    CBrokerServer& operator=(const CBrokerServer&) = delete;

    // Listens on 127.0.0.1:nPort (0: a free port, see Port()); false when it cannot.
    bool Start(UINT nPort = 0);
    // The control port on 127.0.0.1:nPort (0: a free one, see ControlPort()).
    bool StartControl(UINT nPort = 0);
    void Stop();
    UINT Port() const { return m_nPort; }
    UINT ControlPort() const { return m_nControlPort; }

    BrokerConfig& Config() { return m_Config; }
    CBrokerBook& Book() { return *m_pBook; }

    // A control line and its one-line answer ("ok ..." or "error ...").
    std::string Control(const std::string& line);
    void DropLinks();
    void SetSilent(bool silent) { m_bSilent = silent; }
    // Matches the working orders now (the timer does it every nMatchIntervalMs).
    void Step();

    int SessionCount() const { return (int)m_Sessions.size(); }
    CBrokerSession* Session(int nIndex) const;  // in accept order, closed ones included
    int OpenLinks() const;
    const std::vector<std::string>& LogLines() const { return m_LogLines; }
    void Log(const char* format, ...);
    // While held, log lines wait, the book's made later, and the last release writes them in
    // order: the answers to a link's frames go out before the lines are made and written.
    void HoldLog() { ++m_nLogHeld; }
    void ReleaseLog();

    // Used by the links.
    void OnAccept();
    void OnControlAccept();
    void OnFrame(CBrokerSession& session, const ctpwire::Frame& frame);

private:
    void OnHello(CBrokerSession& s, const ctpwire::Frame& f);
    void OnNameQuery(CBrokerSession& s);
    void OnRequest(CBrokerSession& s, const ctpwire::Frame& f);
    void Authenticate(CBrokerSession& s, int requestId, const CThostFtdcReqAuthenticateField& in);
    void Login(CBrokerSession& s, int requestId, const CThostFtdcReqUserLoginField& in);
    void ReplayFlows(CBrokerSession& s);
    void SendPrivate(BrokerAccount& a, const BrokerFlowItem& item, uint32_t sequence);
    void SendPublic(const BrokerFlowItem& item, uint32_t sequence);
    void Tick();
    void TickLater();
    std::string ControlOrder(const std::vector<std::string>& words);
    // "hold on|keep|off": requests are kept unanswered while on (an answer arriving late, while
    // the client has a box open); "keep" answers new requests at once while those kept go on
    // waiting (a request path that lags a reconnected client's queries); "off" handles the kept
    // ones in order, those of a link closed since as well: the front had them.
    std::string ControlHold(const std::string& mode);
    // The day the config's day file keeps, into m_KeptDay; a file that holds none is said.
    void ReadDayFile();
    // Writes the day to the config's day file when it is later than the one kept there.
    void KeepDay(const std::string& day);

    BrokerConfig m_Config;
    std::unique_ptr<CStationInitialData> m_pInstruments;
    std::unique_ptr<CBrokerBook> m_pBook;
    std::unique_ptr<CBrokerListener> m_pListener;
    std::unique_ptr<CBrokerListener> m_pControlListener;
    std::vector<std::unique_ptr<CBrokerControlLink>> m_ControlLinks;
    UINT m_nPort { 0 };
    UINT m_nControlPort { 0 };
    std::vector<std::unique_ptr<CBrokerSession>> m_Sessions;
    int m_nNextSessionId { 0x1001 };
    int m_nNextOtherRef { 0 };
    uint32_t m_nFlowGeneration { 1 };
    bool m_bSilent { false };
    // Requests held by "hold on": the session by its id, the frame's header and body.
    struct HeldRequest {
        int nSession;
        BrokerAccount* pAccount;  // the link's account when it came: a closed link forgets it
        ctpwire::FrameHeader header;
        std::vector<uint8_t> body;
    };
    bool m_bHolding { false };
    std::vector<HeldRequest> m_Held;
    bool m_bTicking { false };
    long long m_nLastMatchMs { 0 };
    void LogText(const char* text);
    void WriteLogLine(const char* text);

    std::vector<std::string> m_LogLines;
    FILE* m_pLogFile { nullptr };
    int m_nLogHeld { 0 };
    std::vector<std::function<std::string()>> m_HeldLines;
    time_t m_nStampTime { -1 };  // the second m_szStamp shows
    char m_szStamp[32] {};
    std::string m_KeptDay;  // what the day file holds
    std::shared_ptr<char> m_pAlive { std::make_shared<char>() };
};
