/*
 * Tests the stored price alerts against the current quotes and turns each new break into a line of
 * the alert list. CheckPriceAlerts walks the array, takes the quote through QuoteOf and leaves the
 * decision to TestPriceAlert. Which breaks were already signalled is kept in the alert's own
 * state, so a level fires once and again only after the price has gone back across it. Alerts
 * without an instrument record or a usable quote are passed over with their state unchanged.
 */
#include "pages/PriceAlerts.h"

#include <cstring>

#include "app/InstrumentLookup.h"
#include "framework/ValueText.h"
#include "pages/AlertListDlg.h"
#include "platform/core/Clock.h"

CArray<PriceAlertItem> g_PriceAlerts;
BYTE g_PriceAlertsOn = 0;
BYTE g_PriceAlertsChanged = 0;
CDWordArray g_FmFldBlkValues;
BYTE g_FmFldBlkChanged = 0;

namespace {

// The quote words an alert reads, and the hour and minute of the quote.
struct AlertQuote {
    const int32_t* words { nullptr };
    int nMinuteOfDay { 0 };
};

// The words stay null when the table is missing or the index lies outside it, so the caller must
// test them before reading.
AlertQuote QuoteOf(const PriceAlertItem& alert) {
    AlertQuote q;
    const int i = alert.code.index;
    if (IsStockKey(&alert.code.key)) {
        if (!g_StockQuotes || i < 0 || i >= g_StockCount) return q;
        q.words = g_StockQuotes[i].word;
        q.nMinuteOfDay = MinuteIndexToTime(alert.code.key.market, q.words[QUOTE_TIME]);
        return q;
    }
    if (!g_FuturesQuotes || i < 0 || i >= g_FuturesCount) return q;
    q.words = g_FuturesQuotes[i].word;
    struct tm t {};
    if (platform::LocalTime((time_t)(uint32_t)q.words[QUOTE_TIME], &t)) q.nMinuteOfDay = t.tm_hour * 60 + t.tm_min;
    return q;
}

}  // namespace

// A level of 0 is switched off. With upPrice 5000, a price of 5000 fires, 5010 stays silent, 4999
// clears the bit and the next 5000 fires again.
int TestPriceAlert(PriceAlertItem& alert, int32_t lastPrice) {
    int fired = 0;
    if (alert.upPrice != 0) {
        if (lastPrice < alert.upPrice) {
            alert.state &= ~ALERT_UP_FIRED;
        } else if (!(alert.state & ALERT_UP_FIRED)) {
            alert.state |= ALERT_UP_FIRED;
            fired |= ALERT_UP_FIRED;
        }
    }
    if (alert.downPrice != 0) {
        if (alert.downPrice < lastPrice) {
            alert.state &= ~ALERT_DOWN_FIRED;
        } else if (!(alert.state & ALERT_DOWN_FIRED)) {
            alert.state |= ALERT_DOWN_FIRED;
            fired |= ALERT_DOWN_FIRED;
        }
    }
    return fired;
}

const char* AlertKindText(int kind) {
    // Both at once only happens when the lower break is not below the upper one.
    if (kind == (ALERT_UP_FIRED | ALERT_DOWN_FIRED)) return "价位上下破";
    return kind == ALERT_DOWN_FIRED ? "价位下破" : "价位上破";
}

void CheckPriceAlerts(CAlertListDlg* pList) {
    if (!g_PriceAlertsOn || g_PriceAlerts.GetSize() == 0) return;
    for (int n = 0; n < g_PriceAlerts.GetSize(); ++n) {
        PriceAlertItem& alert = g_PriceAlerts[n];
        // 1.
        const InstrumentRecord* pRecord = FindInstrument(&alert.code, false);
        if (!pRecord) continue;
        int16_t decimals = 0;
        const int divisor = GetPriceFormatByKey(&alert.code, &decimals, nullptr);
        const AlertQuote quote = QuoteOf(alert);
        // 2.
        if (!quote.words || (quote.words[QUOTE_STAMP] & 0xFFFF) == 0) continue;
        const int32_t last = quote.words[QUOTE_LAST_PRICE];
        // 3. and 4.
        const int kind = TestPriceAlert(alert, last);
        // The state bits are already set here, so a break met while there is no list is not
        // reported later.
        if (!kind || !pList) continue;
        // 5.
        char name[sizeof pRecord->name + 1] = {};
        // The buffer is zeroed and one byte longer than the field, so a name that fills the field
        // still ends.
        std::memcpy(name, pRecord->name, sizeof pRecord->name);
        CString time;
        // Minutes past midnight wrap: 1500 gives 25 hours, shown as 01:00.
        time.Format("%02d:%02d", quote.nMinuteOfDay / 60 % 24, quote.nMinuteOfDay % 60);
        char price[VALUE_TEXT_SIZE];
        FormatRatioText(last, divisor, decimals, price);
        CString volume;
        volume.Format("%d", quote.words[QUOTE_LAST_VOLUME]);
        const bool bStock = IsStockKey(&alert.code.key);
        pList->AddLine(bStock ? alert.code.index + ALERT_STOCK_KEY_BASE : alert.code.index,
                       { name, AlertKindText(kind), time.c_str(), price, volume.c_str() });
    }
}
