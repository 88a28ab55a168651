// The frame's dialog bars, page tabs, keyboard-wizard popup and the style choice.
#include <cstdlib>

#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/FrameConfig.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "platform/controls/TabCtrl.h"
#include "platform/core/Ini.h"
#include "platform/wm/Cursor.h"
#include "shell/MainFrame.h"
#include "shell/StyleChoiceDialog.h"
#include "shell/TabEditDialog.h"

namespace {

constexpr UINT kDialogBarStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY;  // 0x2830

// The default is both the start value and the argument, so def comes back even if a failed read
// leaves v untouched.
int ClientCfgInt(const char* key, int def) {
    int v = def;
    ReadIniInt("Setup", key, &v, g_ClientCfgPath, def);
    return v;
}

// A tab key with this bit set stands for a whole submenu; OnTabClick tests it to choose between
// opening a menu and posting a command.
constexpr DWORD kSubmenuTab = CTabEditDialog::SUBMENU_KEY;

// The market popups of the menu bar that the tab and hot-key editors borrow, by position.
struct MarketPopup {
    int position;
    const char* caption;
};
// Kept in ascending position order: lending walks it from the back and taking back walks the lent
// list from the front, and both rely on that order.
const MarketPopup kMarketPopups[] = { {1, "财经信息"}, {2, "行情报价"}, {4, "沪深排行"} };

// Takes the market popups out of the menu bar (from the back, so positions hold). A position
// that holds another popup (its menu not built) is left alone.
std::vector<LentPopup> LendMarketPopups(CMenu* pBar) {
    std::vector<LentPopup> lent;
    if (!pBar) return lent;
    // All positions are checked while the bar is still whole; the removal below then works from
    // these answers.
    bool present[std::size(kMarketPopups)] = {};
    for (size_t i = 0; i < std::size(kMarketPopups); ++i) {
        CString caption;
        pBar->GetMenuString(kMarketPopups[i].position, caption, MF_BYPOSITION);
        present[i] = pBar->GetSubMenu(kMarketPopups[i].position) && caption == kMarketPopups[i].caption;
    }
    for (size_t i = std::size(kMarketPopups); i-- > 0;) {
        if (!present[i]) continue;
        // Inserted at the front, so that the list comes out in ascending order although the loop
        // runs from the last popup to the first.
        lent.insert(lent.begin(), {pBar->GetSubMenu(kMarketPopups[i].position)->GetSafeHmenu(), kMarketPopups[i].caption});
        // RemoveMenu only detaches the popup; its handle stays valid for the dialog and for
        // putting it back.
        pBar->RemoveMenu(kMarketPopups[i].position, MF_BYPOSITION);
    }
    return lent;
}

// Puts them back where they were, from the front.
void TakeBackMarketPopups(CMenu* pBar, const std::vector<LentPopup>& lent) {
    if (!pBar) return;
    // Ascending order makes each stored position right again. With 1, 2 and 4 lent, inserting at 1
    // and then 2 pushes the popup that stayed behind back to 3, so 4 is free for the last one.
    for (const LentPopup& popup : lent) {
        for (const MarketPopup& m : kMarketPopups) {
            if (popup.strCaption == m.caption)
                pBar->InsertMenu(m.position, MF_BYPOSITION | MF_POPUP, (UINT_PTR)popup.hMenu, m.caption);
        }
    }
}

// A failed read gives 0, the same answer as a tab bound to nothing.
DWORD TabKey(CTabCtrl& tabs, int nItem) {
    TCITEM item {};
    item.mask = TCIF_PARAM;
    return tabs.GetItem(nItem, &item) ? (DWORD)item.lParam : 0;
}

// The buffer holds 127 characters and the terminator; a longer caption comes back cut.
CString TabText(CTabCtrl& tabs, int nItem) {
    char text[128] = {};
    TCITEM item {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    return tabs.GetItem(nItem, &item) ? CString(text) : CString();
}

}  // namespace

int CMainFrame::CreateBars() {
    if (!m_wndTabBar.Create(this, 245, kDialogBarStyle, 245)) return 0;
    if (!m_wndQuickOrderBar.Create(this, 1095, kDialogBarStyle, 1095)) return 0;
    // The tab control comes with the bar's dialog template, so it can be attached only after the
    // bar has been created.
    m_wndTabBar.m_Tabs.SubclassDlgItem(CPageTabBar::IDC_TABS, &m_wndTabBar);
    m_bTabBarOn = ClientCfgInt("LrTab", 0) != 0;
    int ksxd = ClientCfgInt("KsxdBar", 0);
    // A value outside 0..2, such as 3 or -1, counts as 0, which leaves the quick order bar hidden
    // below.
    m_nKsxdBar = (ksxd >= 0 && ksxd <= 2) ? (BYTE)ksxd : 0;
    m_nKsxdBarAtStart = m_nKsxdBar;
    m_bTabsChanged = 0;
    ShowControlBar(&m_wndQuickOrderBar, m_nKsxdBar != 0, TRUE);
    return 1;
}

void CMainFrame::ShowTabBar() {
    ShowControlBar(&m_wndTabBar, TRUE, FALSE);
    LoadTabs();
}

void CMainFrame::LoadTabs() {
    CTabCtrl& tabs = m_wndTabBar.m_Tabs;
    tabs.DeleteAllItems();
    CStringArray keys, values;
    ReadIniSectionPairs("LrTab", keys, values, g_BlkAttrCfgPath);
    if (keys.IsEmpty()) {
        // Without stored tabs one empty tab is still put in, so that there is something to click
        // and bind.
        tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 0, "", 0, 0);
    } else {
        for (int i = 0; i < keys.GetSize(); ++i) {
            CString text = i < values.GetSize() ? values[i] : CString();
            // The INI key is the tab's item key in decimal and the value its caption; a key that
            // is no number reads as 0 and gives an empty tab.
            tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, i, text, 0, (LPARAM)(DWORD)std::strtoul(keys[i], nullptr, 10));
        }
    }
    m_bTabsReload = 0;
}

