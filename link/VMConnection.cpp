#include "link/VMConnection.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/VMSocket.h"
#include "platform/core/LargeBlock.h"
#include "platform/core/MemoryPoison.h"
#include "platform/wm/Wnd.h"

namespace {

// First room for a payload; it grows with the bytes that really arrive. A payload of a large
// block's size and more is gathered in one of its whole size: a large block's memory is kept
// touched from one such frame to the next, where the heap's end gave a fresh page every 4 KiB
// of the bytes (a fault each), and what was mapped is only touched as the bytes come.
constexpr DWORD kPayloadReserve = 64 * 1024;
// A payload block up to this size is kept for the next frame; a larger one is given back (a
// large block to be kept for the next).
constexpr DWORD kPayloadKept = 1024 * 1024;

// The close records are posted, so they must outlive the connection. Several connections may
// close before the owner reads the first record: each kind keeps a ring, not a single slot.
constexpr int kCloseRecords = 32;
VMNotifyFailed g_FailedRecords[kCloseRecords];
VMNotifyClosed g_ClosedRecords[kCloseRecords];
int g_nNextFailed = 0;
int g_nNextClosed = 0;

// Bytes beyond the end read as 0, so a short reply leaves its missing fields 0.
DWORD ReadLE(const BYTE* p, int nLength, int nOffset, int nWidth) {
    DWORD v = 0;
    for (int i = nWidth - 1; i >= 0; --i) {
        v <<= 8;
        if (nOffset + i < nLength) v |= p[nOffset + i];
    }
    return v;
}

}  // namespace

VMConnection::VMConnection(HWND hOwner, UINT nMessageId, VMCloseHandler pfnCloseHandler, VMHANDLE hSelf)
    : m_hOwner(hOwner), m_nMessageId(nMessageId), m_pfnCloseHandler(pfnCloseHandler), m_hSelf(hSelf) {}

VMConnection::~VMConnection() {
    m_pfnCloseHandler = nullptr;  // the owner of this object is destroying it already
    if (m_pSocket) PerformClose();
}

// ---- connect -------------------------------------------------------------------------------

bool VMConnection::CreateSocket() {
    m_pSocket = std::make_unique<VMSocket>(this);
    return m_pSocket->Create(0, SOCK_STREAM, LIRANO_FD_ALL) != FALSE;
}

int VMConnection::ConnectDirect(const char* pszHost, UINT nPort, const char* pszUser,
                                const char* pszPassword, int nLoginType) {
    m_strUser = pszUser;
    m_strPassword = pszPassword;
    m_nLoginType = nLoginType;
    if (!CreateSocket()) return 0;
    // Login data that the login message cannot hold is refused rather than cut, and so is a
    // host name longer than the station list allows.
    if (9 + m_strUser.GetLength() + m_strPassword.GetLength() > kMaxLoginLength) return 0;
    if (!pszHost || std::strlen(pszHost) >= (size_t)kHostSize) return 0;
    return StartConnect(pszHost, nPort);
}

int VMConnection::StartConnect(const char* pszHost, UINT nPort) {
    std::weak_ptr<char> life = m_pAlive;
    BOOL bDone = m_pSocket->Connect(pszHost, nPort);
    if (!bDone && CAsyncSocket::GetLastError() != WSAEWOULDBLOCK) return 0;
    // A connection that stands already (a station on this machine or next to it) takes its
    // login now: the report of the connect comes behind the window system's events, after the
    // first windows have been painted.
    CString strPeer;
    UINT nPeerPort = 0;
    if (!bDone) bDone = m_pSocket->GetPeerName(strPeer, nPeerPort);
    VMNotify rec { (int32_t)sizeof(VMNotify), VMN_CONNECTING, m_hSelf };
    NotifySync(0, &rec);
    if (bDone && !life.expired()) OnConnected(true);
    return 1;
}

void VMConnection::OnConnected(bool bSuccess) {
    if (!bSuccess) {
        m_nState = kIdle;
        CloseLocally();
        return;
    }
    if (m_nState != kIdle) return;
    if (m_nProxyKind == kProxyNone) {
        SendLogin();
    } else {
        SendFirstRequest();
    }
}

