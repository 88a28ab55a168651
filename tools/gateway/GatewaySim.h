#pragma once
// The operator's own trade gateway, simulated: listens on 127.0.0.1, reads the link's frames,
// checks the hello that must open every connection (a bad one ends it), opens envelopes and
// answers each with an envelope of its own around the same body, and sends alive bytes. It can
// be told to go silent or to drop its links. It runs on the caller's thread and event loop, so
// tests drive it next to the client in one process; the envelopes use the gateway key of the
// process (SetGatewayKey) unless it is given one of its own. An envelope it cannot open is
// answered with the gateway's configuration error.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/LinkFrame.h"
#include "platform/core/Types.h"

class CGatewaySimListener;
class CGatewaySimSocket;
class CGatewaySimServer;

struct GatewaySimConfig {
    int nAliveMs { 30000 };  // between alive bytes to every greeted session; 0 none
    bool bSilent { false };  // no alive bytes, no answers
};

// What a client's hello said.
struct GatewayHello {
    std::string strText1;
    std::string strText2;
    std::string strIpHex;  // empty when the client left it out
    std::string strMac;    // " " when the client's lookup failed
};

// The hello of a payload; false when it is not one as the link builds it.
bool ParseGatewayHello(const std::vector<BYTE>& payload, GatewayHello& hello);

// One line of what the gateway saw, for tests to check.
struct GatewaySimLogEntry {
    enum Kind { kConnect, kHello, kBadHello, kFrame, kEnvelope, kBadEnvelope, kClose };
    Kind kind;
    int nSession;
    std::vector<BYTE> data;  // a frame's payload, an envelope's plain body
};

class CGatewaySimSession {
public:
    CGatewaySimSession(CGatewaySimServer* pServer, int nId);
    ~CGatewaySimSession();
    CGatewaySimSession(const CGatewaySimSession&) = delete;
    CGatewaySimSession& operator=(const CGatewaySimSession&) = delete;

    int Id() const { return m_nId; }
    bool IsOpen() const { return m_pSocket != nullptr; }
    bool IsGreeted() const { return m_bGreeted; }
    const GatewayHello& Hello() const { return m_Hello; }
    const char* SessionCode() const { return m_szSessionCode; }

    void SendFrame(const std::vector<BYTE>& payload);
    // The body in an envelope under this session's code.
    void SendEnciphered(const std::vector<BYTE>& body);
    // Unframed bytes: alive bytes, garbage, part of a frame.
    void SendRaw(const std::vector<BYTE>& bytes);
    void CloseNow();

    // Socket events.
    CGatewaySimSocket& Socket();
    void OnReceive();
    void OnSend();
    void OnPeerClose();

private:
    void OnFrame(std::vector<BYTE>& payload);
    void Flush();

    CGatewaySimServer* m_pServer;
    int m_nId;
    std::unique_ptr<CGatewaySimSocket> m_pSocket;
    bool m_bGreeted { false };
    GatewayHello m_Hello;
    char m_szSessionCode[9] {};
    CFrameHeaderReader m_HeaderReader;
    bool m_bInPayload { false };
    DWORD m_nPayloadTotal { 0 };
    std::vector<BYTE> m_Payload;
    std::vector<BYTE> m_Out;
};

class CGatewaySimServer {
public:
    // A handler answers a message (a plain frame, or an envelope's body) of its type, the u16
    // at its start, through the session.
    typedef std::function<void(CGatewaySimSession& session, const std::vector<BYTE>& message, bool bEnciphered)>
        Handler;
    // The largest frame it takes; a larger one ends the session.
    static constexpr DWORD kMaxPayload = 1u << 20;

    explicit CGatewaySimServer(GatewaySimConfig config = {});
    ~CGatewaySimServer();
    CGatewaySimServer(const CGatewaySimServer&) = delete;
    CGatewaySimServer& operator=(const CGatewaySimServer&) = delete;

    // Listens on 127.0.0.1:nPort (0: a free port, see Port()); false when it cannot.
    bool Start(UINT nPort = 0);
    void Stop();
    UINT Port() const { return m_nPort; }
    const GatewaySimConfig& Config() const { return m_Config; }

    // Controls: silence (no alive bytes, no answers) and dropping every link.
    void SetSilent(bool bSilent) { m_Config.bSilent = bSilent; }
    bool IsSilent() const { return m_Config.bSilent; }
    void DropLinks();
    void SetHandler(WORD wType, Handler handler) { m_Handlers[wType] = std::move(handler); }
    // The envelope key of this side; empty: the process's (SetGatewayKey).
    void SetKey(const std::string& strKey) { m_strKey = strKey; }
    const char* Key() const;
    // Told of every entry of the log as it is made.
    std::function<void(const GatewaySimLogEntry& entry)> onLogEntry;
    // Called once a session's hello was taken.
    std::function<void(CGatewaySimSession& session)> onGreeted;

    int SessionCount() const { return (int)m_Sessions.size(); }
    CGatewaySimSession* Session(int nIndex) const;  // in accept order, closed ones included
    CGatewaySimSession* LastSession() const;
    int OpenSessions() const;

    const std::vector<GatewaySimLogEntry>& Log() const { return m_Log; }
    int Count(GatewaySimLogEntry::Kind kind) const;
    std::vector<std::vector<BYTE>> Of(GatewaySimLogEntry::Kind kind) const;

    // Used by the sessions and the timer.
    void OnAccept();
    void AddLog(GatewaySimLogEntry::Kind kind, int nSession, std::vector<BYTE> data = {});
    void OnMessage(CGatewaySimSession& session, const std::vector<BYTE>& message, bool bEnciphered);
    void SendAliveBytes();

private:
    GatewaySimConfig m_Config;
    std::unique_ptr<CGatewaySimListener> m_pListener;
    UINT m_nPort { 0 };
    UINT_PTR m_nAliveTimer { 0 };
    std::vector<std::unique_ptr<CGatewaySimSession>> m_Sessions;
    std::map<WORD, Handler> m_Handlers;
    std::vector<GatewaySimLogEntry> m_Log;
    std::string m_strKey;
};
