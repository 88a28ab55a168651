/*
 * Runs one account's TCP connection to a trade gateway, from dialling to close, and carries framed
 * messages both ways. Connect opens the socket; OnConnect goes on to OnConnected directly or
 * starts the proxy negotiation, and OnConnected puts the hello at the head of the queue before
 * starting the pump. Outgoing frames wait in a mutex-guarded queue that OnSend drains in pieces,
 * while incoming bytes pass through TakeBytes, CompleteFrame and Deliver to the trade bar's
 * window. Delivery is synchronous and its handler may close or delete the link, so the receive
 * path checks m_pAlive before it uses members again.
 */
#include "trading/gateway/GatewayLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/Wnd.h"
#include "trading/gateway/GatewayEnvelope.h"
#include "trading/gateway/MachineKey.h"

void CGatewayLinkSocket::OnReceive(int) { m_pLink->OnReceive(); }
void CGatewayLinkSocket::OnSend(int) { m_pLink->OnSend(); }
// Winsock reports a finished connect with error code 0; any other value means that the attempt
// failed.
void CGatewayLinkSocket::OnConnect(int nErrorCode) { m_pLink->OnConnect(nErrorCode == 0); }
void CGatewayLinkSocket::OnClose(int) { m_pLink->OnClose(); }

CGatewayLink::CGatewayLink() {
    m_tLastMessage = platform::Now();
    // Drawn once per link object, not per connection, so a redial leaves the code unchanged.
    MakeRandomDigits8(m_szSessionCode);
}

CGatewayLink::~CGatewayLink() {
    if (m_pSocket) m_pSocket->Close();
}

std::unique_ptr<CGatewayLinkSocket> CGatewayLink::NewSocket() { return std::make_unique<CGatewayLinkSocket>(this); }

int CGatewayLink::Connect(const char* pszHost, UINT nPort, const char* pszLocalAddress) {
    time_t now = platform::Now();
    // After the clock was set back, the stored time would lie ahead and block attempts until the
    // clock caught up. Pulling it to now limits the wait to one full retry interval.
    if (m_tLastAttempt > now) m_tLastAttempt = now;
    if (now - m_tLastAttempt < kRetrySeconds) return 0;
    // Stamped before the host and port are checked, so a call with an empty address also uses up
    // the interval.
    m_tLastAttempt = now;
    m_tLastMessage = now;
    if (!pszHost || !*pszHost || nPort == 0) return 0;

    // Ends whatever is left of an earlier attempt, including one still connecting, and leaves the
    // state closed in case this attempt fails at once.
    CloseSocket();
    ++m_nAttempts;
    m_pSocket = NewSocket();
    const char* local = pszLocalAddress && *pszLocalAddress ? pszLocalAddress : nullptr;
    if (!m_pSocket->Create(0, SOCK_STREAM, LIRANO_FD_ALL, local)) {
        CString line;
        line.Format("GetLastError:%d", CAsyncSocket::GetLastError());
        WriteLogLine(line);
    }
    // Values outside 1 to 3 mean a direct connection, so 4 becomes 0. The kind is kept for the
    // whole attempt, because OnConnect and the negotiation must follow the route chosen here even
    // if the setting changes meanwhile.
    m_nProxyKind = g_ProxyKind >= 1 && g_ProxyKind <= 3 ? g_ProxyKind : 0;
    BOOL bAtOnce;
    int32_t nState;
    if (m_nProxyKind) {
        m_strProxyTargetHost = pszHost;
        m_nProxyTargetPort = (WORD)nPort;
        m_nSocks5Step = 0;
        bAtOnce = m_pSocket->Connect(g_ProxyAddress, (UINT)g_ProxyPort);
        nState = kProxyConnecting;
    } else {
        bAtOnce = m_pSocket->Connect(pszHost, nPort);
        nState = kConnecting;
    }
    // WSAEWOULDBLOCK is the normal answer of a non-blocking connect: the result comes later
    // through OnConnect.
    if (!bAtOnce && CAsyncSocket::GetLastError() != WSAEWOULDBLOCK) return 0;
    // Must be set before the direct call to OnConnect, which ignores a success in any state but
    // the expected connecting one.
    m_nState = nState;
    if (bAtOnce) OnConnect(true);
    return 1;
}