void VMConnection::SendLogin() {
    m_nState = kLoginSent;
    WORD nUser = (WORD)m_strUser.GetLength();
    WORD nPassword = (WORD)m_strPassword.GetLength();
    std::vector<BYTE> msg;
    msg.reserve(9u + nUser + nPassword);
    msg.push_back(LOBYTE(m_nLoginType));
    msg.push_back(LOBYTE(nUser));
    msg.push_back(HIBYTE(nUser));
    msg.insert(msg.end(), m_strUser.c_str(), m_strUser.c_str() + nUser);
    msg.push_back(LOBYTE(nPassword));
    msg.push_back(HIBYTE(nPassword));
    // The station must read the password, so it travels as it is inside the frame.
    msg.insert(msg.end(), m_strPassword.c_str(), m_strPassword.c_str() + nPassword);
    BYTE value[4];
    std::memcpy(value, &m_nClientValue, 4);
    msg.insert(msg.end(), value, value + 4);
    QueueFrame(msg.data(), (int)msg.size());
}

// ---- sending -------------------------------------------------------------------------------

int VMConnection::QueueFrame(const void* pData, int nLength) {
    if (m_nState == kIdle || nLength < 0 || m_bClosePending ||
        (int)m_SendQueue.size() >= kMaxWaitingFrames) {
        return 0;
    }
    if (nLength > 0 && !pData) return 0;
    auto item = std::make_unique<SendItem>();
    item->total = nLength + kFrameHeaderSize;
    item->buffer.resize((size_t)item->total);
    WriteFrameHeader(item->buffer.data(), (DWORD)nLength);
    if (nLength > 0) std::memcpy(item->buffer.data() + kFrameHeaderSize, pData, (size_t)nLength);
    const BYTE* pFrame = item->buffer.data();
    int nTotal = item->total;
    m_SendQueue.push_back(std::move(item));
    if (IsLoggedIn()) NotifyData(VMN_SEND, VMN_SEND_QUEUED, nTotal, nTotal, pFrame);
    if (!m_bSending) SendStep();  // may end with the connection closed and destroyed
    return 1;
}

void VMConnection::SendStep() {
    if (m_bInSendStep) {
        m_bReselect = true;
        return;
    }
    std::weak_ptr<char> life = m_pAlive;
    m_bInSendStep = true;
    if (m_SendQueue.empty() || !m_pSocket || m_nState == kIdle) {
        m_bSending = 0;
    } else {
        m_bSending = 1;
        SendItem& item = *m_SendQueue.front();
        int nChunk = std::min(item.total - item.sent, kSendStep);
        int nSent = m_pSocket->Send(item.buffer.data() + item.sent, nChunk);
        if (nSent > 0) {
            item.sent += nSent;
            if (item.sent == item.total) {
                if (IsLoggedIn()) NotifyData(VMN_SEND, VMN_SEND_DONE, item.total, item.total, item.buffer.data());
                m_SendQueue.pop_front();
                if (m_SendQueue.empty()) m_bSending = 0;
            } else if (IsLoggedIn()) {
                NotifyData(VMN_SEND, VMN_SEND_PART, item.total, item.total, item.buffer.data());
            }
            // The next writable event carries on with what waits; with nothing left, its
            // notifier stays off (each switch of it costs the event loop a wake-up).
            if (m_pSocket && m_bSending) m_pSocket->AsyncSelect(LIRANO_FD_ALL);
        } else if (nSent == SOCKET_ERROR && CAsyncSocket::GetLastError() == WSAEWOULDBLOCK) {
            // The next writable event continues this frame.
        } else {
            if (IsLoggedIn()) NotifyData(VMN_SEND, VMN_SEND_FAILED, item.total, item.total, item.buffer.data());
            m_SendQueue.clear();
            m_bClosePending = 1;
            m_bFailed = true;
            m_bInSendStep = false;
            CloseByPeer();
            if (life.expired()) return;
        }
    }
    m_bInSendStep = false;
    FinishEvent();
}

void VMConnection::SendAliveSign() {
    // Not during a proxy negotiation: the proxy would take the byte for its reply.
    if (!m_pSocket || m_nState == kIdle || m_nState == kProxy || !m_SendQueue.empty()) return;
    BYTE alive = kAliveByte;
    m_pSocket->Send(&alive, 1);
}

// ---- receiving -----------------------------------------------------------------------------

