#pragma once
// The UDP speed test of stations. Probes of 64 bytes go from one UDP socket (local port 8778)
// to every station's TCP port plus one; the stations echo them, and each counted echo adds its
// round-trip time to the caller's record of that station and posts WM_SPEEDTEST_RESULT to the
// caller's window. The caller's worker thread sends the probes through SendProbe; the echoes are
// counted on the thread that made the object (the GUI thread).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/Messages.h"
#include "platform/core/Types.h"

class CWnd;
class CUdpSpeedSocket;

#define WM_SPEEDTEST_RESULT (WM_USER + 127)
#define SPEEDTEST_LOCAL_PORT 8778

#pragma pack(push, 1)

// One station's results; the caller allocates and zeroes count of them.
struct ST_TestSpeedResult {
    DWORD totalMs;        // sum of the weighted round-trip times
    int16_t replies;      // counted echoes
    int16_t lastPass;     // pass of the last counted echo
    DWORD stationLimit;   // from the last echo (0: no limit)
    DWORD stationLoad;    // from the last echo
    double averageMs;     // totalMs / replies
    BYTE spare;
};

// Probe and echo datagram, little-endian.
struct SpeedTestProbe {
    DWORD check;          // ~tick
    int32_t index;        // the station's place in the caller's list
    int16_t pass;         // from 1
    DWORD tick;           // the sender's millisecond tick when it was sent
    BYTE reserved[16];
    DWORD stationLimit;   // echo only
    DWORD stationLoad;    // echo only
    BYTE reserved2[26];
};

#pragma pack(pop)

static_assert(sizeof(ST_TestSpeedResult) == 25);
static_assert(offsetof(ST_TestSpeedResult, stationLimit) == 8);
static_assert(offsetof(ST_TestSpeedResult, averageMs) == 16);
static_assert(sizeof(SpeedTestProbe) == 64);
static_assert(offsetof(SpeedTestProbe, tick) == 10);
static_assert(offsetof(SpeedTestProbe, stationLimit) == 30);
static_assert(offsetof(SpeedTestProbe, stationLoad) == 34);

class LIRANO_EXPORT CUdpTestSpeed {
public:
    // results points at the caller's pointer to its array of count records. The socket is bound
    // to nLocalPort (0: any free port); when that port is taken nothing is ever measured.
    CUdpTestSpeed(ST_TestSpeedResult** results, int count, CWnd* notify, UINT nLocalPort = SPEEDTEST_LOCAL_PORT);
    // Asks a running worker to stop, waits until it has ended, then closes the socket.
    virtual ~CUdpTestSpeed();
    // Copies would share one socket and close it twice.
    CUdpTestSpeed(const CUdpTestSpeed&) = delete;
    CUdpTestSpeed& operator=(const CUdpTestSpeed&) = delete;

    // The one lock of the station list and the results: echoes are counted under it, and the
    // caller holds it while it re-makes its records or refills its list and while its worker
    // reads them.
    std::recursive_mutex& Lock() const;
    // The caller's array now has count records (call it with the lock held while re-making
    // them); probes sent before are forgotten.
    void SetCount(int count);
    // Zeroes the caller's records and forgets the probes sent: a new test begins.
    void ResetResults();

    // Sends the probe of station nIndex, pass nPass, to pszHost at nStationPort + 1 from the
    // test's socket. Safe from the worker thread. The bytes sent, or SOCKET_ERROR.
    int SendProbe(int nIndex, int16_t nPass, const char* pszHost, UINT nStationPort);

    // Runs the caller's worker on a thread of its own, so that the socket outlives it. FALSE
    // while one is running.
    BOOL StartWorker(std::function<void()> worker);
    BOOL IsWorkerRunning() const { return m_bWorkerRunning ? TRUE : FALSE; }
    // Set by the destructor: a worker should end; its probes are no longer sent.
    BOOL IsStopRequested() const { return m_bStop ? TRUE : FALSE; }

    BOOL IsOpen() const;
    UINT GetLocalPort() const;  // 0 when the socket is not open

private:
    std::unique_ptr<CUdpSpeedSocket> m_pSocket;
    std::thread m_Worker;
    std::atomic<bool> m_bWorkerRunning { false };
    std::atomic<bool> m_bStop { false };
};
