#include "trading/book/Crc.h"

#include <mutex>

namespace {

constexpr DWORD kCrcPolynomial = 0x82F63B78u;  // reflected; not the one of the common CRC-32

DWORD g_CrcTable[256];
std::once_flag g_CrcTableOnce;

void FillCrcTable() {
    for (DWORD v = 0; v < 256; ++v) {
        DWORD crc = 0, byte = v;
        for (int bit = 0; bit < 8; ++bit) {
            bool low = ((byte ^ crc) & 1) != 0;
            crc >>= 1;
            if (low) crc ^= kCrcPolynomial;
            byte >>= 1;
        }
        g_CrcTable[v] = crc;
    }
}

}  // namespace

// Threads that read group files or check broker lines may come before the frame's call.
void InitCrcTable() { std::call_once(g_CrcTableOnce, FillCrcTable); }

DWORD CrcUpdate(const void* pData, int nLength) {
    InitCrcTable();
    const BYTE* p = (const BYTE*)pData;
    DWORD crc = 0;
    for (int i = 0; i < nLength; ++i) crc = (crc >> 8) ^ g_CrcTable[(crc ^ p[i]) & 0xFF];
    return crc;
}
