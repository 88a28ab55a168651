#include "pages/AlertListDlg.h"

#include "app/AppMessages.h"

namespace {

constexpr UINT kListId = 1366;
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
    m_List.SubclassDlgItem(kListId, this);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    for (int c = 0; c < 5; ++c) m_List.InsertColumn(c, "", kColumns[c].format, kColumns[c].width);
    return TRUE;
}

void CAlertListDlg::AddLine(int nKey, const AlertLineTexts& texts) {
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
            pOwner->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}
