#include "trading/book/TradeEvents.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

char* MakeEventText(const char* pszText) {
    const size_t n = std::strlen(pszText ? pszText : "");
    char* p = new char[n + 1];
    std::memcpy(p, pszText ? pszText : "", n + 1);
    return p;
}

char* MakeSettlementBlock(BYTE nBrokerIndex, const char* pszAccountId, const char* pszText) {
    const char* text = pszText ? pszText : "";
    const size_t n = std::strlen(text);
    char* p = new char[SETTLEMENT_TEXT_OFFSET + n + 1] {};
    p[0] = (char)nBrokerIndex;
    std::snprintf(p + SETTLEMENT_ID_OFFSET, SETTLEMENT_ID_SIZE, "%s", pszAccountId ? pszAccountId : "");
    std::memcpy(p + SETTLEMENT_TEXT_OFFSET, text, n + 1);
    return p;
}

void AppendNearExpiryLine(CString& summary, const char* pszInstrumentId, bool bLong, int nVolume, int nAvailable,
                          int32_t nLastDay, int nDays) {
    char line[36 + 64];
    std::memset(line, ' ', 36);
    // The id keeps to the columns before the side word.
    const size_t n = std::min<size_t>(std::strlen(pszInstrumentId ? pszInstrumentId : ""), 30);
    std::memcpy(line, pszInstrumentId, n);
    std::memcpy(line + (bLong ? 31 : 33), bLong ? "买" : "卖", 2);
    std::snprintf(line + 36, sizeof line - 36, "%9d %9d %10d %6d\r\n", nVolume, nAvailable, nLastDay, nDays);
    summary += line;
}
