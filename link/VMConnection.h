#pragma once
// One TCP link to a market-data station: connect, login, framing, the send queue, receive
// reassembly and the close, each reported to the owner window.
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "link/LinkFrame.h"
#include "link/ProxyNegotiation.h"
#include "link/VmTcp.h"
#include "platform/core/MemoryPoison.h"
#include "platform/core/String.h"
#include "platform/net/AsyncSocket.h"

class VMSocket;
class VMConnection;

// Called once the connection has reported its close; the registry removes and destroys it.
typedef void (*VMCloseHandler)(VMConnection* pConnection);

class VMConnection {
public:
    VMConnection(HWND hOwner, UINT nMessageId, VMCloseHandler pfnCloseHandler, VMHANDLE hSelf);
    ~VMConnection();  // performs and reports a close still due, without calling the handler
    VMConnection(const VMConnection&) = delete;
    VMConnection& operator=(const VMConnection&) = delete;

    VMHANDLE Handle() const { return m_hSelf; }
    void SetClientValue(int32_t nValue) { m_nClientValue = nValue; }

    // 1 when the asynchronous connect was started, 0 when it failed.
    int ConnectDirect(const char* pszHost, UINT nPort, const char* pszUser, const char* pszPassword,
                      int nLoginType);
    int ConnectViaProxy(const char* pszHost, UINT nPort, const char* pszUser, const char* pszPassword,
                        int nLoginType, const char* pszProxyHost, UINT nProxyPort, int nProxyKind,
                        const char* pszProxyUser, const char* pszProxyPassword);
    // Frames and queues one message; 1 queued, 0 refused.
    int QueueFrame(const void* pData, int nLength);
    void CloseByPeer() { RequestClose(true); }
    void CloseLocally() { RequestClose(false); }
    bool IsLoggedIn() const { return m_nState == kLoggedIn; }
    // The unframed alive byte, when the link is up and nothing waits to be sent.
    void SendAliveSign();
    // The library forgets this connection: it closes without reporting. True when it may be
    // destroyed now; otherwise it closes once its notification in progress has returned.
    bool Forget();

    // Socket events.
    void OnConnected(bool bSuccess);
    void OnReceive();
    void SendStep();

    // Proxy kinds: "Used" of [ProxySet].
    enum { kProxyNone = 0, kProxySocks4 = 1, kProxySocks5 = 2, kProxyHttp10 = 3, kProxyHttp11 = 4 };
    static constexpr int kHostSize = 80;        // host names of the proxy block, NUL included
    static constexpr int kRequestSize = 300;    // a first request to the proxy, NUL included
    static constexpr int kProxyReplySize = 1535;

    static constexpr int kMaxWaitingFrames = 2001;
    static constexpr int kSendStep = 1024;
    // A receive takes all the socket read ahead at once, where it lies; the round of receive
    // handlers, which reads the socket again for a bounded time only, gives the event loop back.
    static constexpr int kReceiveStep = CAsyncSocket::kReadAhead;
    static constexpr int kMaxLoginLength = 80;
    static constexpr DWORD kMaxPayload = kMaxFramePayload;

private:
    enum { kIdle = 0, kProxy = 1, kLoginSent = 2, kLoggedIn = 3 };

    struct SendItem {
        std::vector<BYTE> buffer;  // the whole frame, header included
        int total { 0 };
        int sent { 0 };
    };

    bool CreateSocket();
    int StartConnect(const char* pszHost, UINT nPort);
    bool BuildFirstRequest();
    void SendFirstRequest();
    bool SendProxyBytes(const std::vector<BYTE>& bytes);
    void OnProxyReply();
    ProxyStep JudgeProxyReply(size_t& nReplyLength) const;
    ProxyStep JudgeHttpReply(size_t& nReplyLength) const;
    void SendLogin();
    bool OnLoginReply(const BYTE* pReply, int nLength);
    // Walks received bytes; false when the walk must stop (the connection may be gone).
    bool WalkReceived(const BYTE* pBytes, int nCount);
    // The frames that the received bytes hold whole from index i on, header and all: each
    // one's header's and completion's notifications at once. The index after them, or -1 when
    // the walk must stop.
    int HandOnWholeFrames(const BYTE* pBytes, int i, int nCount);
    bool CompleteFrame();
    // The frame begun in place into the payload block, before the socket reads over it; false
    // when the walk must stop.
    bool GatherFrame();
    const BYTE* FrameBytes() const { return m_pFrameInPlace ? m_pFrameInPlace : m_Payload.Data(); }
    DWORD FrameSize() const { return m_pFrameInPlace ? m_nInPlace : m_Payload.Size(); }
    void Fail();
    void ResetReceive();
    void RequestClose(bool bByPeer);
    // The end of a socket event's handler.
    void FinishEvent();
    void PerformClose();
    void NotifySync(WPARAM wParam, const void* pRecord);
    void NotifyData(int nKind, int nEvent, int nTotal, int nDone, const BYTE* pData);

