#pragma once
// Hot-key control (class "msctls_hotkey32"): shows and records a key with its modifiers as the
// user presses them ("Ctrl + Shift + A"); the parent gets EN_CHANGE when it changes.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CHotKeyCtrl : public CWnd {
    DECLARE_DYNAMIC(CHotKeyCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetHotKey(WORD wVirtualKeyCode, WORD wModifiers);  // HOTKEYF_ flags
    DWORD GetHotKey() const;                                // MAKEWORD(key, modifiers)
    void GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const;
    void SetRules(WORD wInvalidComb, WORD wModifiers);
    CString GetHotKeyName() const;
    static CString GetKeyName(UINT vk, BOOL fExtended);
};