void CGatewayLink::OnConnect(bool bOk) {
    if (!m_nProxyKind) {
        m_tLastAttempt = 0;  // a failed direct attempt may be repeated at the timer's next tick
        if (!bOk) {
            CloseSocket();
            m_nConnectResult = 1;
            return;
        }
        // A second success report for the same socket, such as a notification after a connect that
        // finished at once, stops here, so the hello is not queued twice.
        if (m_nState != kConnecting) return;
        m_nConnectResult = 5;
        OnConnected();
        return;
    }
    if (!bOk) {
        // The socket stays until the next attempt replaces it.
        m_nState = kClosed;
        m_nConnectResult = 1;
        return;
    }
    if (m_nState != kProxyConnecting) return;
    m_nState = kProxyNegotiating;
    m_ProxyReply.clear();
    // Fixed before the greeting is built, because the greeting and the judging of its reply must
    // agree on whether user and password were offered.
    m_bSocks5WithUser = m_nProxyKind == 2 && !g_ProxyUser.IsEmpty();
    std::vector<BYTE> request = FirstProxyRequest();
    if (request.empty()) return ProxyFailed("no request fits the proxy");
    if (!SendRaw(request)) return ProxyFailed("the request could not be sent");
    if (m_nProxyKind == 2) m_nSocks5Step = 1;
}

void CGatewayLink::OnConnected() {
    m_nState = kConnected;
    Notify(WM_GATEWAY_STATUS);
    // The pump sends on the GUI thread, which is busy here, so a frame that another thread queues
    // right after the state change still cannot overtake the hello.
    SendHello();
    // Starts a fresh liveness interval; a time left from an earlier connection could make the
    // first check fall due at once.
    m_tLastCheck = platform::Now();
    StartPump();
}

void CGatewayLink::SendHello() {
    m_nAttempts = 0;
    char ipHex[16] = "";
    // These defaults go into the hello when the local address or its adapter cannot be found: no
    // hex address and a blank for the hardware address.
    char mac[40] = " ";
    CString local;
    UINT nPort = 0;
    if (m_pSocket && m_pSocket->GetSockName(local, nPort) && GetAdapterMacForIp(local, mac) == 0) {
        FormatIpHex(local, ipHex);
    }
    std::vector<BYTE> hello = BuildGatewayHello(m_strHello1, m_strHello2, ipHex, mac);
    auto frame = std::make_unique<BYTE[]>(hello.size() + kFrameHeaderSize);
    WriteFrameHeader(frame.get(), (DWORD)hello.size());
    std::memcpy(frame.get() + kFrameHeaderSize, hello.data(), hello.size());
    Queue(std::move(frame), (int)hello.size() + kFrameHeaderSize, true);
}

// Copies the message behind a frame header, so the caller may reuse its buffer on return. A result
// of 1 means queued, not sent. Length 0 is allowed and queues a header alone, without reading
// pData.
int CGatewayLink::Send(const void* pData, int nLength) {
    if (m_nState == kClosed || nLength < 0) return 0;
    auto frame = std::make_unique<BYTE[]>((size_t)nLength + kFrameHeaderSize);
    WriteFrameHeader(frame.get(), (DWORD)nLength);
    if (nLength > 0) std::memcpy(frame.get() + kFrameHeaderSize, pData, (size_t)nLength);
    if (!Queue(std::move(frame), nLength + kFrameHeaderSize, false)) return 0;
    StartPump();
    return 1;
}

int CGatewayLink::SendEnciphered(const void* pData, int nLength) {
    if (nLength <= 0) return 0;
    std::vector<BYTE> envelope = MakeGatewayEnvelope(pData, nLength, m_szSessionCode);
    if (envelope.empty()) {
        WriteLogLine("Gateway message not sent: no gateway key to encipher it");
        return 0;
    }
    return Send(envelope.data(), (int)envelope.size());
}

// Called from any sending thread, hence the lock. The limit is tested before adding: with 8000
// frames waiting one more is still taken, and with 8001 the next is refused.
bool CGatewayLink::Queue(std::unique_ptr<BYTE[]> frame, int nLength, bool bFirst) {
    CSingleLock hold(&m_mtxQueue, TRUE);
    // The hello opens the connection whatever waits behind it.
    if (!bFirst && (int)m_SendQueue.size() > kMaxQueued) return false;
    QueuedMessage item { std::move(frame), nLength, 0 };
    if (bFirst) m_SendQueue.push_front(std::move(item));
    else m_SendQueue.push_back(std::move(item));
    return true;
}

