// The frame's side of the dynamic menus: the keyboard-wizard rows of the menu entries, the
// rebuilt user-block menu, the external order programs, the news-category choice and the
// release of it all at shut-down.
#include "framework/BasePageView.h"
#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "market/NewsTitles.h"
#include "pages/NewsDialogs.h"
#include "platform/afx/Document.h"
#include "shell/MainFrame.h"

void CMainFrame::AddMenuRowsToLookupList() {
    RegisterMenuCodes();
    RegisterUserBlockCodes();
    RegisterFormulaCodes();
}

void CMainFrame::RegisterMenuCodes() { AppendLookupRows(MenuCodeRows()); }

void CMainFrame::RegisterUserBlockCodes() { AppendLookupRows(UserBlockCodeRows()); }

void CMainFrame::RebuildUserBlockMenu() {
    for (const LookupRow& row : UserBlockCodeRows()) DeleteLookupRows(row.key, row.key + 1);
    if (!RebuildUserBlockPopup()) return;
    RegisterUserBlockCodes();
}

void CMainFrame::OnExternalProgram(UINT nID) { RunExternalProgram((int)(nID - EXT_PROGRAM_FIRST_ID)); }

// The news popup lives in the dialog's menu while the user picks a category.
void CMainFrame::OnNewsCategoryChoice() {
    if (!m_NewsMenu) return;
    LendNewsMenu();
    int careBefore = g_NewsCareType;
    CNewsCategoryDialog dialog(m_NewsMenu->GetSafeHmenu(), this);
    dialog.DoModal();
    if (g_NewsCareType != careBefore) {
        ForEachPageView([](CBasePageView* pView) { pView->Redraw(); });
        RecalcLayout();
    }
    TakeBackNewsMenu();
}

void CMainFrame::ReleaseMenusAndNews() {
    WriteBackNewsTitles();
    CloseNewsTitleStore();

    ReleaseDynamicMenus();
    g_NewsCategoryTypes.clear();
    g_NewsCategoryMenuMap.clear();

    if (g_NextUserBlockId != g_NextUserBlockIdAtStart) {
        CString value;
        value.Format("%d", g_NextUserBlockId);
        WriteIniString("System", "NewBlkId", value, g_BlkAttrCfgPath);
    }
    CString care;
    care.Format("%d", g_NewsCareType);
    WriteIniString("Setup", "NewsTypeCare", care, g_ClientCfgPath);
}
