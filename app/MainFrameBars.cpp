// The frame's dialog bars, page tabs, keyboard-wizard popup and the style choice.
#include <cstdlib>

#include "app/AppPaths.h"
#include "app/FrameConfig.h"
#include "app/IniFile.h"
#include "app/MainFrame.h"
#include "app/StyleChoiceDialog.h"
#include "platform/core/Ini.h"
#include "platform/controls/TabCtrl.h"

namespace {

constexpr UINT kDialogBarStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY;  // 0x2830

int ClientCfgInt(const char* key, int def) {
    int v = def;
    ReadIniInt("Setup", key, &v, g_ClientCfgPath, def);
    return v;
}

}  // namespace

int CMainFrame::CreateBars() {
    if (!m_wndTabBar.Create(this, 245, kDialogBarStyle, 245)) return 0;
    if (!m_wndQuickOrderBar.Create(this, 1095, kDialogBarStyle, 1095)) return 0;
    m_wndTabBar.m_Tabs.SubclassDlgItem(CPageTabBar::IDC_TABS, &m_wndTabBar);
    m_bTabBarOn = ClientCfgInt("LrTab", 0) != 0;
    int ksxd = ClientCfgInt("KsxdBar", 0);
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
        tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 0, "", 0, 0);
    } else {
        for (int i = 0; i < keys.GetSize(); ++i) {
            CString text = i < values.GetSize() ? values[i] : CString();
            tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, i, text, 0, (LPARAM)(DWORD)std::strtoul(keys[i], nullptr, 10));
        }
    }
    m_bTabsReload = 0;
}

void CMainFrame::SaveTabs() {
    CTabCtrl& tabs = m_wndTabBar.m_Tabs;
    WriteIniString("LrTab", nullptr, nullptr, g_BlkAttrCfgPath);
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
        char text[64] = {};
        TCITEM item {};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        if (!tabs.GetItem(i, &item)) continue;
        CString key;
        key.Format("%u", (unsigned)(DWORD)item.lParam);
        WriteIniString("LrTab", key, text, g_BlkAttrCfgPath);
    }
}

void CMainFrame::ChooseStyle(BYTE atStart) {
    int stored = (int)GetPrivateProfileInt("System", "Tab", -1, g_BlkAttrCfgPath);
    if (atStart && stored != -1) return;

    CStyleChoiceDialog dlg;
    dlg.DoModal();
    if (dlg.m_nTabStyle != stored) {
        CStringArray keys, values;
        const char* section = dlg.m_nTabStyle == 1 ? "TabZq" : "TabQh";
        ReadIniSectionPairs(section, keys, values, g_MenuCfgPath);
        if (!keys.IsEmpty()) {
            WriteIniString("LrTab", nullptr, nullptr, g_BlkAttrCfgPath);
            for (int i = 0; i < keys.GetSize(); ++i)
                WriteIniString("LrTab", keys[i], i < values.GetSize() ? values[i].c_str() : "", g_BlkAttrCfgPath);
            WriteIniString("LrTab", "0", "", g_BlkAttrCfgPath);
        }
        CString value;
        value.Format("%d", dlg.m_nTabStyle);
        WriteIniString("System", "Tab", value, g_BlkAttrCfgPath);
        m_bTabsReload = 1;
    }
    if (atStart && dlg.m_nWindowStyle != 1 && !g_ScreenList.IsEmpty())
        ProfileWriteString("System", "启动屏幕", g_ScreenList[0]);
}