// Frames queued before the connection stands wait for it: through a proxy they would reach the
// proxy in the middle of its negotiation.
void CGatewayLink::StartPump() {
    {
        CSingleLock hold(&m_mtxQueue, TRUE);
        // Testing and setting m_bSending under one lock lets only one of several sending threads
        // start the pump; the frames of the others are picked up by the pump already running.
        if (m_bSending || m_SendQueue.empty() || m_nState != kConnected) return;
        m_bSending = true;
    }
    if (platform::IsGuiThread()) {
        OnSend();
        return;
    }
    // Counted before posting, since the GUI thread may handle the message before PostMessage
    // returns here.
    ++m_nPostedSends;
    if (!::PostMessage(m_hTradeBar, WM_GATEWAY_SEND, AccountWord(), (LPARAM)this)) {
        --m_nPostedSends;
        CSingleLock hold(&m_mtxQueue, TRUE);
        m_bSending = false;  // no window to run the pump: the next send on the GUI thread does
    }
}

void CGatewayLink::OnSend() {
    bool bFailed = false;
    {
        CSingleLock hold(&m_mtxQueue, TRUE);
        // After the last piece m_bSending stays set until the following writable notification
        // arrives and finds the queue empty. A frame queued in between goes out with that
        // notification and needs no new pump.
        if (m_SendQueue.empty() || !m_pSocket || m_nState != kConnected) {
            m_bSending = false;
            return;
        }
        QueuedMessage& head = m_SendQueue.front();
        // A frame of 2500 bytes goes out as 1024, 1024 and 452 if the socket takes each piece
        // whole; otherwise nSent advances by what was taken and the next piece starts there.
        int n = std::min(kPiece, head.nLength - head.nSent);
        int sent = m_pSocket->Send(head.frame.get() + head.nSent, n);
        if (sent > 0) {
            head.nSent += sent;
            if (head.nSent == head.nLength) m_SendQueue.pop_front();
            // Every selected notification again: the next writable one sends the next piece.
            m_pSocket->AsyncSelect(LIRANO_FD_ALL);
        } else if (sent == SOCKET_ERROR && CAsyncSocket::GetLastError() == WSAEWOULDBLOCK) {
            // The socket is full, not broken: its next writable notification goes on.
        } else {
            bFailed = true;
        }
    }
    // Called after the lock is released, because closing goes through DropQueue, which takes the
    // same mutex.
    if (bFailed) OnClose();
}

void CGatewayLink::DropQueue() {
    CSingleLock hold(&m_mtxQueue, TRUE);
    m_SendQueue.clear();
    m_bSending = false;
}

// Compares the message counter with its value at the previous check instead of timing each
// message. A link that falls silent just after a check therefore passes the next one, since the
// counter has moved, and is closed at the one after, roughly 180 s later.
void CGatewayLink::CheckAlive() {
    if (m_nState != kConnected) return;
    time_t now = platform::Now();
    if (m_tLastCheck > now) m_tLastCheck = now;
    if (now - m_tLastCheck <= kAliveSeconds) return;
    m_tLastCheck = now;
    if (m_nMessagesReceived != m_nMessagesAtCheck) {
        m_nMessagesAtCheck = m_nMessagesReceived;
        return;
    }
    // Reported as any close, so that the bar shows the break and its timer reconnects: a quiet
    // close would leave the account shown as connected while nothing reaches it.
    WriteLogLine("Gateway link silent for 90 s: closed");
    OnClose();
}

int CGatewayLink::Dial(const GatewayServer& server) {
    // Copied into the link because SendHello needs the texts only once the connection stands,
    // after this call has returned.
    m_strHello1 = server.pszHello1 ? server.pszHello1 : "";
    m_strHello2 = server.pszHello2 ? server.pszHello2 : "";
    return Connect(server.pszHost, server.nPort, "");
}