void VMConnection::OnReceive() {
    if (m_bInReceive) {
        m_bReselect = true;
        return;
    }
    std::weak_ptr<char> life = m_pAlive;
    if (m_bFailed) {
        // Closing: what the socket holds now follows the point where the link gave up.
    } else if (m_pSocket && m_nState == kProxy && m_nProxyKind != kProxyNone) {
        m_bInReceive = true;
        OnProxyReply();
        if (life.expired()) return;
        m_bInReceive = false;
    } else if (m_pSocket && m_nState != kIdle) {
        // The bytes stay where the socket read them ahead. Nothing receives on this socket before
        // the handler ends (m_bInReceive), so they stay valid through its notifications. A frame
        // begun among them stays in place while the socket keeps bytes after them, or, when it
        // fits the socket's read-ahead, kept there as the socket reads again; a larger one is
        // gathered before the next read would overwrite it.
        BYTE buf[1024];  // for bytes that cannot stay where they were read (not on this thread)
        const BYTE* pBytes = buf;
        int n = m_pSocket->ReceiveInPlace(buf, (int)sizeof buf, &pBytes, kReceiveStep);
        if (n > 0) {
            m_bInReceive = true;
            if (m_pFrameInPlace) {
                assert(pBytes != buf);
                m_pFrameInPlace = pBytes - m_nInPlace;  // kept right before the new bytes
            }
            bool bWalked = WalkReceived(pBytes, n);
            if (life.expired()) return;
            if (bWalked && m_pFrameInPlace && (pBytes == buf || m_pSocket->BytesReadAhead() == 0)) {
                if (pBytes != buf && m_nPayloadTotal <= (DWORD)kReceiveStep) {
                    m_pSocket->KeepInPlace((int)m_nInPlace);
                } else {
                    bWalked = GatherFrame();
                    if (life.expired()) return;
                }
            }
            if (bWalked && m_bInPayload && IsLoggedIn()) {
                NotifyData(VMN_DATA, VMN_DATA_PART, (int)m_nPayloadTotal, (int)FrameSize(), FrameBytes());
            }
            m_bInReceive = false;
        }
    }
    FinishEvent();
}

// The close that waited for the running handler, or the events that arrived during it.
void VMConnection::FinishEvent() {
    if (m_bClosePending && m_nNotifyDepth == 0) {
        PerformClose();  // may destroy this object
        return;
    }
    if (m_bReselect && m_pSocket) {
        m_bReselect = false;
        m_pSocket->AsyncSelect(LIRANO_FD_ALL);
    }
}

bool VMConnection::WalkReceived(const BYTE* pBytes, int nCount) {
    int i = 0;
    while (i < nCount) {
        if (m_bFailed) return false;  // a notification's send failed
        if (!m_bInPayload) {
            if (m_HeaderReader.Empty() && IsLoggedIn()) {
                i = HandOnWholeFrames(pBytes, i, nCount);
                if (i < 0) return false;
                if (i == nCount) break;
            }
            DWORD nLength = 0;
            CFrameHeaderReader::Step step = CFrameHeaderReader::kHeader;
            // A whole header in hand is read at once; one cut by a receive, alive bytes and bytes
            // that do not form a header go through the reader byte by byte.
            if (m_HeaderReader.Empty() && nCount - i >= kFrameHeaderSize && ReadFrameHeader(pBytes + i, nLength)) {
                i += kFrameHeaderSize;
            } else {
                step = m_HeaderReader.Take(pBytes[i++], nLength);
                if (step == CFrameHeaderReader::kAlive) NotifySync(VM_ALIVE_WPARAM, nullptr);
                if (step != CFrameHeaderReader::kHeader) continue;
            }
            if (nLength > kMaxPayload) {
                Fail();  // a corrupt stream
                return false;
            }
            // The payload begins where the socket read it, unless it is gathered already.
            m_nPayloadTotal = nLength;
            m_pFrameInPlace = pBytes + i;
            m_nInPlace = 0;
            m_bInPayload = 1;
            if (IsLoggedIn()) NotifyData(VMN_DATA, VMN_DATA_HEADER, (int)m_nPayloadTotal, 0, FrameBytes());
            if (m_nPayloadTotal == 0 && !CompleteFrame()) return false;
            continue;
        }
        DWORD nTake = std::min((DWORD)(nCount - i), m_nPayloadTotal - FrameSize());
        if (m_pFrameInPlace) {
            // The socket hands out the bytes it keeps one receive after another in memory.
            assert(pBytes + i == m_pFrameInPlace + m_nInPlace);
            m_nInPlace += nTake;
        } else if (!m_Payload.Append(pBytes + i, nTake)) {
            Fail();  // no memory for the frame
            return false;
        }
        i += (int)nTake;
        if (FrameSize() == m_nPayloadTotal && !CompleteFrame()) return false;
    }
    return true;
}

bool VMConnection::GatherFrame() {
    const BYTE* pHead = m_pFrameInPlace;
    m_pFrameInPlace = nullptr;
    if (!m_Payload.Start(m_nPayloadTotal) || !m_Payload.Append(pHead, m_nInPlace)) {
        Fail();  // no memory for the frame
        return false;
    }
    return true;
}

