/*
 * Tests the price alerts against the current quotes and lists the ones that fire in a modeless
 * window. CheckPriceAlerts finds each alert's instrument, price format and quote, lets
 * TestPriceAlert decide, and passes finished texts to AddLine. AddLine appends the row and posts
 * the beep to the owner window, which also receives the keys typed here.
 */
#include "pages/AlertListDlg.h"

#include <cstring>

#include "framework/ValueText.h"
#include "market/AppMessages.h"
#include "market/InstrumentLookup.h"
#include "market/PriceAlerts.h"
#include "platform/core/Clock.h"

namespace {

constexpr UINT kAlertListId = 1366;
constexpr struct { int width; int format; } kColumns[5] = {
    {60, LVCFMT_LEFT}, {66, LVCFMT_LEFT}, {50, LVCFMT_LEFT}, {70, LVCFMT_RIGHT}, {60, LVCFMT_RIGHT},
};
constexpr WPARAM kBeepHz = 330;
constexpr LPARAM kBeepMs = 100;

bool IsKeyboardMessage(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_DEADCHAR || m == WM_SYSKEYDOWN
           || m == WM_SYSKEYUP || m == WM_SYSCHAR || m == WM_SYSDEADCHAR || m == WM_HOTKEY;
}

}  // namespace

CAlertListDlg::CAlertListDlg(CWnd* pParent) : CDialog(314, pParent) {}

BOOL CAlertListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List.SubclassDlgItem(kAlertListId, this);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    // The column order must match the order of AlertLineTexts, since AddLine uses the same index
    // for both.
    for (int c = 0; c < 5; ++c) m_List.InsertColumn(c, "", kColumns[c].format, kColumns[c].width);
    return TRUE;
}

void CAlertListDlg::AddLine(int nKey, const AlertLineTexts& texts) {
    // Shown without activation, so an alert does not take the focus from the window the user is
    // typing in.
    if (!IsWindowVisible()) ShowWindow(SW_SHOWNOACTIVATE);
    const int row = m_List.InsertItem(m_List.GetItemCount(), texts[0]);
    for (int c = 1; c < 5; ++c) m_List.SetItemText(row, c, texts[(size_t)c]);
    m_List.SetItemData(row, (DWORD_PTR)nKey);
    m_List.EnsureVisible(row, FALSE);
    if (CWnd* pOwner = GetOwner()) pOwner->PostMessage(WM_PLAY_BEEP, kBeepHz, kBeepMs);
}

BOOL CAlertListDlg::PreTranslateMessage(MSG* pMsg) {
    if (IsKeyboardMessage(pMsg->message)) {
        if (CWnd* pOwner = GetOwner()) {
            // Posted to the owner's queue; returning TRUE then ends the message here, so neither
            // the list nor the dialog's own key handling sees it. Without an owner the dialog
            // treats the key as usual.
            pOwner->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

namespace {

// The quote words an alert reads, and the hour and minute of the quote.
struct AlertQuote {
    const int32_t* words { nullptr };
    int nMinuteOfDay { 0 };
};

// words stays null when the table is absent or the index lies outside it, and the caller skips
// such an alert.
AlertQuote QuoteOf(const PriceAlertItem& alert) {
    AlertQuote q;
    const int i = alert.code.index;
    if (IsStockKey(&alert.code.key)) {
        if (!g_StockQuotes || i < 0 || i >= g_StockCount) return q;
        q.words = g_StockQuotes[i].word;
        // A stock quote holds its time as a minute index of its market, while a futures quote
        // holds a time stamp that has to be turned into local time.
        q.nMinuteOfDay = MinuteIndexToTime(alert.code.key.market, q.words[QUOTE_TIME]);
        return q;
    }
    if (!g_FuturesQuotes || i < 0 || i >= g_FuturesCount) return q;
    q.words = g_FuturesQuotes[i].word;
    struct tm t {};
    // The cast through uint32_t keeps stamps above the signed 32-bit range positive. If the
    // conversion fails, the minute stays 0.
    if (platform::LocalTime((time_t)(uint32_t)q.words[QUOTE_TIME], &t)) q.nMinuteOfDay = t.tm_hour * 60 + t.tm_min;
    return q;
}

}  // namespace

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
        // Read once, so the price tested is also the price shown.
        const int32_t last = quote.words[QUOTE_LAST_PRICE];
        // 3. and 4.
        const int kind = TestPriceAlert(alert, last);
        // The test comes before the check for a window, so alerts are evaluated even when pList is
        // null.
        if (!kind || !pList) continue;
        // 5.
        char name[sizeof pRecord->name + 1] = {};
        // The buffer is one byte longer than the field and zeroed, so a name that fills its field
        // still ends in a terminator.
        std::memcpy(name, pRecord->name, sizeof pRecord->name);
        CString time;
        // Hours wrap at midnight: minute 1500 is shown as 01:00.
        time.Format("%02d:%02d", quote.nMinuteOfDay / 60 % 24, quote.nMinuteOfDay % 60);
        char price[VALUE_TEXT_SIZE];
        FormatRatioText(last, divisor, decimals, price);
        CString volume;
        volume.Format("%d", quote.words[QUOTE_LAST_VOLUME]);
        const bool bStock = IsStockKey(&alert.code.key);
        // One number has to name a row of either table: futures row 25 stays 25, stock row 25
        // becomes 10025.
        pList->AddLine(bStock ? alert.code.index + ALERT_STOCK_KEY_BASE : alert.code.index,
                       { name, AlertKindText(kind), time.c_str(), price, volume.c_str() });
    }
}