bool CGatewayLink::OnBarTimer(WORD nAccountSlot, WORD nAccountKey, const GatewayServer* pServer) {
    if (m_bClosing) return false;
    if (m_nState == kConnected) {
        CheckAlive();
        return true;
    }
    if (!pServer || !ReconnectDue()) return true;
    // Set before dialling, so that the notifications of the new connection carry the account's
    // current slot and key.
    m_nAccountSlot = nAccountSlot;
    m_nAccountKey = nAccountKey;
    m_nConnectResult = 1;  // the gateway's own state is unknown until it reports it again
    Dial(*pServer);
    return true;
}

// An attempt still connecting or negotiating also counts as due once the interval has passed;
// Connect then replaces its socket. The test is stricter than Connect's own: with a last attempt
// at 1000, Connect accepts 1060 and this says yes from 1061, so a due call is not refused for its
// time.
bool CGatewayLink::ReconnectDue() const {
    if (m_bClosing || m_nState == kConnected) return false;
    time_t now = platform::Now();
    return m_tLastAttempt > now || now - m_tLastAttempt > kRetrySeconds;
}

void CGatewayLink::CloseSocket() {
    if (m_pSocket) {
        m_pSocket->Close();
        m_pSocket.reset();
    }
    m_nState = kClosed;
    // Frames meant for the lost connection are not carried over to the next one, and a half-sent
    // head must not continue on a new socket. Clearing m_bSending here lets the next connection
    // start its pump.
    DropQueue();
    ResetReceive();
    m_ProxyReply.clear();
}

void CGatewayLink::OnClose() {
    CloseSocket();
    m_nConnectResult = 1;
    // Posted, so the window handles it after this call has unwound. Its lParam is this link, which
    // must therefore outlive the message.
    Notify(WM_GATEWAY_CLOSED);
}

void CGatewayLink::Notify(UINT message) {
    if (m_hTradeBar) ::PostMessage(m_hTradeBar, message, AccountWord(), (LPARAM)this);
}

void CGatewayLink::OnReceive() {
    // A message handler that runs its own message loop can bring a readable notification in here
    // again. Reading then would take bytes out of order, ahead of those the outer TakeBytes still
    // holds.
    if (m_bInReceive) {
        m_bReceiveSkipped = true;
        return;
    }
    if (!m_pSocket) return;
    std::weak_ptr<char> life = m_pAlive;
    m_bInReceive = 1;
    if (m_nState == kProxyNegotiating && m_nProxyKind) {
        OnProxyReply();
    } else {
        BYTE buf[kPiece];
        int n = m_pSocket->Receive(buf, (int)sizeof buf);
        if (n > 0 && TakeBytes(buf, n) && m_nState == kClosed && m_pSocket) OnClose();
    }
    // The link may have been deleted during delivery, and then no member may be touched, not even
    // to clear the flag.
    if (life.expired()) return;
    m_bInReceive = 0;
    // A readable notification that came while a message was handled went unread: the socket
    // reports it again.
    if (m_bReceiveSkipped && m_pSocket) m_pSocket->AsyncSelect(LIRANO_FD_ALL);
    m_bReceiveSkipped = false;
}

// Walks a read that may hold the end of one frame, several whole ones and the start of another.
// All progress is kept in members, so a header or payload split over reads continues with the next
// call. After false the caller must not use the link without checking that it still exists.
bool CGatewayLink::TakeBytes(const BYTE* pBytes, int nCount) {
    int i = 0;
    while (i < nCount) {
        if (!m_bHeadComplete) {
            DWORD nLength = 0;
            CFrameHeaderReader::Step step = m_HeaderReader.Take(pBytes[i++], nLength);
            // An alive byte stands alone between frames. Counting it as a message is what keeps
            // CheckAlive from closing an idle link.
            if (step == CFrameHeaderReader::kAlive) {
                ++m_nBytesReceived;
                ++m_nMessagesReceived;
            }
            if (step != CFrameHeaderReader::kHeader) continue;
            // Checked before allocating; a payload of exactly 1048576 bytes is still accepted.
            if (nLength > kMaxPayload) {
                CString line;
                line.Format("Gateway frame of %u bytes refused: the link is closed", nLength);
                WriteLogLine(line);
                OnClose();
                return false;
            }
            m_bHeadComplete = 1;
            m_nReceiveLength = (int32_t)nLength;
            m_nReceived = 0;
            if (nLength > 0) m_pReceive = std::make_unique<BYTE[]>(nLength);
            // An empty frame is completed here, since no payload byte will follow to trigger it.
            if (nLength == 0 && !CompleteFrame()) return false;
            continue;
        }
        int nTake = std::min(nCount - i, m_nReceiveLength - m_nReceived);
        std::memcpy(m_pReceive.get() + m_nReceived, pBytes + i, (size_t)nTake);
        i += nTake;
        m_nReceived += nTake;
        if (m_nReceived == m_nReceiveLength && !CompleteFrame()) return false;
    }
    return true;
}

