#pragma once
// CAsyncSocket: an IPv4 socket that never blocks and reports readiness as virtual calls, the way
// WinSock's window-message notifications do.
//
// - Events arrive on the thread that created the socket, through that thread's event loop,
//   never from inside a call on the socket.
// - Each event is re-enabled as WinSock re-enables it: OnReceive after a Receive/ReceiveFrom
//   (so it comes again while data remains), OnSend after a send that would block or was cut
//   short, OnAccept after an Accept, OnOutOfBandData after a Receive with MSG_OOB; OnConnect
//   and OnClose come once. AsyncSelect re-enables every selected event.
// - A stream reads ahead into its own buffer and serves Receive from it; while buffered bytes
//   remain, OnReceive comes again after a Receive, without the descriptor: from the round of
//   handlers in progress (a nested loop inside a handler does not get it), else through the
//   event loop. Handlers that took all the bytes read ahead get the descriptor's next ones in
//   the same round, for a while: the round reads them itself until it finds none, and an end or
//   error it meets comes to the next Receive as if that Receive had met it.
// - A stream reports its peer's close through OnClose only after the data before it has been
//   read; OnClose(0) for an orderly close, WSAECONNRESET/WSAECONNABORTED for a reset.
// - Failures return SOCKET_ERROR (or FALSE) with the WinSock code in GetLastError().
// - A handler may delete its own socket.
// - Send and SendTo may be called from another thread (the UDP speed test sends from its
//   worker). A Close meanwhile waits for a send in progress, and later sends fail with
//   WSAENOTSOCK; the worker must be done with the object before it is deleted.
#include <mutex>

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/net/WinSock.h"

namespace platform::detail {
class AsyncSocketCore;
}

#define LIRANO_FD_ALL (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)

namespace platform {
// For benches: called with the bytes of each stream send just before they leave, on the sending
// thread, so that a request's moment is its send's, not when the code that sent it returns.
// Null removes it.
using SendObserver = void (*)(const void* data, int length);
LIRANO_EXPORT void SetSendObserver(SendObserver observer);
}  // namespace platform

class LIRANO_EXPORT CAsyncSocket : public CObject {
    DECLARE_DYNAMIC(CAsyncSocket)
public:
    enum { receives = 0, sends = 1, both = 2 };  // ShutDown
    // How much a stream reads from its descriptor at once, ahead of its receives.
    static constexpr int kReadAhead = 64 << 10;

    SOCKET m_hSocket { INVALID_SOCKET };

    CAsyncSocket();
    ~CAsyncSocket() override;
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Socket, then Bind to port (0: any) on address (null: any local address).
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, LONG lEvent = LIRANO_FD_ALL,
                LPCTSTR lpszSocketAddress = nullptr);
    BOOL Socket(int nSocketType = SOCK_STREAM, LONG lEvent = LIRANO_FD_ALL, int nProtocolType = 0,
                int nAddressFormat = PF_INET);
    BOOL Attach(SOCKET hSocket, LONG lEvent = LIRANO_FD_ALL);
    SOCKET Detach();
    virtual void Close();

    BOOL Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress = nullptr);
    BOOL Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    BOOL Listen(int nConnectionBacklog = 5);
    virtual BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = nullptr,
                        int* lpSockAddrLen = nullptr);
    // A dotted address or a host name (resolved before returning). FALSE with WSAEWOULDBLOCK
    // while the connect goes on; OnConnect tells the outcome.
    BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
    BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    BOOL ShutDown(int nHow = sends);

    virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    // Receive without the copy where it can: a stream on its own thread leaves up to nInPlace
    // bytes where it read them ahead and points *ppData at them (a read-ahead is at most
    // kReadAhead, however many are asked for); otherwise up to nBufLen go to lpBuf and *ppData
    // points there. Bytes left in place stay valid until the stream reads again: a receive that
    // finds none read ahead, or the outermost round of handlers once the handler that took the
    // last has returned. Until then the bytes of one receive follow those of the one before.
    int ReceiveInPlace(void* lpBuf, int nBufLen, const BYTE** ppData, int nInPlace);
    // Bytes a stream read ahead and has not handed out yet, on the socket's own thread (else 0):
    // while there are some, bytes handed out in place stay where they are.
    int BytesReadAhead() const;
    // The last nCount bytes handed out in place stay valid when the stream reads again, which
    // still reads a whole read-ahead, right behind them (they move to the front of its buffer
    // once the room behind them runs out): the next receive in place hands out bytes right
    // behind them, so that *ppData - nCount points at them (a frame that a read cut stays in one
    // piece, fewer than kReadAhead bytes of it). It holds until the next receive.
    void KeepInPlace(int nCount);
    // A null host sends to the broadcast address.
    int SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress = nullptr,
               int nFlags = 0);
    int SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen,
               int nFlags = 0);
    // A datagram larger than the buffer: SOCKET_ERROR with WSAEMSGSIZE, its head in the buffer.
    int ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort,
                    int nFlags = 0);
    int ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen,
                    int nFlags = 0);

    BOOL AsyncSelect(LONG lEvent = LIRANO_FD_ALL);
    BOOL IOCtl(LONG lCommand, DWORD* lpArgument);  // FIONREAD; FIONBIO (non-blocking only)
    BOOL SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen,
                    int nLevel = SOL_SOCKET);
    BOOL GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel = SOL_SOCKET);
    BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort);
    BOOL GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
    BOOL GetSockName(CString& rSocketAddress, UINT& rSocketPort);
    BOOL GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);

    operator SOCKET() const { return m_hSocket; }
    static int GetLastError() { return WSAGetLastError(); }

protected:
    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnOutOfBandData(int nErrorCode);
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);

private:
    friend class platform::detail::AsyncSocketCore;
    BOOL AttachDescriptor(int fd, LONG lEvent, bool accepted);
    BOOL ConnectTo(ULONG addr, USHORT port);
    int SendToAddress(const void* lpBuf, int nBufLen, ULONG addr, USHORT port, int nFlags);
    int SendLocked(const void* lpBuf, int nBufLen, int nFlags);
    // ppInPlace, when given, may take up to nInPlace bytes where a stream read them ahead
    // instead of lpBuf.
    int ReceiveFromAddress(void* lpBuf, int nBufLen, ULONG* addr, USHORT* port, int nFlags,
                           const BYTE** ppInPlace = nullptr, int nInPlace = 0);

    // Handed to the event loop on close, so that a handler can delete its own socket.
    platform::detail::AsyncSocketCore* m_pCore { nullptr };
    // Held by sends from other threads and by whatever changes m_pCore or closes its descriptor.
    std::mutex m_coreLock;
};
