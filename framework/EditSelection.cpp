/*
 * Sets the selection by messages to the edit window, so a null or windowless box is left alone.
 */
#include "framework/EditSelection.h"

#include <cstring>

void SelectEditTail(const char* pszText, int n, CEdit* pEdit, int m) {
    if (!pEdit || !pEdit->GetSafeHwnd()) return;
    CString text;
    if (!pszText) {
        pEdit->GetWindowText(text);
        pszText = text.c_str();
    }
    const int length = (int)strlen(pszText);
    // With n = 3, m = 2 selects four characters, while m = 3 selects three.
    if (m > 0 && m < n) ++n;
    const int start = n >= length ? 0 : length - n;
    pEdit->SendMessage(EM_SETSEL, (WPARAM)start, (LPARAM)length);
    pEdit->SendMessage(EM_SCROLLCARET, 0, 0);
}
