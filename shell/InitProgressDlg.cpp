/*
 * Paints a progress bar from one stored fraction. A worker posts the fraction as a whole number
 * with PostFraction, WindowProc turns it back on the window's own thread, and SetFraction stores
 * it and invalidates the bar, which OnPaint then draws. A fraction set while there is no window is
 * kept without a redraw.
 */
#include "shell/InitProgressDlg.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"

namespace {

constexpr UINT IDD_INIT_PROGRESS = 121;
constexpr int IDC_PROGRESS_BAR = 1002;
constexpr int IDC_PROGRESS_HIDE = 1007;
// The fraction travels in wParam in millionths.
constexpr float kFractionScale = 1000000.0f;

// Private to this window; registered, so it can meet no other window's number.
UINT FractionMessage() {
    static const UINT message = ::RegisterWindowMessage("LiranoInitProgressFraction");
    return message;
}

}  // namespace

CInitProgressDlg::CInitProgressDlg(const char* pszText, CWnd* pParent) : m_strText(pszText) {
    // Not activated: the user goes on typing in the window below.
    if (Create(IDD_INIT_PROGRESS, pParent)) ShowWindow(SW_SHOWNOACTIVATE);
}

BOOL CInitProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strText.IsEmpty()) SetWindowText(m_strText);
    CenterWindow(m_pParentWnd);
    return FALSE;  // the focus stays where the user is typing
}

void CInitProgressDlg::SetFraction(float fFraction) {
    m_fFraction = std::clamp(fFraction, 0.0f, 1.0f);
    if (!m_hWnd) return;
    CRect r = BarRect();
    InvalidateRect(&r, FALSE);
}

BOOL CInitProgressDlg::PostFraction(HWND hWnd, float fFraction) {
    float f = std::clamp(fFraction, 0.0f, 1.0f);
    // Adding a half rounds to the nearest millionth instead of cutting down: 0.25 travels as
    // 250000. The clamp above keeps the number between 0 and 1000000.
    return ::PostMessage(hWnd, FractionMessage(), (WPARAM)(f * kFractionScale + 0.5f), 0);
}

LRESULT CInitProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == FractionMessage()) {
        SetFraction((float)wParam / kFractionScale);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CInitProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_PROGRESS_HIDE && HIWORD(wParam) == BN_CLICKED) {
        ShowWindow(SW_HIDE);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

CRect CInitProgressDlg::BarRect() const {
    // Stays empty when the static is absent; the bar then has no area to draw.
    CRect r(0, 0, 0, 0);
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS_BAR)) {
        bar->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void CInitProgressDlg::OnPaint() {
    CPaintDC dc(this);
    CRect r = BarRect();
    // Blue ends and white begins here, so the two rectangles meet without a gap: a bar from 10 to
    // 210 at 0.25 gives 60.
    int filled = r.left + (int)((float)r.Width() * m_fFraction);
    CRect done(r.left, r.top, filled, r.bottom);
    CRect rest(filled, r.top, r.right, r.bottom);
    dc.FillSolidRect(&done, RGB(0, 0, 255));
    ::FillRect(dc.GetSafeHdc(), &rest, (HBRUSH)::GetStockObject(WHITE_BRUSH));
}
