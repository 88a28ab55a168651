/*
 * Keeps one state per exchange slot and turns incoming reports into message lines. A report enters
 * through OnExchangeStatus, which drops repeats, some states at night and reports too soon after
 * the last accepted one, then stores state and time in the shared global arrays, adds a message
 * and, for states below 8, checks for a new trading day. The mapping functions hold no state and
 * translate market characters and CTP ids to slots.
 */
#include "trading/book/ExchangeStatus.h"

#include "market/FrameGlobals.h"
#include "platform/core/Clock.h"
#include "trading/book/TradeBook.h"

namespace {

struct SlotInfo {
    const char* name;
    BYTE market;
};
// Indexed by slot, so the order must agree with the numbers ExchangeSlotOfMarket and
// ExchangeSlotFromCtp give. Slots 3, 6 and 7 share market '5', which maps back to 3 alone.
const SlotInfo kSlots[EXCHANGE_SLOTS] = {
    { "上期所 ", '0' },
    { "大商所 ", '1' },
    { "郑商所 ", '2' },
    { "中金所TF等 ", '5' },
    { "沪能源 ", '3' },
    { "广期所 ", '4' },
    { "中金所IF等 ", '5' },
    { "中金所IO等 ", '5' },
};

}  // namespace

const char* ExchangeSlotName(BYTE slot) { return slot < EXCHANGE_SLOTS ? kSlots[slot].name : ""; }

BYTE ExchangeSlotMarket(BYTE slot) { return slot < EXCHANGE_SLOTS ? kSlots[slot].market : 0; }

const char* ExchangeStateText(BYTE state) {
    switch (state) {
    case 1: return "初始化";
    case 4: return "集合竞价报单开始";
    case 5: return "集合竞价报单结束";
    case 8: return "节开盘";
    case 9: return "节收盘";
    case 11: return "收市";
    default: return "";
    }
}

BYTE ExchangeSlotOfMarket(BYTE market) {
    switch (market) {
    case '0': return 0;
    case '1': return 1;
    case '2': return 2;
    case '3': return 4;
    case '4': return 5;
    case '5': return 3;
    default: return 255;
    }
}

void ExchangeSlotFromCtp(const char* pszExchangeId, const char* pszInstrumentId, BYTE& slot) {
    if (!pszExchangeId) return;
    const char* id = pszInstrumentId ? pszInstrumentId : "";
    switch (pszExchangeId[0]) {
    case 'S': slot = 0; return;
    case 'D': slot = 1; return;
    case 'I': slot = 4; return;
    case 'G': slot = 5; return;
    case 'C':
        if (pszExchangeId[1] == 'Z') slot = 2;
        else if (pszExchangeId[1] == 'F') slot = (id[0] && id[1] == 'O') ? 7 : id[0] == 'I' ? 6 : 3;
        return;
    default: return;
    }
}

bool DayToTime(int32_t nDay, time_t& time) {
    const int year = nDay / 10000, month = nDay / 100 % 100, day = nDay % 100;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    time = CTime(year, month, day, 0, 0, 0).GetTime();
    return true;
}

void CTradeBook::ResendWaitingOrders(BYTE, BYTE) {}

void CTradeBook::OnExchangeStatus(BYTE slot, BYTE state, BYTE source) {
    if (state == 0 || slot >= EXCHANGE_SLOTS || state == g_ExchangeState[slot]) return;
    // Openings come at any hour (night sessions); so do the closes, which hold orders sent after
    // a night close until the next opening. The other states are day-time reports.
    const time_t now = platform::Now();
    struct tm local {};
    platform::LocalTime(now, &local);
    const bool bAnyHour = state == 4 || state == 8 || state == 9 || state == 11;
    if (!bAnyHour && (local.tm_hour < 5 || local.tm_hour >= 22)) return;
    g_CurTimeT = now;
    g_CurTime = CTime(now);

    const time_t since = now - g_ExchangeStateTime[slot];
    if (source == 1 && since < 20) return;
    // An opening holds against source 0 for 10 seconds: after state 8 at 09:00:00, state 9 is
    // dropped at 09:00:06 and taken at 09:00:10.
    if (source == 0 && (g_ExchangeState[slot] == 8 || g_ExchangeState[slot] == 4) && since < 10) return;
    g_ExchangeStateTime[slot] = now;
    g_ExchangeState[slot] = state;

    CString text = ExchangeSlotName(slot);
    text += ExchangeStateText(state);
    if (source == 1) text += " 行情已变化!";
    AddMessage(text, 1, 0);

    if (state == 4 || state == 8) ResendWaitingOrders(ExchangeSlotMarket(slot), slot);
    if (state < 8) CheckTradingDayRollover();
}
