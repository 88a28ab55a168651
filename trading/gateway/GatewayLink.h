#pragma once
// The link of one account to the operator's own trade gateway: one TCP connection, direct or
// through the configured proxy, a hello first, every message framed both ways (link/LinkFrame.h),
// sends queued and pumped 1024 bytes a writable notification, envelopes unwrapped, and every
// notification to the trade bar's window. It lives on the GUI thread; only Send may be called
// from another thread.
#include <atomic>
#include <ctime>
#include <deque>
#include <memory>
#include <vector>

#include "link/LinkFrame.h"
#include "link/ProxyNegotiation.h"
#include "market/AppMessages.h"
#include "platform/core/String.h"
#include "platform/net/AsyncSocket.h"
#include "trading/book/TradeBook.h"

class CGatewayLink;

// One server entry of the trade INI as a link dials it: the gateway's address and port and the
// two texts of the hello.
struct GatewayServer {
    const char* pszHost;
    UINT nPort;
    const char* pszHello1;
    const char* pszHello2;
};

// What WM_GATEWAY_PACKET carries in lParam: the message, and four fields the link leaves zero
// for a holder to fill. A handler that keeps the message moves pPacket out (and returns
// non-zero); whatever is left is freed by the link.
struct GatewayDelivery {
    std::unique_ptr<BYTE[]> pPacket;
    int32_t nLength { 0 };
    int32_t nReceived { 0 };     // bytes of it received: all of them
    int32_t nTimeHeld { 0 };     // when held (g_CurTimeT); non-zero marks a replay
    int32_t nWParam { 0 };       // the message's wParam, for the replay
    BYTE nMatchByte { 0 };       // the market character of the order it waits for
    int32_t nMatchNumber { 0 };  // that order's number
};

// The link's socket: hands its four notifications to the link.
class CGatewayLinkSocket : public CAsyncSocket {
public:
    explicit CGatewayLinkSocket(CGatewayLink* pLink) : m_pLink(pLink) {}

protected:
    void OnReceive(int nErrorCode) override;
    void OnSend(int nErrorCode) override;
    void OnConnect(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

private:
    CGatewayLink* m_pLink;
};

class CGatewayLink {
public:
    enum State {
        kClosed = 1,
        kProxyConnecting = 2,
        kProxyNegotiating = 3,
        kConnecting = 4,  // directly
        kConnected = 5,
    };
    static constexpr int kRetrySeconds = 60;     // between connection attempts
    static constexpr int kAliveSeconds = 90;     // between liveness checks
    static constexpr int kPiece = 1024;          // one read, one send
    static constexpr int kMaxQueued = 8000;
    static constexpr int kProxyReplySize = 1039;
    // A frame declaring more is taken for a broken stream, never allocated.
    static constexpr DWORD kMaxPayload = 1u << 20;

    CGatewayLink();
    virtual ~CGatewayLink();  // closes a remaining socket without a notification
    CGatewayLink(const CGatewayLink&) = delete;
    CGatewayLink& operator=(const CGatewayLink&) = delete;

    // 1 when an attempt started, 0 when refused: within 60 s of the last attempt, no host or
    // port, or a connect that failed at once. A local address (empty: any) binds the socket.
    int Connect(const char* pszHost, UINT nPort, const char* pszLocalAddress);
    // Frames and queues a message: 1 queued, 0 refused (closed, negative length, more than 8000
    // waiting). Frames wait until the link is connected; the hello goes before them.
    int Send(const void* pData, int nLength);
    // The message in an envelope under the session code, through Send; 0 for an empty message.
    int SendEnciphered(const void* pData, int nLength);
    // Takes the entry's hello texts and connects to its address and port: Connect's result.
    int Dial(const GatewayServer& server);
    // The trade bar timer's step for the link of an account that is not due for removal: false
    // when the link is being discarded (the account is then due). A connected link has its
    // liveness checked; another one, when due, takes the account's words and is dialled again
    // with its server entry (none when the entry's index lies beyond the trade INI's servers:
    // it waits).
    bool OnBarTimer(WORD nAccountSlot, WORD nAccountKey, const GatewayServer* pServer);
    // The timer's liveness check of a connected link: no message or alive byte for more than
    // 90 s closes it as any close does.
    void CheckAlive();
    // Whether the timer should call Connect now: not being discarded, not connected, and more
    // than 60 s since the last attempt (a time ahead of the clock lets Connect reset it).
    bool ReconnectDue() const;
    // Drops the queue, closes the socket and tells the bar (WM_GATEWAY_CLOSED); the bar calls it
    // to close a link.
    void OnClose();
    // The send pump: the next piece of the head message; the bar calls it on WM_GATEWAY_SEND.
    void OnSend();
    // Closes the socket without a notification (state 1); what is queued is dropped.
    void CloseSocket();

