/*
 * Lets the user pick an item from the market popups, which sit in the dialog's own menu bar while
 * it is open, and hands the choice back as a key. The key given to the constructor decides the
 * mode: -1 binds a hot key, which OnOK writes to the settings itself, while other values edit a
 * tab, whose result the caller reads from the public fields. Both buttons and the window's
 * destruction lead through GiveBackPopups, because a menu destroyed with its window destroys the
 * popups still in it.
 */
#include "shell/TabEditDialog.h"

#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/FrameSettings.h"
#include "platform/controls/Edit.h"
#include "platform/core/Gbk.h"

namespace {

const char kSubmenuMark[] = "▲";

// Where the mark starts, stepping over double-byte characters; -1 when there is none.
int FindSubmenuMark(const CString& text) {
    // Moving by whole characters keeps a match from starting on the second byte of a double-byte
    // character.
    const std::string_view s = text.view();
    const size_t n = sizeof kSubmenuMark - 1;
    for (size_t i = 0; i + n <= s.size(); i += platform::GbkCharLength(s, i))
        if (s.compare(i, n, kSubmenuMark) == 0) return (int)i;
    return -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTabEditDialog, CDialog)
    ON_COMMAND_RANGE(CTabEditDialog::FIRST_MENU_ID, CTabEditDialog::LAST_MENU_ID, &CTabEditDialog::OnMenuItem)
END_MESSAGE_MAP()

CTabEditDialog::CTabEditDialog(const char* pszText, int nKey, CWnd* pParent, std::vector<LentPopup> lent)
    : CDialog(247, pParent), m_Lent(std::move(lent)) {
    if (nKey == -1) {
        m_bHotKeyMode = 1;
        return;
    }
    m_nKey = (DWORD)nKey;
    if (m_nKey == 0) return;
    m_strName = pszText ? pszText : "";
    // The mark is taken off for editing; OnOK puts it back when the submenu box is checked.
    const int mark = FindSubmenuMark(m_strName);
    if (mark >= 0) m_strName = m_strName.Left(mark);
}

BOOL CTabEditDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CMenu* pMenu = GetMenu()) {
        for (size_t i = 0; i < m_Lent.size(); ++i)
            pMenu->InsertMenu((UINT)i, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_Lent[i].hMenu, m_Lent[i].strCaption);
        m_bHoldsPopups = !m_Lent.empty();
        DrawMenuBar();
    }
    m_nCommand = 0;
    SetDlgItemText(IDC_NAME, m_strName);
    if (auto* pName = static_cast<CEdit*>(GetDlgItem(IDC_NAME))) pName->LimitText(MAX_NAME_CHARS);
    if (auto* pHotKey = static_cast<CEdit*>(GetDlgItem(IDC_HOTKEY))) pHotKey->LimitText(MAX_HOTKEY_CHARS);

    const bool hotKeyMode = m_bHotKeyMode != 0;
    if (hotKeyMode) {
        SetWindowText("快捷键设置");
        SetDlgItemText(IDC_ITEM_LABEL, "快捷键对应菜单项:");
        SetDlgItemText(IDC_NAME_LABEL, "简称(可不输入):");
        SetDlgItemText(IDC_HINT, "再输入快捷键即可");
    }
    for (int id : { (int)IDC_HOTKEY_LABEL, (int)IDC_HOTKEY })
        if (CWnd* p = GetDlgItem(id)) p->ShowWindow(hotKeyMode ? SW_SHOW : SW_HIDE);
    if (CWnd* p = GetDlgItem(IDC_SUBMENU)) p->ShowWindow(hotKeyMode ? SW_HIDE : SW_SHOW);

    if (m_nKey != 0) {
        DynamicMenuItem* pItem = nullptr;
        // Hot-key mode starts with key 0 and skips this, so its item text is not set until a menu
        // choice.
        const UINT command = FindMenuItemIdByKey(m_nKey, &pItem);
        // A tab may stand for a plain menu command, whose key is its id.
        SetDlgItemText(IDC_ITEM_TEXT, pItem ? GetMenuItemText(pItem) : ItemText(command ? command : m_nKey));
        if (!hotKeyMode && (m_nKey & SUBMENU_KEY)) CheckDlgButton(IDC_SUBMENU, BST_CHECKED);
    }
    return TRUE;
}

CString CTabEditDialog::ItemText(UINT nID) {
    CString text;
    if (CMenu* pMenu = GetMenu()) pMenu->GetMenuString(nID, text, MF_BYCOMMAND);
    return text;
}

void CTabEditDialog::OnMenuItem(UINT nID) {
    m_nCommand = nID;
    const DWORD key = FindMenuItemKeyById(nID);
    // An item without a key is remembered by its command id, the form OnInitDialog also accepts.
    m_nKey = key ? key : nID;
    SetDlgItemText(IDC_ITEM_TEXT, ItemText(nID));
}

void CTabEditDialog::OnOK() {
    GetDlgItemText(IDC_NAME, m_strName);
    GetDlgItemText(IDC_HOTKEY, m_strHotKey);
    // The flag goes first: with 0x40000000 still set the key could not pass the test against
    // 32771, and an unchecked box would leave the old flag in place.
    m_nKey &= ~(DWORD)SUBMENU_KEY;
    if (!m_bHotKeyMode) {
        // Only a market item (not a plain command) lies in a submenu the tab can stand for.
        if (IsDlgButtonChecked(IDC_SUBMENU) == BST_CHECKED && m_nKey < 32771) {
            m_nKey |= SUBMENU_KEY;
            if (FindSubmenuMark(m_strName) < 0) m_strName += kSubmenuMark;
        }
    } else if (m_nKey != 0 && m_nCommand != 0 && !m_strHotKey.IsEmpty()) {
        // Hot key "12" with short name "AB" is stored as "12 AB", without a name as "12", under
        // the item's key in decimal.
        CString key, value = m_strHotKey;
        key.Format("%u", (unsigned)m_nKey);
        if (!m_strName.IsEmpty()) value += " " + m_strName;
        m_bHotKeyWritten = WriteSettingString("HotKey", key, value, g_BlkAttrCfgPath) ? 1 : 0;
    }
    GiveBackPopups();
    CDialog::OnOK();
}

void CTabEditDialog::OnCancel() {
    m_nKey = 0;
    GiveBackPopups();
    CDialog::OnCancel();
}

void CTabEditDialog::OnDestroy() {
    // After OK or Cancel this does nothing, since m_bHoldsPopups is already false.
    GiveBackPopups();
    CDialog::OnDestroy();
}

void CTabEditDialog::GiveBackPopups() {
    if (!m_bHoldsPopups) return;
    m_bHoldsPopups = false;
    CMenu* pMenu = GetMenu();
    if (!pMenu) return;
    // Runs backwards because a removal shifts the later positions down. RemoveMenu detaches a
    // popup without destroying it, so the handle stays valid for the frame.
    for (int i = pMenu->GetMenuItemCount() - 1; i >= 0; --i) {
        CMenu* pSub = pMenu->GetSubMenu(i);
        if (!pSub) continue;
        for (const LentPopup& lent : m_Lent)
            if (pSub->GetSafeHmenu() == lent.hMenu) pMenu->RemoveMenu(i, MF_BYPOSITION);
    }
}
