#pragma once
// A station for the benches: a thread of its own with blocking sockets, so that the sending
// side costs the event loop under measurement nothing. It accepts any login and answers each
// request frame {u32 code, ...} by writing what the code names, as fast as the socket takes it.
// And the two reading sides the benches set against each other: a plain client and the link as
// the client runs it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/LinkFrame.h"
#include "link/VmTcp.h"
#include "platform/core/Types.h"
#include "platform/wm/Wnd.h"

// The benches' clock.
using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

inline double MsSince(Clock::time_point from) { return Seconds(from, Clock::now()) * 1e3; }

// The value at fraction p of the sorted values (0.5 the median); 0 for none.
inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, (size_t)(p * (double)(values.size() - 1) + 0.5));
    return values[at];
}

// Pumps the client's events until done, sleeping until each next event (or 5 ms, for a
// condition no event announces) instead of spinning: on the two pinned cores a spinning pump
// takes a core from the station the client waits for, which the plain reader, asleep in recv(),
// leaves to it.
bool PumpSleepingUntil(const std::function<bool()>& done, int timeoutMs);

class CBenchStation {
public:
    // Builds the bytes to write for one request (the payload after its code).
    using Responder = std::function<const std::vector<BYTE>&(const BYTE* request, int length)>;

    // With bEchoHead, a reply's payload takes its request's requester and sequence (payload bytes
    // 4 to 9), as a station's replies echo them; the rest of its bytes go out as they are.
    explicit CBenchStation(Responder responder, bool bEchoHead = false);
    ~CBenchStation();
    CBenchStation(const CBenchStation&) = delete;
    CBenchStation& operator=(const CBenchStation&) = delete;

    bool Start();
    UINT Port() const { return m_nPort; }

private:
    void AcceptLoop();
    void Serve(int fd);

    Responder m_Responder;
    bool m_bEchoHead { false };
    int m_nListen { -1 };
    UINT m_nPort { 0 };
    std::atomic<bool> m_bStop { false };
    std::thread m_Acceptor;
    std::vector<std::thread> m_Sessions;
};

// Frames of the link's format, one after another.
void AppendFrame(std::vector<BYTE>& out, const void* payload, int length);

// The plain reading side: a blocking socket that logs in the way the link does and reads as the
// link's stream does, 64 KiB a recv() call. It walks the frames in what it read the plain way: a
// frame whole in the buffer is handed on where it lies, one that a read cut is gathered into a
// buffer of its own, the rest of it read straight into that buffer. That buffer is kept from one
// frame and one connection to the next, as a client that runs for the day keeps its memory.
class CPlainClient {
public:
    static constexpr size_t kReadSize = 64 << 10;

    CPlainClient() : m_pBuffer(new BYTE[kReadSize]) {}
    ~CPlainClient();
    CPlainClient(const CPlainClient&) = delete;
    CPlainClient& operator=(const CPlainClient&) = delete;

    // Connects and logs in.
    bool Connect(UINT port);
    bool Request(const void* payload, int length);
    // Hands each frame's payload to onFrame(data, length) until it answers false; false when the
    // stream ends or is not made of frames.
    template <class F>
    bool ReadFrames(F onFrame);

private:
    // One recv() after the bytes still to walk; false at the end of the stream.
    bool Refill();
    // The rest of a frame of n bytes whose head the buffer holds, into the frame buffer.
    bool Gather(DWORD n);
    static BYTE* FrameBuffer(size_t n);  // room for n bytes, not cleared

    int m_fd { -1 };
    std::unique_ptr<BYTE[]> m_pBuffer;
    size_t m_nStart { 0 };
    size_t m_nEnd { 0 };
    BYTE* m_pFrame { nullptr };
};

template <class F>
bool CPlainClient::ReadFrames(F onFrame) {
    for (;;) {
        while (m_nStart < m_nEnd && m_pBuffer[m_nStart] == kAliveByte) ++m_nStart;
        if (m_nEnd - m_nStart < (size_t)kFrameHeaderSize) {
            if (!Refill()) return false;
            continue;
        }
        DWORD n = 0;
        if (!ReadFrameHeader(m_pBuffer.get() + m_nStart, n) || n > kMaxFramePayload) return false;
        m_nStart += kFrameHeaderSize;
        const BYTE* body = m_pBuffer.get() + m_nStart;
        if (m_nEnd - m_nStart >= n) {
            m_nStart += n;
        } else {
            if (!Gather(n)) return false;
            body = m_pFrame;
        }
        if (!onFrame(body, n)) return true;
    }
}

// The link side as the client runs it: the library's exports, an owner window and the
// platform's event loop. The window hands each complete frame to onData, as the plain client
// hands its frames on; without onData it only counts the payload bytes, as the plain loop's
// callback does, and notes when the count reaches what CountUntil asked for.
class CBenchLink : public CWnd {
public:
    std::function<void(const VMNotifyData&)> onData;
    VMHANDLE handle { nullptr };
    size_t bytes { 0 };
    Clock::time_point reached;

    // Clears the count and notes the moment it reaches n bytes.
    void CountUntil(size_t n) {
        bytes = 0;
        m_nReach = n;
    }

    ~CBenchLink() override;
    // Logs in to the station on the port; the profile is written to iniPath.
    bool Open(UINT port, const std::string& iniPath);
    // Sends a request frame and pumps until done() holds; false on a stall.
    bool Request(const void* payload, int length, const std::function<bool()>& done);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_nMessage { 0 };
    bool m_bLoggedIn { false };
    size_t m_nReach { 0 };
    std::string m_strIni;
};