    // Socket notifications.
    void OnConnect(bool bOk);
    void OnReceive();

    // Set by the bar when it makes the link.
    HWND m_hTradeBar { nullptr };             // every notification goes to this window
    std::atomic<int32_t> m_nPostedSends { 0 };  // WM_GATEWAY_SEND posted, not yet handled
    time_t m_tLastAttempt { 0 };              // cleared by a direct connection's result
    int32_t m_nAttempts { 0 };                // since the last hello
    std::atomic<int32_t> m_nState { kClosed };
    int32_t m_nBytesReceived { 0 };           // payload and alive bytes
    BYTE m_nBrokerIndex { 0 };
    time_t m_tLastMessage { 0 };              // the last complete message, or attempt
    WORD m_nAccountSlot { 0 };                // with the key the wParam of every notification
    WORD m_nAccountKey { 0 };
    int32_t m_nMessagesReceived { 0 };        // complete messages and alive bytes
    CString m_strHello1;                      // the server entry's fourth and fifth fields
    CString m_strHello2;
    // 1 after a failure or close, 5 after a direct connection; the bar's gateway status
    // handling keeps the gateway's own state here.
    int32_t m_nConnectResult { 1 };
    WORD m_nServerIndex { 0xFFFF };
    BYTE m_bClosing { 0 };                    // being discarded: the timer leaves it alone
    char m_szSessionCode[9] {};               // the key of the envelopes it sends

protected:
    // The socket of a new attempt; tests watch the socket through their own.
    virtual std::unique_ptr<CGatewayLinkSocket> NewSocket();

private:
    struct QueuedMessage {
        std::unique_ptr<BYTE[]> frame;  // header and payload
        int32_t nLength { 0 };
        int32_t nSent { 0 };
    };

    WPARAM AccountWord() const { return MAKEWPARAM(m_nAccountSlot, m_nAccountKey); }
    void Notify(UINT message);
    bool Queue(std::unique_ptr<BYTE[]> frame, int nLength, bool bFirst);
    void StartPump();
    void DropQueue();
    void ResetReceive();
    void SendHello();
    // The connection stands (directly or through the proxy).
    void OnConnected();

    // Receiving: false when the walk must stop (the link was closed or deleted meanwhile).
    bool TakeBytes(const BYTE* pBytes, int nCount);
    bool CompleteFrame();
    bool Deliver(std::unique_ptr<BYTE[]> packet, int nLength);

    // The proxy negotiation (GatewayLinkProxy.cpp).
    std::vector<BYTE> FirstProxyRequest() const;
    bool SendRaw(const std::vector<BYTE>& bytes);
    void OnProxyReply();
    ProxyStep JudgeProxyReply(size_t& nReplyLength) const;
    void ProxyFailed(const char* pszWhy);

    std::unique_ptr<CGatewayLinkSocket> m_pSocket;
    bool m_bSending { false };  // the pump runs; under the queue mutex
    CRankedMutex m_mtxQueue { LOCK_GATEWAY_QUEUE, "CGatewayLink::m_mtxQueue" };
    std::deque<QueuedMessage> m_SendQueue;
    // The frame being assembled.
    CFrameHeaderReader m_HeaderReader;
    BYTE m_bHeadComplete { 0 };
    std::unique_ptr<BYTE[]> m_pReceive;
    int32_t m_nReceiveLength { 0 };
    int32_t m_nReceived { 0 };
    BYTE m_bInReceive { 0 };
    bool m_bReceiveSkipped { false };  // a nested readable notification returned unread
    int32_t m_nMessagesAtCheck { 0 };
    // The proxy: its kind for this attempt (0 none), the gateway behind it, the negotiation.
    int32_t m_nProxyKind { 0 };
    CString m_strProxyTargetHost;
    WORD m_nProxyTargetPort { 0 };
    BYTE m_nSocks5Step { 0 };  // 1 greeting, 2 user and password, 3 connect request sent
    BYTE m_bSocks5WithUser { 0 };
    std::vector<BYTE> m_ProxyReply;  // the current step's reply, collected over reads
    time_t m_tLastCheck { 0 };
    std::shared_ptr<char> m_pAlive { std::make_shared<char>() };  // expires with the link
};

// The dotted address as 8 upper-case hex digits ("192.168.1.10" gives "C0A8010A"); false and an
// empty text when it is not one. The output holds at least 9 bytes.
bool FormatIpHex(const char* pszDotted, char* pszOut);
// The hello, the payload of the first frame of a connection: u8 10, u16 length and text 1,
// u16 length and text 2, u32 27, u16 1, the address in hex (or nothing), a blank, the hardware
// address (or a blank), NUL.
std::vector<BYTE> BuildGatewayHello(const char* pszHello1, const char* pszHello2, const char* pszIpHex,
                                    const char* pszMac);
