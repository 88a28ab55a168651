/*
 * Switches one bar between its page tabs and a news ticker. SetTickerText only stores a title and
 * arms it; OnTick later decides, from the mouse and the elapsed seconds, when to hide the tabs and
 * put the text up. A pair of serials tells whether the stored text is already on display.
 */
#include "shell/PageTabBar.h"

#include "shell/MainFrame.h"

IMPLEMENT_DYNAMIC(CPageTabBar, CDialogBar)

namespace {

// The frame's time of its last one-second tick.
int NowSeconds() { return (int)g_CurTimeT; }

}  // namespace

void CPageTabBar::LayoutControls() {
    CRect client;
    GetClientRect(&client);
    if (CWnd* pTabs = GetDlgItem(IDC_TABS)) pTabs->MoveWindow(&client);
    if (CWnd* pLabel = GetDlgItem(IDC_TICKER_LABEL))
        pLabel->MoveWindow(client.left + 4, client.top + 2, 40, client.Height() - 2);
    if (CWnd* pText = GetDlgItem(IDC_TICKER))
        pText->MoveWindow(client.left + 52, client.top + 4, client.right - client.left - 52, client.Height() - 6);
}

void CPageTabBar::OnSize(UINT nType, int cx, int cy) {
    CDialogBar::OnSize(nType, cx, cy);
    LayoutControls();
}

// The armed mode and the serials stay as they are, so OnTick can bring the same title back once
// the mouse has been quiet.
void CPageTabBar::ShowTabs() {
    if (CWnd* pTabs = GetDlgItem(IDC_TABS)) pTabs->ShowWindow(SW_SHOW);
    if (CWnd* pText = GetDlgItem(IDC_TICKER)) pText->ShowWindow(SW_HIDE);
    if (CWnd* pLabel = GetDlgItem(IDC_TICKER_LABEL)) pLabel->ShowWindow(SW_HIDE);
    m_bTickerShown = 0;
}

void CPageTabBar::SetTickerText(const CString& text, int serial) {
    m_tTickerStart = NowSeconds();
    m_nNewsSerial = serial;
    m_strTickerText = text;
    m_cTickerMode = 'd';
    ++m_nTextSerial;
}

void CPageTabBar::OnMouseMove(UINT nFlags, CPoint point) {
    // The label spans x 4 to 44 and the text starts at 52, so a pointer over the label leaves the
    // ticker up.
    if (m_bTickerShown && point.x > 50) ShowTabs();
    m_tLastMouseMove = NowSeconds();
    CDialogBar::OnMouseMove(nFlags, point);
}

void CPageTabBar::OnTick() {
    if (m_cTickerMode == 0 || !GetSafeHwnd()) return;
    if (m_bTickerShown && m_nShownSerial == m_nTextSerial) return;
    int now = NowSeconds();
    if (m_cTickerMode == 'd') {
        // A move at second 100 holds the ticker back until 108.
        if (now < m_tLastMouseMove + 8) return;
        if (m_bTickerShown && now < m_tTextChanged + 2) return;
    }
    // A title stored at second 1000 can still go up at 1300 and is dropped at 1301.
    if (now > m_tTickerStart + 300) {
        m_cTickerMode = 0;
        return;
    }
    CPoint cursor;
    GetCursorPos(&cursor);
    CRect bar;
    GetWindowRect(&bar);
    // A pointer resting on the bar sends no moves, so its position is tested too.
    if (bar.PtInRect(cursor)) return;
    if (!m_bTickerShown) {
        if (CWnd* pTabs = GetDlgItem(IDC_TABS)) pTabs->ShowWindow(SW_HIDE);
        if (CWnd* pText = GetDlgItem(IDC_TICKER)) pText->ShowWindow(SW_SHOW);
        if (CWnd* pLabel = GetDlgItem(IDC_TICKER_LABEL)) pLabel->ShowWindow(SW_SHOW);
        m_bTickerShown = 1;
    }
    if (m_nTextSerial != m_nShownSerial) {
        m_nShownSerial = m_nTextSerial;
        m_tTextChanged = now;
        if (CWnd* pText = GetDlgItem(IDC_TICKER)) pText->SetWindowText(m_strTickerText);
    }
}