int VMConnection::HandOnWholeFrames(const BYTE* pBytes, int i, int nCount) {
    DWORD nLength = 0;
    while (!m_bFailed && nCount - i >= kFrameHeaderSize && ReadFrameHeader(pBytes + i, nLength)
           && nLength <= (DWORD)(nCount - i - kFrameHeaderSize)) {
        const BYTE* pData = m_Payload.Whole(pBytes + i + kFrameHeaderSize, nLength);
        if (!pData) {
            Fail();  // no memory for the frame
            return -1;
        }
        i += kFrameHeaderSize + (int)nLength;
        // One record for the frame's two notifications: the owner reads it, never keeps it.
        VMNotifyData rec { (int32_t)sizeof rec, VMN_DATA, m_hSelf, VMN_DATA_HEADER, 0, (int)nLength, 0, pData };
        NotifySync(0, &rec);
        rec.event = VMN_DATA_COMPLETE;
        rec.done = (int)nLength;
        NotifySync(0, &rec);
        if (CPayload::CopiesWhole()) m_Payload.Reset();
    }
    return i;
}

bool VMConnection::CompleteFrame() {
    const BYTE* pData = m_pFrameInPlace ? m_Payload.Whole(m_pFrameInPlace, m_nInPlace) : m_Payload.Data();
    if (!pData) {
        Fail();  // no memory for the frame
        return false;
    }
    if (IsLoggedIn()) {
        // The connection outlives its own notifications: a close asked inside one waits for it.
        NotifyData(VMN_DATA, VMN_DATA_COMPLETE, (int)m_nPayloadTotal, (int)m_nPayloadTotal, pData);
    } else if (m_nState == kLoginSent) {
        std::weak_ptr<char> life = m_pAlive;
        if (!OnLoginReply(pData, (int)m_nPayloadTotal)) {
            if (!life.expired()) ResetReceive();
            return false;
        }
    }
    ResetReceive();
    return true;
}

// The link cannot go on: it closes as failed, and nothing received after this point is handed on.
void VMConnection::Fail() {
    ResetReceive();
    m_bFailed = true;
    CloseByPeer();  // may destroy this object
}

void VMConnection::ResetReceive() {
    m_Payload.Reset();
    m_pFrameInPlace = nullptr;
    m_nInPlace = 0;
    m_bInPayload = 0;
    m_HeaderReader.Reset();
    m_nPayloadTotal = 0;
}

bool VMConnection::CPayload::Start(DWORD nTotal) {
    m_nTotal = nTotal;
    m_nSize = 0;
    if (nTotal >= platform::kLargeBlockMin && (!m_bLarge || m_nCapacity < nTotal)) {
        Release();
        m_pBytes = static_cast<BYTE*>(platform::AllocateLargeBlock(nTotal));
        if (!m_pBytes) return false;
        m_nCapacity = nTotal;
        m_bLarge = true;
    } else if (!m_pBytes) {
        m_nCapacity = std::max<DWORD>(1, std::min(nTotal, kPayloadReserve));
        m_pBytes = static_cast<BYTE*>(std::malloc(m_nCapacity));
        if (!m_pBytes) {
            m_nCapacity = 0;
            return false;
        }
    }
    ShowFrame();
    return true;
}

const BYTE* VMConnection::CPayload::Whole(const BYTE* pBytes, DWORD nCount) {
    if (!CopiesWhole()) return pBytes;
    return Start(nCount) && Append(pBytes, nCount) ? m_pBytes : nullptr;
}

bool VMConnection::CPayload::Append(const BYTE* pBytes, DWORD nCount) {
    if (m_nSize + nCount > m_nCapacity && !Grow(nCount)) return false;
    std::memcpy(m_pBytes + m_nSize, pBytes, nCount);
    m_nSize += nCount;
    return true;
}

bool VMConnection::CPayload::Grow(DWORD nCount) {
    if (m_bLarge) return false;  // of the frame's whole size already
    const DWORD capacity = (DWORD)std::min<uint64_t>(m_nTotal, std::max<uint64_t>((uint64_t)m_nCapacity * 2, m_nSize + nCount));
    platform::UnpoisonMemory(m_pBytes, m_nCapacity);  // realloc reads the whole block
    auto* grown = static_cast<BYTE*>(std::realloc(m_pBytes, capacity));
    if (!grown) return false;
    m_pBytes = grown;
    m_nCapacity = capacity;
    ShowFrame();
    return true;
}

void VMConnection::CPayload::Reset() {
    m_nSize = m_nTotal = 0;
    if (m_nCapacity > kPayloadKept) Release();
    ShowFrame();
}

