#pragma once
// Binds a page tab to an item of the market menus (dialog 247 with menu 249), or in hot-key mode
// a hot key with a short name to such an item. The frame lends it its market popups, which the
// dialog shows at the front of its own menu bar and gives up before it closes, so that its menu
// never takes them along.
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/wm/Menu.h"

// A popup of the frame's menu bar while the dialog holds it.
struct LentPopup {
    HMENU hMenu;
    CString strCaption;
};

class CTabEditDialog : public CDialog {
public:
    enum { IDC_NAME = 1183, IDC_HOTKEY = 1184, IDC_ITEM_TEXT = 1185, IDC_SUBMENU = 1132,
           IDC_ITEM_LABEL = 1294, IDC_NAME_LABEL = 1295, IDC_HINT = 1296, IDC_HOTKEY_LABEL = 1297,
           FIRST_MENU_ID = 33900, LAST_MENU_ID = 34899, SUBMENU_KEY = 0x40000000,
           MAX_NAME_CHARS = 44, MAX_HOTKEY_CHARS = 6 };

    // nKey -1: hot-key mode.
    CTabEditDialog(const char* pszText, int nKey, CWnd* pParent, std::vector<LentPopup> lent = {});

    CString m_strName;        // the tab's text, or the hot key's short name
    DWORD m_nKey { 0 };       // the menu item's key; 0 after Cancel
    UINT m_nCommand { 0 };    // the menu command chosen in the dialog, 0 none
    CString m_strHotKey;
    BYTE m_bHotKeyMode { 0 };
    BYTE m_bHotKeyWritten { 0 };  // OK wrote the hot key to [HotKey]

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    afx_msg void OnMenuItem(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    void GiveBackPopups();
    CString ItemText(UINT nID);

    std::vector<LentPopup> m_Lent;
    bool m_bHoldsPopups { false };
};