// One entry per tab in tab order. Written as a whole section, so that two tabs bound to the same
// item both come back.
void CMainFrame::SaveTabs() {
    CTabCtrl& tabs = m_wndTabBar.m_Tabs;
    CStringArray keys, values;
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
        CString key;
        // Written unsigned, so that strtoul in LoadTabs gets the same 32 bits back even with the
        // top bit set.
        key.Format("%u", (unsigned)TabKey(tabs, i));
        keys.Add(key);
        values.Add(TabText(tabs, i));
    }
    WriteSettingSection("LrTab", keys, values, g_BlkAttrCfgPath);
}

void CMainFrame::ChooseStyle(BYTE atStart) {
    // -1 means that no style was ever stored; only then does a call at start ask the user.
    int stored = (int)GetPrivateProfileInt("System", "Tab", -1, g_BlkAttrCfgPath);
    if (atStart && stored != -1) return;

    CStyleChoiceDialog dlg;
    // Closed without its button, the dialog leaves a style chosen before as it was.
    if (dlg.DoModal() != IDOK && stored != -1) return;
    // Choosing the stored style again leaves the tab row alone; only a different one replaces it
    // with that style's preset row, and an empty preset keeps the present tabs.
    if (dlg.m_nTabStyle != stored) {
        CStringArray keys, values;
        const char* section = dlg.m_nTabStyle == 1 ? "TabZq" : "TabQh";
        ReadIniSectionPairs(section, keys, values, g_MenuCfgPath);
        if (!keys.IsEmpty()) {
            keys.Add("0");  // the empty tab that ends the row
            values.Add("");
            WriteSettingSection("LrTab", keys, values, g_BlkAttrCfgPath);
        }
        WriteSettingInt("System", "Tab", dlg.m_nTabStyle, g_BlkAttrCfgPath);
        m_bTabsReload = 1;
    }
    if (atStart && dlg.m_nWindowStyle != 1 && !g_ScreenList.IsEmpty())
        ProfileWriteString("System", "启动屏幕", g_ScreenList[0]);
}

void CMainFrame::OnStyleChoice() {
    ChooseStyle(0);
    // The mark is set only when the style changed; reloading regardless would drop tab edits that
    // SaveTabs has not written yet.
    if (m_bTabsReload) LoadTabs();
}

// ---- Page tabs -------------------------------------------------------------------------------

void CMainFrame::OnTabClick(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    CTabCtrl& tabs = m_wndTabBar.m_Tabs;
    const int nTab = tabs.GetCurSel();
    if (nTab < 0) return;
    const DWORD key = TabKey(tabs, nTab);
    if (key == 0) {
        // An empty tab is bound here; the last one, once bound, gets a new empty tab behind it.
        m_nTabMenuIndex = nTab;
        // Noted before the edit, since OnTabEdit uses up m_nTabMenuIndex; whether the tab got
        // bound shows afterwards in its key.
        const bool bLast = nTab == tabs.GetItemCount() - 1;
        OnTabEdit();
        if (bLast && TabKey(tabs, nTab) != 0) OnTabAppend();
        return;
    }
    DynamicMenuItem* pItem = nullptr;
    const UINT command = FindMenuItemIdByKey(key, &pItem);
    CMenu* pSubmenu = pItem ? CMenu::FromHandle(pItem->hPopup) : nullptr;
    POINT cursor {};
    if (!(key & kSubmenuTab) || !pItem || !pSubmenu || !::GetCursorPos(&cursor)) {
        // A plain menu command stands as its own key.
        PostMessage(WM_COMMAND, command ? command : key, 0);
        return;
    }
    CRect rect;
    tabs.GetItemRect(nTab, &rect);
    POINT inTabs = cursor;
    tabs.ScreenToClient(&inTabs);
    // The left half of a submenu tab runs the submenu's first item, the right half opens it. For a
    // tab from 100 to 180 the border is 138: x = 137 runs the item, x = 138 opens the menu.
    if (inTabs.x < (rect.left + rect.right) / 2 - 2) {
        const UINT first = pSubmenu->GetMenuItemID(0);
        // GetMenuItemID answers 0xFFFFFFFF when the first row is itself a popup or is absent; the
        // limit keeps that from being posted.
        if (first < 200000) PostMessage(WM_COMMAND, first, 0);
    } else {
        pSubmenu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    }
}