void VMConnection::CPayload::Release() {
    if (m_bLarge) {
        platform::FreeLargeBlock(m_pBytes, m_nCapacity);
    } else {
        platform::UnpoisonMemory(m_pBytes, m_nCapacity);
        std::free(m_pBytes);
    }
    m_pBytes = nullptr;
    m_nCapacity = 0;
    m_bLarge = false;
}

VMConnection::CPayload::~CPayload() { Release(); }

// What the block holds beyond the frame is poisoned under the memory checker, so that reading
// past a frame is caught as it is past a block of the frame's own size.
void VMConnection::CPayload::ShowFrame() {
    const DWORD shown = std::min(m_nTotal, m_nCapacity);
    platform::UnpoisonMemory(m_pBytes, shown);
    platform::PoisonMemory(m_pBytes + shown, m_nCapacity - shown);
}

bool VMConnection::OnLoginReply(const BYTE* pReply, int nLength) {
    if (nLength >= 1 && pReply[0] == 0) {
        m_nState = kLoggedIn;
        VMNotifyLoggedIn rec {};
        rec.size = (int32_t)sizeof rec;
        rec.kind = VMN_LOGGED_IN;
        rec.connection = m_hSelf;
        rec.flags = (int32_t)ReadLE(pReply, nLength, 1, 2);
        rec.serverId = (int16_t)ReadLE(pReply, nLength, 3, 2);
        rec.newestVersion = nLength >= 9 ? (int32_t)ReadLE(pReply, nLength, 5, 4) : 0;
        rec.minVersion = nLength >= 13 ? (int32_t)ReadLE(pReply, nLength, 9, 4) : 0;
        NotifySync(0, &rec);
        return true;
    }
    // The refusal text ends at its NUL or at the end of the reply.
    std::string text;
    if (nLength > 1) text.assign((const char*)pReply + 1, (const char*)std::find(pReply + 1, pReply + nLength, 0));
    VMNotifyFailed rec {};
    rec.size = (int32_t)sizeof rec;
    rec.kind = VMN_FAILED;
    rec.connection = m_hSelf;
    rec.duringLogin = 1;
    rec.text = text.c_str();
    NotifySync(0, &rec);
    CloseLocally();
    return false;
}

// ---- close ---------------------------------------------------------------------------------

bool VMConnection::Forget() {
    m_bSilent = true;
    if (m_nNotifyDepth == 0) return true;
    m_bClosePending = 1;
    return false;
}

void VMConnection::RequestClose(bool bByPeer) {
    m_bByPeer = bByPeer ? 1 : 0;
    if (m_nNotifyDepth == 0) {
        PerformClose();
    } else {
        m_bClosePending = 1;  // the running handler closes once the notification has returned
    }
}

void VMConnection::PerformClose() {
    m_SendQueue.clear();
    m_bSending = 0;
    if (!m_pSocket) return;
    if (!m_bSilent) {
        if (m_nState == kLoggedIn) {
            VMNotifyClosed& rec = g_ClosedRecords[g_nNextClosed];
            g_nNextClosed = (g_nNextClosed + 1) % kCloseRecords;
            rec = VMNotifyClosed { (int32_t)sizeof(VMNotifyClosed), VMN_CLOSED, m_hSelf, m_bByPeer };
            ::PostMessage(m_hOwner, m_nMessageId, 0, (LPARAM)&rec);
        } else {
            VMNotifyFailed& rec = g_FailedRecords[g_nNextFailed];
            g_nNextFailed = (g_nNextFailed + 1) % kCloseRecords;
            rec = VMNotifyFailed { (int32_t)sizeof(VMNotifyFailed), VMN_FAILED, m_hSelf,
                                   (BYTE)(m_nState == kLoginSent ? 1 : 0), nullptr };
            ::PostMessage(m_hOwner, m_nMessageId, 0, (LPARAM)&rec);
        }
    }
    m_pSocket->Close();
    m_pSocket.reset();
    m_nState = kIdle;
    m_bClosePending = 0;
    if (m_pfnCloseHandler) m_pfnCloseHandler(this);  // destroys this object
}

// ---- notifications -------------------------------------------------------------------------

// An owner that is gone answers nothing: SendMessage looks the window up once.
void VMConnection::NotifySync(WPARAM wParam, const void* pRecord) {
    ++m_nNotifyDepth;
    ::SendMessage(m_hOwner, m_nMessageId, wParam, (LPARAM)pRecord);
    --m_nNotifyDepth;
}

void VMConnection::NotifyData(int nKind, int nEvent, int nTotal, int nDone, const BYTE* pData) {
    VMNotifyData rec { (int32_t)sizeof rec, nKind, m_hSelf, nEvent, 0, nTotal, nDone, pData };
    NotifySync(0, &rec);
}
