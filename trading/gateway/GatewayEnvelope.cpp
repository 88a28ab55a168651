#include "trading/gateway/GatewayEnvelope.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "market/Utilities.h"
#include "platform/core/Ini.h"
#include "trading/book/Crc.h"
#include "trading/book/TradeBook.h"
#include "trading/gateway/Des.h"

char g_GatewayKey[9] = {};

namespace {

void PutU32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) p[i] = (BYTE)(v >> (8 * i));
}

DWORD GetU32(const BYTE* p) { return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24; }

bool IsGatewayKey(const char* pszKey) { return pszKey && strnlen(pszKey, 9) == 8; }

}  // namespace

bool SetGatewayKey(const char* pszKey) {
    std::memset(g_GatewayKey, 0, sizeof g_GatewayKey);
    if (!pszKey || std::strlen(pszKey) != 8) return false;
    std::memcpy(g_GatewayKey, pszKey, 8);
    return true;
}

bool LoadGatewayKey(const char* pszTradeIniPath) {
    char key[64] = {};
    GetPrivateProfileString("System", "GatewayKey", "", key, sizeof key, pszTradeIniPath);
    if (SetGatewayKey(key)) return true;
    WriteLogLine("[System] GatewayKey of the trade INI is missing or not 8 characters: no enciphered gateway messages");
    return false;
}

void FormatRandomDigits8(unsigned r1, unsigned r2, char* pszOut) {
    std::snprintf(pszOut, 9, "%4.4u%4.4u", r1 % 10000, r2 % 10000);
}

void MakeRandomDigits8(char* pszOut) {
    // Links of a group login are made within one tick: a generator seeded per call from the
    // clock would give them the same code.
    static CRankedMutex lock { LOCK_RANDOM_DIGITS, "the session code generator" };
    static std::mt19937 generator { std::random_device {}() };
    std::uniform_int_distribution<unsigned> value(0, 32767);
    CSingleLock hold(&lock, TRUE);
    unsigned r1 = value(generator);
    unsigned r2 = value(generator);
    FormatRandomDigits8(r1, r2, pszOut);
}

std::vector<BYTE> MakeGatewayEnvelope(const void* pBody, int nLength, const char* pszSessionCode, const char* pszKey) {
    if (nLength <= 0 || !IsGatewayKey(pszKey)) return {};
    std::vector<BYTE> env((size_t)nLength + GATEWAY_ENVELOPE_HEAD + 8);
    env[0] = env[1] = 0xFF;
    int m = DesEncipherEcb(pBody, nLength, pszSessionCode, env.data() + GATEWAY_ENVELOPE_HEAD);
    DesEncipherBlock((const BYTE*)pszSessionCode, pszKey, env.data() + 10);
    int n = m + GATEWAY_ENVELOPE_HEAD;
    PutU32(env.data() + 2, (DWORD)n);
    PutU32(env.data() + 6, CrcUpdate(env.data() + 10, n - 10));
    env.resize((size_t)n);
    return env;
}

bool OpenGatewayEnvelope(const BYTE* pPayload, int nLength, std::vector<BYTE>& body, const char* pszKey) {
    body.clear();
    if (!IsGatewayKey(pszKey) || nLength < GATEWAY_ENVELOPE_HEAD) return false;
    DWORD n = GetU32(pPayload + 2);
    // The length is the sender's word: it must lie inside what arrived before anything is read.
    if (n < (DWORD)GATEWAY_ENVELOPE_HEAD || n > (DWORD)nLength) return false;
    if (CrcUpdate(pPayload + 10, (int)n - 10) != GetU32(pPayload + 6)) return false;
    BYTE code[8];
    DesDecipherBlock(pPayload + 10, pszKey, code);
    // Every session code is 8 digits: anything else was enciphered under another key, and the
    // body under it would be noise.
    for (BYTE c : code)
        if (c < '0' || c > '9') return false;
    body.resize((size_t)((n - GATEWAY_ENVELOPE_HEAD) / 8 * 8));
    DesDecipherEcb(pPayload + GATEWAY_ENVELOPE_HEAD, (int)n - GATEWAY_ENVELOPE_HEAD, code, body.data());
    return true;
}
