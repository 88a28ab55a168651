#pragma once
// One client connection of the simulated station: reads frames, answers the login, hands
// requests to the server's handlers and writes what it is told to, in the configured pieces.
#include <memory>
#include <set>
#include <vector>

#include "link/LinkFrame.h"
#include "platform/net/AsyncSocket.h"
#include "platform/core/String.h"

class CStationServer;
class CStationSocket;

// What the client sent in its login message.
struct StationLogin {
    int nLoginType { -1 };
    CString strUser;
    CString strPassword;
    int32_t nClientValue { 0 };
};

// A frame of the link's format around a payload; the header alone may declare any length.
std::vector<BYTE> StationFrame(const void* pPayload, int nLength);
std::vector<BYTE> StationFrameHeader(DWORD nDeclaredLength);

class CStationSession {
public:
    CStationSession(CStationServer* pServer, int nId);
    ~CStationSession();
    CStationSession(const CStationSession&) = delete;
    CStationSession& operator=(const CStationSession&) = delete;

    int Id() const { return m_nId; }
    bool IsOpen() const { return m_pSocket != nullptr; }
    bool IsLoggedIn() const { return m_bLoggedIn; }
    const StationLogin& Login() const { return m_Login; }
    // The client's panes that asked for data and are not gone yet (request 0x5000).
    std::set<WORD>& Panes() { return m_Panes; }
    // The big-order threshold the client last chose (request 0x0001); 1 until it chooses.
    BYTE BigOrderLevel() const { return m_nBigOrderLevel; }
    void SetBigOrderLevel(BYTE level) { m_nBigOrderLevel = level; }

    void SendFrame(const void* pPayload, int nLength);
    void SendFrame(const std::vector<BYTE>& payload) { SendFrame(payload.data(), (int)payload.size()); }
    // Unframed bytes: alive signs, garbage, the first part of a frame.
    void SendRaw(const void* pBytes, int nLength);
    void SendRaw(const std::vector<BYTE>& bytes) { SendRaw(bytes.data(), (int)bytes.size()); }
    void SendAlive();
    // Closes once everything written so far is out.
    void Close();
    void CloseNow();

    // Socket events.
    CAsyncSocket& Socket();
    void OnReceive();
    void OnSend();
    void OnPeerClose();

    static constexpr DWORD kMaxPayload = kMaxFramePayload;

private:
    void Walk(const BYTE* pBytes, int nCount);
    void OnFrame(std::vector<BYTE>& payload);
    void OnLoginFrame(const std::vector<BYTE>& payload);
    void Flush();

    CStationServer* m_pServer;
    int m_nId;
    std::unique_ptr<CStationSocket> m_pSocket;
    bool m_bLoggedIn { false };
    bool m_bLoginSeen { false };
    StationLogin m_Login;
    std::set<WORD> m_Panes;
    BYTE m_nBigOrderLevel { 1 };

    CFrameHeaderReader m_HeaderReader;
    bool m_bInPayload { false };
    DWORD m_nPayloadTotal { 0 };
    std::vector<BYTE> m_Payload;

    std::vector<BYTE> m_Out;
    size_t m_nOutDone { 0 };
    size_t m_nSplitIndex { 0 };
    int m_nPieceLeft { 0 };
    bool m_bPausing { false };
    bool m_bCloseWhenFlushed { false };
    std::shared_ptr<char> m_pAlive { std::make_shared<char>() };
};
