/*
 * Fits one reusable popup to its text and places it beside a point. OnInitDialog measures a
 * character and a line once, and ShowTip multiplies them by the longest line and the line count,
 * so without that measurement the size is wrong. HideTip hides the window and forgets the owner.
 */
#include "framework/TipWindow.h"

#include <algorithm>
#include <cstring>

#include "framework/RichTextViewer.h"

CTipWindow* g_pTipWindow = nullptr;

namespace {

constexpr int kTaskBarHeight = 30;
constexpr int kGap = 10;  // between the point and the tip

}  // namespace

BOOL CTipWindow::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nScreenRight = GetSystemMetrics(SM_CXSCREEN);
    m_nScreenBottom = GetSystemMetrics(SM_CYSCREEN) - kTaskBarHeight;
    if (!m_Edit.SubclassDlgItem(IDC_TIP_TEXT, this)) return TRUE;
    m_Edit.SetTargetDevice(nullptr, 1);  // no wrapping: the tip is sized to its longest line
    // One character's width and one line's height, measured on a sample in the edit's font.
    m_Edit.SetWindowText("Te\r\nT");
    const CPoint first = m_Edit.PosFromChar(0);
    m_nCharWidth = m_Edit.PosFromChar(1).x - first.x;
    // Index 4 lies on the second line whether the edit counts the line break as one character or
    // two.
    m_nLineHeight = m_Edit.PosFromChar(4).y - first.y;
    m_Edit.SetWindowText("");
    return TRUE;
}

void CTipWindow::ShowTip(int x, int y, const char* title, const char* text, void* ownerData, int ownerValue) {
    if (!m_hWnd) return;
    m_nOwnerValue = ownerValue;
    const HWND hFocus = ::GetFocus();
    if (!title) title = "";
    if (!text) text = "";
    SetWindowText(title);

    // Lengths are in bytes, so a two-byte character counts as two character widths.
    int lines = 0, longest = 0;
    for (const char* p = text; *p;) {
        const char* end = std::strstr(p, "\r\n");
        const int length = end ? (int)(end - p) : (int)std::strlen(p);
        if (length == 0) break;
        ++lines;
        longest = std::max(longest, length);
        if (!end) break;
        p = end + 2;
    }
    const int width = m_nCharWidth * std::max(longest, (int)std::strlen(title) + 1) + 5;
    const int height = lines * m_nLineHeight + 30;
    // On a screen 1024 wide, x 950 and width 101 would reach 1061, so the tip moves left to 839.
    x = x + width + kGap > m_nScreenRight ? x - width - kGap : x + kGap;
    if (y + height > m_nScreenBottom) y -= height;
    MoveWindow(x, y, width, height);

    SetRichEditPlainText(m_Edit, text);
    ShowWindow(SW_SHOWNOACTIVATE);
    m_bShown = 1;
    m_pOwnerData = ownerData;
    if (::IsWindow(hFocus)) ::SetFocus(hFocus);
}

void CTipWindow::HideTip() {
    if (m_hWnd) ShowWindow(SW_HIDE);
    m_bShown = 0;
    m_pOwnerData = nullptr;
    m_nOwnerValue = 0;
}

void CTipWindow::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Sizing can begin before OnInitDialog has attached the edit.
    if (m_Edit.GetSafeHwnd()) m_Edit.MoveWindow(0, 0, cx, cy);
}
