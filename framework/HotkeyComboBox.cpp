#include "framework/HotkeyComboBox.h"

#include "platform/wm/ControlDefs.h"

BEGIN_MESSAGE_MAP(CHotkeyComboBox, CComboBox)
END_MESSAGE_MAP()

LRESULT CHotkeyComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        const int count = (int)(m_HotKeys.GetSize() & 0xFF);
        for (int i = 0; i < count; ++i) {
            if (m_HotKeys[i] != (BYTE)wParam) continue;
            SetCurSel(i);
            // A selection made by program tells no one by itself: the parent hears it as the user's.
            if (CWnd* pParent = GetParent())
                pParent->PostMessage(WM_COMMAND, MAKEWPARAM(m_nCtrlId, CBN_SELCHANGE), (LPARAM)m_hWnd);
            break;
        }
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}
