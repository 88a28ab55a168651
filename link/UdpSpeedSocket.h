#pragma once
// The speed test's UDP socket: sends the probes and counts the echoes into the caller's records.
#include <mutex>
#include <vector>

#include "link/UdpTestSpeed.h"
#include "platform/net/AsyncSocket.h"

class CUdpSpeedSocket : public CAsyncSocket {
public:
    CUdpSpeedSocket(ST_TestSpeedResult** results, int count, HWND hNotify)
        : m_hNotify(hNotify), m_ppResults(results), m_nCount(count) {}

    std::recursive_mutex& Lock() { return m_Lock; }
    void SetCount(int count);
    void ResetResults();
    // Records the probe, then sends it; any thread, while the socket lives.
    int SendProbe(const SpeedTestProbe& probe, ULONG addr, USHORT port);
    // The echoes are no longer counted: the records are about to go.
    void Detach();

protected:
    void OnReceive(int nErrorCode) override;

private:
    // A probe on its way: only its own echo, from where it went, is counted.
    struct SentProbe {
        int32_t index;
        int16_t pass;
        DWORD tick;
        ULONG addr;   // network order
        USHORT port;  // network order
    };
    static constexpr size_t kMaxSent = 4096;

    HWND m_hNotify;
    ST_TestSpeedResult** m_ppResults;
    int32_t m_nCount;
    BYTE m_Buffer[100] {};
    std::recursive_mutex m_Lock;
    std::vector<SentProbe> m_Sent;
};
