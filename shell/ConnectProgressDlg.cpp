/*
 * Shows the progress of a connection in a small window that can be hidden with PutAway and reused
 * with BringBack. The pointer that m_ppOwner refers to leads to this object, and each hand-over
 * and the final destruction keep it in step. The object deletes itself with its window, so it must
 * be created with new.
 */
#include "shell/ConnectProgressDlg.h"

#include <algorithm>

#include "platform/afx/App.h"
#include "platform/gdi/DC.h"

namespace {

constexpr UINT IDD_CONNECT_PROGRESS = 102;
constexpr int IDC_CONNECT_BAR = 1000;
constexpr int IDC_CONNECT_TEXT = 1003;

}  // namespace

CConnectProgressDlg::CConnectProgressDlg(VMHANDLE hConnection, CConnectProgressDlg** ppOwner, CWnd* pParent)
    : m_hConnection(hConnection), m_ppOwner(ppOwner), m_BlueBrush(RGB(0, 0, 255)) {
    if (!Create(IDD_CONNECT_PROGRESS, pParent)) return;
    GetDlgItemText(IDCANCEL, m_strCancel);
    ShowWindow(SW_SHOWNOACTIVATE);
}

void CConnectProgressDlg::PutAway(CConnectProgressDlg** ppSpare) {
    // The pointer is cleared only while it still names this object; it may hold another dialog by
    // now.
    if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
    m_ppOwner = ppSpare;
    *ppSpare = this;
    ShowWindow(SW_HIDE);
}

void CConnectProgressDlg::BringBack(VMHANDLE hConnection, CConnectProgressDlg** ppOwner) {
    if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
    m_hConnection = hConnection;
    m_ppOwner = ppOwner;
    *ppOwner = this;
    // Back to the first state, so the button requests a cancel again instead of closing the
    // window.
    m_nCancelState = 1;
    m_bCancelRequested = 0;
    m_nMode = 1;
    m_fFraction = 0;
    m_nBarRedraws = 0;
    SetDlgItemText(IDCANCEL, m_strCancel);
    ShowWindow(SW_SHOWNOACTIVATE);
}

void CConnectProgressDlg::SetText(const char* pszText) {
    if (m_hWnd) SetDlgItemText(IDC_CONNECT_TEXT, pszText);
}

void CConnectProgressDlg::SetMode(BYTE nMode) {
    m_nMode = nMode;
    if (m_hWnd) Invalidate(FALSE);
}

void CConnectProgressDlg::SetFraction(float fFraction) {
    m_fFraction = std::clamp(fFraction, 0.0f, 1.0f);
    ++m_nBarRedraws;
    if (!m_hWnd) return;
    CRect r = BarRect();
    InvalidateRect(&r, FALSE);
}

void CConnectProgressDlg::OnCancel() {
    // The first press only requests the cancel, relabels the button and notifies the main window;
    // the second destroys the window.
    if (m_nCancelState == 1) {
        m_bCancelRequested = 1;
        SetDlgItemText(IDCANCEL, "关闭");
        m_nCancelState = 2;
        if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_COMMAND, 32772, 0);
        return;
    }
    DestroyWindow();
}

CRect CConnectProgressDlg::BarRect() const {
    CRect r(0, 0, 0, 0);
    if (CWnd* pBar = GetDlgItem(IDC_CONNECT_BAR)) {
        pBar->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void CConnectProgressDlg::OnPaint() {
    CPaintDC dc(this);
    if (m_nMode != 2) return;
    CRect r = BarRect();
    dc.SelectStockObject(WHITE_BRUSH);
    dc.Rectangle(&r);
    CBrush* pOld = dc.SelectObject(&m_BlueBrush);
    // The fill is a share of the bar's width: 200 pixels at 0.25 give 50. SetFraction's clamp
    // keeps it inside the frame.
    dc.Rectangle(r.left, r.top, r.left + (int)((float)r.Width() * m_fFraction), r.bottom);
    dc.SelectObject(pOld);
}

void CConnectProgressDlg::PostNcDestroy() {
    if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
    delete this;
}
