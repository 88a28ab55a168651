/*
 * Swallows the five scope characters before the edit line inserts them and posts the matching
 * command to the owner; other messages go to CEdit.
 */
#include "framework/HotkeyEdit.h"

IMPLEMENT_DYNAMIC(CHotkeyEdit, CEdit)

BEGIN_MESSAGE_MAP(CHotkeyEdit, CEdit)
END_MESSAGE_MAP()

UINT CHotkeyEdit::ScopeCommandOfChar(UINT ch) {
    switch (ch) {
    case ',': return SCOPE_NOT_SH_SZ_CMD;
    case '.': return SCOPE_SH_SZ_CMD;
    case '/': return SCOPE_ALL_CMD;
    case ';': return SCOPE_FUTURES_CMD;
    case '`': return SCOPE_MENU_CMD;
    default: return 0;
    }
}

BOOL CHotkeyEdit::PreTranslateMessage(MSG* pMsg) {
    // PreTranslateMessage can also see messages meant for other windows, so the handle is compared
    // as well.
    if (pMsg->message == WM_CHAR && pMsg->hwnd == m_hWnd) {
        if (UINT nCommand = ScopeCommandOfChar((UINT)pMsg->wParam)) {
            // The key never reaches the line: it only changes the scope.
            if (CWnd* pOwner = GetOwner()) pOwner->PostMessage(WM_COMMAND, nCommand, 0);
            return TRUE;
        }
    }
    return CEdit::PreTranslateMessage(pMsg);
}