bool CGatewayLink::CompleteFrame() {
    m_nBytesReceived += m_nReceiveLength;
    ++m_nMessagesReceived;
    m_tLastMessage = platform::Now();
    // The packet is moved out and the receive state reset before delivery, so the next header
    // starts clean whatever the handler does, and nothing here needs the members afterwards.
    std::unique_ptr<BYTE[]> packet = std::move(m_pReceive);
    int nLength = m_nReceiveLength;
    ResetReceive();
    // Two leading 0xFF bytes mark an envelope; its opened body replaces the packet and is
    // delivered like a plain message.
    if (nLength >= 2 && packet[0] == 0xFF && packet[1] == 0xFF) {
        std::vector<BYTE> body;
        if (!OpenGatewayEnvelope(packet.get(), nLength, body)) {
            // Dropped; the link stays. A gateway whose key is not this one's sends only these.
            WriteLogLine("Gateway envelope dropped: its length or CRC is wrong, or [System] GatewayKey is not the gateway's");
            return true;
        }
        nLength = (int)body.size();
        packet = std::make_unique<BYTE[]>(body.size());
        std::copy(body.begin(), body.end(), packet.get());
    }
    // An empty frame keeps the link alive and carries nothing.
    if (nLength == 0) return true;
    return Deliver(std::move(packet), nLength);
}

bool CGatewayLink::Deliver(std::unique_ptr<BYTE[]> packet, int nLength) {
    // May live on the stack, because SendMessage returns only after the window has handled it.
    GatewayDelivery delivery;
    delivery.pPacket = std::move(packet);
    delivery.nLength = nLength;
    delivery.nReceived = nLength;
    // Taken before the call, as m_pAlive itself goes with the link; the expiry test must come
    // first in the return below.
    std::weak_ptr<char> life = m_pAlive;
    ::SendMessage(m_hTradeBar, WM_GATEWAY_PACKET, AccountWord(), (LPARAM)&delivery);
    // The handler may have closed the link, or deleted it through a loop of its own.
    return !life.expired() && m_pSocket != nullptr;
}

void CGatewayLink::ResetReceive() {
    // A header half read from the old stream would otherwise be joined to the first bytes of the
    // next one.
    m_HeaderReader.Reset();
    m_bHeadComplete = 0;
    m_pReceive.reset();
    m_nReceiveLength = 0;
    m_nReceived = 0;
}

bool FormatIpHex(const char* pszDotted, char* pszOut) {
    BYTE a[4];
    pszOut[0] = 0;
    if (!platform::ParseDottedQuad(pszDotted, a)) return false;
    std::snprintf(pszOut, 9, "%02X%02X%02X%02X", a[0], a[1], a[2], a[3]);
    return true;
}

std::vector<BYTE> BuildGatewayHello(const char* pszHello1, const char* pszHello2, const char* pszIpHex,
                                    const char* pszMac) {
    std::vector<BYTE> out { 10 };
    auto text = [&out](const char* psz, bool bWithLength) {
        // A null text counts as empty, and a longer one is cut at 65535 bytes, the most the two
        // length bytes can state.
        size_t n = psz ? std::min<size_t>(std::strlen(psz), 0xFFFF) : 0;
        if (bWithLength) {
            // Low byte first: a length of 300 is written as 44, 1.
            out.push_back((BYTE)n);
            out.push_back((BYTE)(n >> 8));
        }
        if (n > 0) out.insert(out.end(), psz, psz + n);
    };
    text(pszHello1, true);
    text(pszHello2, true);
    out.insert(out.end(), { 27, 0, 0, 0, 1, 0 });  // what the gateway expects of this client
    // The last two texts carry no length; the blank between them and the final NUL mark where they
    // end.
    text(pszIpHex, false);
    out.push_back(' ');
    text(pszMac, false);
    out.push_back(0);
    return out;
}
