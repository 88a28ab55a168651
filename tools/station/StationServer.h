#pragma once
// The market-data station simulator: listens on 127.0.0.1, speaks the link's frames, answers
// logins as configured and hands every later frame to the handler of its request type (the
// u16 at the start of the payload). It runs on the caller's thread and event loop, so tests
// drive it next to the client in one process.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "tools/station/StationConfig.h"
#include "tools/station/StationSession.h"

class CStationListener;
class CStationUdp;
class CStationInitialData;
class CStationQuoteFeed;
class CStationMarket;
class CStationNews;

// A message 0x0C00 a user sent: feedback to the operator, or a notice of the privileged user.
struct StationFeedback {
    CString strSender;
    CString strText;
    CString strTarget;  // a notice's user; empty for all
    bool bNotice { false };
    bool bRefused { false };  // a notice from a user without the right
};

// A station message: the 12-byte header {0x0C00, 0, 0, seq, 0}, the u32 text length at 10
// (nDeclaredLength, or the text's own when negative) and the text from 14.
std::vector<BYTE> StationMessage(const char* pszText, WORD wSeq = 0, int nDeclaredLength = -1);

// One line of what the station received, for tests to check.
struct StationLogEntry {
    enum Kind { kConnect, kLogin, kFrame, kAlive, kClose, kProbe };
    Kind kind;
    int nSession;            // for a probe: the sender's UDP port
    std::vector<BYTE> data;  // the payload of a login or a frame, a probe's datagram
};

class CStationServer {
public:
    // A handler answers through the session (SendFrame); payload holds the whole request.
    typedef std::function<void(CStationSession& session, const BYTE* pPayload, int nLength)> Handler;

    explicit CStationServer(StationConfig config = {});
    ~CStationServer();
    CStationServer(const CStationServer&) = delete;
    CStationServer& operator=(const CStationServer&) = delete;

    // Listens on 127.0.0.1:nPort (0: a free port, see Port()) and answers the speed test's UDP
    // probes on 127.0.0.1:nPort + 1 (with a free port, one whose neighbour is free too); false
    // when the TCP port cannot be had.
    bool Start(UINT nPort = 0);
    void Stop();  // closes the listener, the UDP socket and every session
    UINT Port() const { return m_nPort; }
    bool AnswersProbes() const;
    // A datagram from the station's UDP port to 127.0.0.1:nPort.
    int SendDatagram(const std::vector<BYTE>& bytes, UINT nPort);

    StationConfig& Config() { return m_Config; }
    // The instruments it serves (the initial-data requests are answered from the start), built
    // on first use from the seed and the clock.
    const CStationInitialData& InitialData();
    // Its instruments' market, every reply's figures (MarketDay.h), made on first use.
    CStationMarket& Market();
    // The quotes it pushes to the sessions.
    CStationQuoteFeed& QuoteFeed() { return *m_pQuoteFeed; }
    // The news it serves, made on first use from the seed and the news key factors.
    const CStationNews& News();
    // Gone with the server: delayed work holds it weakly.
    std::weak_ptr<char> Alive() const { return m_pAlive; }
    void SetHandler(WORD wRequestType, Handler handler);

    int SessionCount() const { return (int)m_Sessions.size(); }
    CStationSession* Session(int nIndex) const;  // in accept order, closed ones included
    CStationSession* LastSession() const;
    // Sends one frame to every logged-in session.
    void Broadcast(const void* pPayload, int nLength);
    // A station message (reply 0x0C00) to every logged-in session.
    void BroadcastStationMessage(const char* pszText, WORD wSeq = 0);
    // Closes every session and goes on listening.
    void CloseSessions();

    const std::vector<StationLogEntry>& Log() const { return m_Log; }
    int Count(StationLogEntry::Kind kind) const;
    // Payloads of the frames received after the logins, in order.
    std::vector<std::vector<BYTE>> Frames() const;
    void ClearLog() { m_Log.clear(); }
    // The messages 0x0C00 received, in order.
    std::vector<StationFeedback>& Feedback() { return m_Feedback; }

    // Used by the sessions.
    void OnAccept();
    void AddLog(StationLogEntry::Kind kind, int nSession, std::vector<BYTE> data = {});
    void Dispatch(CStationSession& session, const std::vector<BYTE>& payload);
    void OnProbe();
    // Runs fn after ms on this thread's event loop.
    static void After(int nMs, std::function<void()> fn);

private:
    StationConfig m_Config;
    std::unique_ptr<CStationListener> m_pListener;
    std::unique_ptr<CStationUdp> m_pUdp;
    UINT m_nPort { 0 };
    std::vector<std::unique_ptr<CStationSession>> m_Sessions;
    std::map<WORD, Handler> m_Handlers;
    std::vector<StationLogEntry> m_Log;
    std::shared_ptr<char> m_pAlive { std::make_shared<char>() };  // for delayed echoes
    std::unique_ptr<CStationInitialData> m_pInitialData;
    std::unique_ptr<CStationMarket> m_pMarket;
    std::unique_ptr<CStationQuoteFeed> m_pQuoteFeed;
    bool m_bQuoteSteps { false };  // the feed's timer runs
    void StepQuotesLater();
    std::unique_ptr<CStationNews> m_pNews;
    std::vector<StationFeedback> m_Feedback;
};

// Takes feedback and notices (0x0C00): a notice of the privileged user goes to its user, or to
// every logged-in user, as a station message.
void RegisterFeedbackHandlers(CStationServer& server);