    HWND m_hOwner;
    int32_t m_nState { kIdle };
    int32_t m_nClientValue { 0 };
    std::unique_ptr<VMSocket> m_pSocket;
    std::deque<std::unique_ptr<SendItem>> m_SendQueue;
    UINT m_nMessageId;
    VMCloseHandler m_pfnCloseHandler;
    BYTE m_bSending { 0 };
    CFrameHeaderReader m_HeaderReader;
    BYTE m_bInPayload { 0 };
    // The frame being received, once it cannot stay where the socket read it. It grows with the
    // bytes received, never ahead of them to the declared size, by realloc: a large block moves
    // its pages instead of copying its bytes. The block is kept for the next frame unless it grew
    // large.
    class CPayload {
    public:
        CPayload() = default;
        CPayload(const CPayload&) = delete;
        CPayload& operator=(const CPayload&) = delete;
        ~CPayload();
        // The first room for a frame of nTotal bytes; false without memory.
        bool Start(DWORD nTotal);
        // A whole frame's payload as the owner gets it: where it was received, or a copy in the
        // block while copies are made for the memory checker; null without memory for the copy.
        const BYTE* Whole(const BYTE* pBytes, DWORD nCount);
        // False without memory for them.
        bool Append(const BYTE* pBytes, DWORD nCount);
        // Whether Whole copies: where the memory checker would not see a read past the frame.
        static bool CopiesWhole() { return platform::kMemoryChecked && platform::CopiesForChecking(); }
        void Reset();
        const BYTE* Data() const { return m_pBytes; }
        DWORD Size() const { return m_nSize; }

    private:
        bool Grow(DWORD nCount);
        void ShowFrame();
        void Release();

        BYTE* m_pBytes { nullptr };
        DWORD m_nSize { 0 };
        DWORD m_nCapacity { 0 };
        DWORD m_nTotal { 0 };
        bool m_bLarge { false };  // a large block of the frame's size, never grown
    };
    CPayload m_Payload;
    DWORD m_nPayloadTotal { 0 };
    // The frame being received while its bytes so far stay where the socket read them; null once
    // they are gathered in m_Payload.
    const BYTE* m_pFrameInPlace { nullptr };
    DWORD m_nInPlace { 0 };
    int32_t m_nNotifyDepth { 0 };
    BYTE m_bClosePending { 0 };
    BYTE m_bByPeer { 0 };
    int32_t m_nLoginType { 0 };
    CString m_strUser;
    CString m_strPassword;
    // Proxy block.
    char m_szStationHost[kHostSize] {};
    WORD m_nStationPort { 0 };
    int32_t m_nProxyKind { kProxyNone };
    BYTE m_nStage { 0 };
    BYTE m_bWithCredentials { 0 };
    CString m_strProxyUser;
    CString m_strProxyPassword;
    char m_szProxyHost[kHostSize] {};
    WORD m_nProxyPort { 0 };
    std::vector<BYTE> m_FirstRequest;
    std::vector<BYTE> m_ProxyReply;  // the current stage's reply, collected over reads

    VMHANDLE m_hSelf;
    bool m_bSilent { false };        // forgotten by the library: close without a record
    bool m_bInReceive { false };     // a modal loop inside a notification may deliver socket
    bool m_bInSendStep { false };    // events again: they wait for the running handler
    // The link gave up (a corrupt stream, no memory for a frame, a failed send): its close is
    // pending or done, and nothing received is handed on any more.
    bool m_bFailed { false };
    bool m_bReselect { false };
    std::shared_ptr<char> m_pAlive { std::make_shared<char>() };  // expires with the object
};
