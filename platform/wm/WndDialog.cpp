// CWnd's side of dialogs: dialog items by id and the colours of child controls (the dialog
// manager's own side is in platform/dialogs).
#include <climits>
#include <cstdio>

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/wm/Wnd.h"
#include "platform/wm/detail/WindowText.h"

using namespace platform::detail;

// ---- Win32 dialog-item functions ---------------------------------------------------------------

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCTSTR lpString) {
    HWND h = ::GetDlgItem(hDlg, nIDDlgItem);
    return h ? ::SetWindowText(h, lpString) : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPTSTR lpString, int cchMax) {
    // Terminated before the lookup, so a missing item leaves an empty string and not the buffer's
    // old contents.
    if (lpString && cchMax > 0) lpString[0] = 0;
    HWND h = ::GetDlgItem(hDlg, nIDDlgItem);
    return h ? (UINT)::GetWindowText(h, lpString, cchMax) : 0;
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    // The longest text is "-2147483648", 11 characters and a terminator, so 16 bytes hold any
    // 32-bit value.
    char text[16];
    if (bSigned) snprintf(text, sizeof text, "%d", (int)uValue);
    else snprintf(text, sizeof text, "%u", uValue);
    return SetDlgItemText(hDlg, nIDDlgItem, text);
}

// The whole text must be one number, with blanks allowed around it: signed " -12 " gives
// 0xFFFFFFF4, while "12a" gives 0. Since 0 is also a valid value, only lpTranslated tells failure
// from a real zero.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    // Set first, so that each early return below reports failure.
    if (lpTranslated) *lpTranslated = FALSE;
    HWND h = ::GetDlgItem(hDlg, nIDDlgItem);
    if (!h) return 0;
    CString text = platform::detail::WindowTextOf(h);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // Without bSigned a sign is not consumed, so "-5" fails the digit test that follows.
    if (bSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (*p < '0' || *p > '9') return 0;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + unsigned(*p++ - '0');
        // Checked after each digit: v is at most 0xFFFFFFFF before the next multiplication, so
        // long digit strings cannot wrap the 64-bit value.
        if (v > 0xFFFFFFFFull) return 0;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return 0;
    if (bSigned) {
        // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if ((!negative && v > (unsigned long long)INT_MAX) || (negative && v > (unsigned long long)INT_MAX + 1)) return 0;
        if (lpTranslated) *lpTranslated = TRUE;
        // Negated in 64 bits, as 2147483648 does not fit an int; "-1" comes back as 0xFFFFFFFF.
        return negative ? (UINT)(-(long long)v) : (UINT)v;
    }
    if (lpTranslated) *lpTranslated = TRUE;
    return (UINT)v;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND h = ::GetDlgItem(hDlg, nIDButton);
    if (!h) return FALSE;
    ::SendMessage(h, BM_SETCHECK, uCheck, 0);
    // TRUE means that the item exists; the control's answer is not looked at.
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    HWND h = ::GetDlgItem(hDlg, nIDButton);
    return h ? (UINT)::SendMessage(h, BM_GETCHECK, 0, 0) : 0;
}

// Both ends of the range are included and ids without an item are skipped. An nIDCheckButton
// outside the range just clears the group.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (HWND h = ::GetDlgItem(hDlg, id)) ::SendMessage(h, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND h = ::GetDlgItem(hDlg, nIDDlgItem);
    // A missing item and a control that answers 0 look the same to the caller.
    return h ? ::SendMessage(h, Msg, wParam, lParam) : 0;
}

// ---- CWnd: dialog items --------------------------------------------------------------------

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
    return (int)::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h) return 0;
    rString = platform::detail::WindowTextOf(h);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

// The first checked id in numeric order wins; 0 means none, and an indeterminate button does not
// count.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
    }
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    // A null pFont sends a null handle, which WM_SETFONT takes as the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

// ---- CWnd: colours of child controls -------------------------------------------------------------

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
    LRESULT result = 0;
    // The child gets the first say: if it handles the reflected message, its result is the brush,
    // otherwise the default processing chooses one. The test against this keeps a window from
    // reflecting the message to itself.
    if (pWnd && pWnd != this && pWnd->m_hWnd && pWnd->SendChildNotifyLastMsg(&result)) return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}
