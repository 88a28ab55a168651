#include "analysis/TickChart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/Quote.h"
#include "platform/core/Clock.h"

int32_t GetTickOiChange(const ChartTick& tick) {
    const int32_t raw = tick.oiChange[0] | (tick.oiChange[1] << 8) | (tick.oiChange[2] << 16);
    return raw & 0x800000 ? raw - 0x1000000 : raw;
}

void SetTickOiChange(ChartTick& tick, int32_t change) {
    const int32_t v = std::clamp(change, -0x800000, 0x7FFFFF);
    tick.oiChange[0] = (BYTE)(v & 0xFF);
    tick.oiChange[1] = (BYTE)((v >> 8) & 0xFF);
    tick.oiChange[2] = (BYTE)((v >> 16) & 0xFF);
}

bool ParseTickReply(const BYTE* data, size_t size, std::vector<ChartTick>* pTicks, int32_t* pRunningVolume) {
    if (!data || size < TICK_REPLY_HEADER || !pTicks) return false;
    uint16_t type;
    std::memcpy(&type, data, 2);
    type &= 0x0FFF;
    if (((type >> 8) & 0x0F) != 9) return false;
    int16_t count;
    std::memcpy(&count, data + 10, 2);
    if (count < 0 || (size - TICK_REPLY_HEADER) / sizeof(ChartTick) < (size_t)count) return false;
    const BYTE* p = data + TICK_REPLY_HEADER;
    pTicks->resize((size_t)count);
    for (int i = 0; i < count; ++i, p += sizeof(ChartTick)) {
        ChartTick& tick = (*pTicks)[(size_t)i];
        std::memcpy(&tick, p, sizeof tick);
        // The reply's change is 16 bits; byte 14 is not part of it.
        int16_t change;
        std::memcpy(&change, p + 12, 2);
        SetTickOiChange(tick, change);
    }
    const size_t after = TICK_REPLY_HEADER + (size_t)count * sizeof(ChartTick);
    if ((type & 1) && pRunningVolume && size >= after + 4) std::memcpy(pRunningVolume, data + after, 4);
    if (count > 2 && (*pTicks)[(size_t)count - 1].time < (*pTicks)[(size_t)count - 2].time) pTicks->pop_back();
    return true;
}

int InsertTicks(std::vector<ChartTick>& ticks, const ChartTick* pOlder, int n, bool bStock, int16_t nVolumeUnit,
                int* pSelected) {
    if (!pOlder || n <= 0) return 0;
    if (!ticks.empty()) {
        // Trades later than the first held one, or the held first trades again, are not older.
        const ChartTick& first = ticks.front();
        while (n > 0 && pOlder[n - 1].time > first.time) --n;
        for (int k = std::min(n, (int)ticks.size()); k > 0; --k) {
            if (std::memcmp(pOlder + n - k, ticks.data(), sizeof(ChartTick) * (size_t)k) == 0) {
                n -= k;
                break;
            }
        }
        if (n <= 0) return 0;
    }
    const bool hadTicks = !ticks.empty();
    ticks.insert(ticks.begin(), pOlder, pOlder + n);
    if (bStock && nVolumeUnit > 0) {
        for (int i = 0; i < n; ++i) {
            ticks[(size_t)i].dayVolume /= nVolumeUnit;
            ticks[(size_t)i].volume /= nVolumeUnit;
        }
    }
    if (pSelected) {
        if (hadTicks && *pSelected >= 0) *pSelected += n;
        else *pSelected = (int)ticks.size() - 1;
    }
    return n;
}

int BuildQuoteTick(ChartTick* pTick, const int32_t* pQuote, const InstrumentRecord* pRecord, BYTE nContractType,
                   bool bStock, time_t quoteTime, int32_t* pRunningVolume) {
    if (!pTick || !pQuote || !pRunningVolume) return 0;
    const int32_t unit = pRecord && pRecord->volumeUnit > 0 ? pRecord->volumeUnit : bStock ? 100 : 1;
    const int32_t last = pQuote[QUOTE_LAST_PRICE];
    const int32_t cumulative = pQuote[QUOTE_VOLUME];
    const bool bidAsk = (nContractType & CONTRACT_BID_ASK) != 0;
    if (bidAsk) {
        if (!pQuote[QUOTE_BID_PRICE] || !pQuote[QUOTE_ASK_PRICE]) return 0;
    } else if (!last) {
        if (!cumulative) *pRunningVolume = 0;
        return 0;
    }
    if (nContractType & 0x10) {
        if (last == pTick->price) return 0;
    } else if (cumulative && cumulative <= *pRunningVolume) {
        return 0;
    }
    pTick->time = (int32_t)quoteTime;
    pTick->dayVolume = cumulative / unit;
    pTick->price = last;
    if (bidAsk) {
        pTick->dayOiChange = pQuote[QUOTE_BID_PRICE];
        pTick->openInterest = pQuote[QUOTE_ASK_PRICE];
    } else {
        pTick->volume = pQuote[QUOTE_LAST_VOLUME] / unit;
        *pRunningVolume = cumulative;
    }
    if (nContractType == CONTRACT_IN_VARIETY_ROW) {
        pTick->openInterest = pQuote[QUOTE_OPEN_INTEREST];
        pTick->dayOiChange = pQuote[QUOTE_OPEN_INTEREST] - pQuote[QUOTE_PREV_OPEN_INTEREST];
        SetTickOiChange(*pTick, pQuote[QUOTE_OPEN_INTEREST_CHANGE]);
    }
    // The quote's side flags: a buy-initiated trade is a buy.
    const WORD flags = (WORD)((uint32_t)pQuote[QUOTE_STAMP] >> 16);
    pTick->side = (flags & QUOTE_BUY_SIDE) ? 'B' : (flags & QUOTE_SELL_SIDE) ? 'S' : '-';
    return 1;
}

int NextHourLabel(const ChartTick* pTicks, int nCount, int index, char* pszOut, size_t nSize) {
    if (!pTicks) return -2;
    for (int i = std::max(index + 1, 1); i < nCount; ++i) {
        const CTime now((time_t)pTicks[i].time), before((time_t)pTicks[i - 1].time);
        if (now.GetHour() == before.GetHour()) continue;
        if (pszOut) std::snprintf(pszOut, nSize, "%02d", now.GetHour());
        return i;
    }
    return -2;
}