void CMainFrame::OnTabRightClick(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    CTabCtrl& tabs = m_wndTabBar.m_Tabs;
    POINT cursor {};
    ::GetCursorPos(&cursor);
    TCHITTESTINFO hit {};
    hit.pt = cursor;
    tabs.ScreenToClient(&hit.pt);
    // Kept in a member because the chosen menu command arrives as a message of its own; off the
    // tabs HitTest gives -1, which insert, delete and edit turn away.
    m_nTabMenuIndex = tabs.HitTest(&hit);
    CMenu menu;
    if (!menu.LoadMenu(246)) return;
    if (CMenu* pPopup = menu.GetSubMenu(0)) pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CMainFrame::OnTabInsert() {
    CTabCtrl& tabs = m_wndTabBar.m_Tabs;
    // An index equal to the tab count is allowed and inserts behind the last tab.
    if (m_nTabMenuIndex < 0 || m_nTabMenuIndex > tabs.GetItemCount()) {
        m_nTabMenuIndex = -1;
        return;
    }
    tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, m_nTabMenuIndex, "", 0, 0);
    m_bTabsChanged = 1;
    m_nTabMenuIndex = -1;
}

void CMainFrame::OnTabAppend() {
    CTabCtrl& tabs = m_wndTabBar.m_Tabs;
    tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, tabs.GetItemCount(), "", 0, 0);
    m_bTabsChanged = 1;
    m_nTabMenuIndex = -1;
}

void CMainFrame::OnTabDelete() {
    CTabCtrl& tabs = m_wndTabBar.m_Tabs;
    if (m_nTabMenuIndex >= 0 && tabs.DeleteItem(m_nTabMenuIndex)) m_bTabsChanged = 1;
    m_nTabMenuIndex = -1;
}

void CMainFrame::OnTabEdit() {
    CTabCtrl& tabs = m_wndTabBar.m_Tabs;
    const int nTab = m_nTabMenuIndex;
    // Used up before the dialog opens, so that a later command cannot act on an old index.
    m_nTabMenuIndex = -1;
    if (nTab < 0 || nTab >= tabs.GetItemCount()) return;
    const std::vector<LentPopup> lent = LendMarketPopups(GetMenu());
    CTabEditDialog dlg(TabText(tabs, nTab), (int)TabKey(tabs, nTab), this, lent);
    dlg.DoModal();
    // The key, not DoModal's answer, tells whether the tab was bound; 0 leaves the tab unchanged.
    if (dlg.m_nKey != 0) {
        TCITEM item {};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<char*>(dlg.m_strName.c_str());
        item.lParam = (LPARAM)dlg.m_nKey;
        tabs.SetItem(nTab, &item);
        m_bTabsChanged = 1;
    }
    TakeBackMarketPopups(GetMenu(), lent);
    DrawMenuBar();
}

void CMainFrame::OnHotKeySettings() {
    const std::vector<LentPopup> lent = LendMarketPopups(GetMenu());
    CTabEditDialog dlg("", -1, nullptr, lent);
    dlg.DoModal();
    // The popups must be back before the caption is looked up below, since GetMenuString searches
    // the bar and the popups in it.
    TakeBackMarketPopups(GetMenu(), lent);
    DrawMenuBar();
    if (!dlg.m_bHotKeyWritten) return;

    // The keyboard wizard finds the item by its hot key from now on.
    const UINT lookupId = dlg.m_nCommand + LOOKUP_MENU_ROW_OFFSET;
    DynamicMenuItem* pItem = FindMenuItemById(dlg.m_nCommand);
    CString text = GetMenuItemText(pItem);
    if (text.IsEmpty() && GetMenu()) GetMenu()->GetMenuString(dlg.m_nCommand, text, MF_BYCOMMAND);
    const int tab = text.Find('\t');
    // Menu text carries its shortcut behind a tab character: "Name\tF5" gives "Name".
    const CString itemName = tab >= 0 ? text.Left(tab) : text;
    LookupRow row;
    row.key = lookupId;
    row.textColour = 5;
    // A user block's row is rewritten with its name first and the hot key second; other items get
    // an additional row that leads with the hot key.
    if (dlg.m_nKey >= USER_BLOCK_ID_FIRST && dlg.m_nKey <= USER_BLOCK_ID_LAST) {
        row.texts[0] = itemName;
        row.texts[1] = dlg.m_strHotKey;
        row.texts[2] = "自选板";
        RewriteLookupRow(row);
    } else {
        row.texts[0] = dlg.m_strHotKey;
        row.texts[2] = dlg.m_strName.IsEmpty() ? itemName : dlg.m_strName;
        AppendLookupRows({row});
    }
}
